// Bitmaps through the NanoVG backend: decoded once per context and name/scale, frames drawn in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/IGfx/Drawing/two_frame_png.h"
#include "tests/support/offscreen_gfx.h"
#include "tests/gfx_harness/fake_delegate.h"
#include "tests/support/gl_required.h"

using namespace gfx_gl_test;
using plugkit::gfx::test::FakeDelegate;

namespace {
// An ASSERT failure here returns only from this helper, so the calling test carries on without the
// file.
void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Parameterised by screen scale. Each run writes a 20x40 two-frame PNG into a temp directory named
// by process id, and TearDown removes it.
class GLBitmaps : public ::testing::TestWithParam<float>
{
protected:
  void SetUp() override
  {
    SKIP_OR_FAIL_WITHOUT_GL(gl);
    dir = std::filesystem::temp_directory_path() / ("vemlor_gl_bitmaps_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    WriteFile(dir / "knob.png", TwoFramePNG(20, 40));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  OffscreenGL gl;
  FakeDelegate delegate{0};
  std::filesystem::path dir;
};
} // namespace

TEST_P(GLBitmaps, DecodedOncePerNameAndScaleAcrossTenFrames)
{
  const float screenScale = GetParam();
  OffscreenGfx g(delegate, gl, 60, 50, 1.f, screenScale);
  const std::string name = (dir / "knob.png").string();
  // The lambda calls LoadBitmap on every draw, so ten frames make ten loads, yet exactly one
  // decode is expected.
  auto* control = new LambdaControl(IRECT(0, 0, 60, 50), [&name](IGfx& gfx, const IRECT&) {
    gfx.FillRect(COLOR_WHITE, IRECT(0, 0, 60, 50));
    const IBitmap knob = gfx.LoadBitmap(name.c_str(), 2);
    // The 20x20 box at (10,10) covers the probe point (20,20).
    gfx.DrawBitmap(knob, IRECT(10, 10, 30, 30), 2);
  });
  g.AttachControl(control);
  for (int frame = 0; frame < 10; ++frame)
  {
    // The control is marked dirty before each frame so the lambda runs all ten times.
    control->SetDirty(false);
    ASSERT_TRUE(g.Frame());
  }
  gl.WritePNG("bitmap_frame2_screen" + std::to_string(static_cast<int>(screenScale)));
  EXPECT_EQ(g.NDecodedBitmaps(), 1);
  // The probe is in device pixels, so the point is scaled: at x2 it reads (40,40).
  const RGBA p = gl.Probe(static_cast<int>(20 * screenScale), static_cast<int>(20 * screenScale));
  EXPECT_EQ(p.b, 255);
  EXPECT_EQ(p.r, 0);
}

TEST_P(GLBitmaps, ExtensionsAndMissingFiles)
{
  OffscreenGfx g(delegate, gl, 60, 50, 1.f, GetParam());
  struct Case
  {
    const char* ext;
    bool supported;
  } cases[] = {{"png", true}, {"PNG", true}, {"jpg", true}, {"JPEG", true}, {"gif", false}, {"svg", false}};
  for (const Case& c : cases)
    EXPECT_EQ(g.BitmapExtSupported(c.ext), c.supported) << c.ext;
  WriteFile(dir / "anim.gif", TwoFramePNG(4, 4));
  // The file holds PNG bytes, but the gif extension alone makes the load fail.
  EXPECT_FALSE(g.LoadBitmap((dir / "anim.gif").c_str(), 1, false, 0).IsValid());
  EXPECT_FALSE(g.LoadBitmap((dir / "absent.png").c_str(), 1, false, 0).IsValid());
  EXPECT_EQ(g.NDecodedBitmaps(), 0);
}

TEST_P(GLBitmaps, MemoryBitmapScaledOnceAndOwnedByTheContext)
{
  OffscreenGfx g(delegate, gl, 60, 50, 1.f, GetParam());
  const std::vector<unsigned char> png = TwoFramePNG(20, 40);
  const IBitmap first = g.LoadBitmap("mem.png", png.data(), static_cast<int>(png.size()), 2, false, 2);
  const IBitmap second = g.LoadBitmap("mem.png", png.data(), static_cast<int>(png.size()), 2, false, 2);
  ASSERT_TRUE(first.IsValid());
  EXPECT_EQ(first.GetAPIBitmap(), second.GetAPIBitmap());
  // W and FH report 20 while the backing bitmap is 40 wide, so they are in unscaled units.
  EXPECT_EQ(first.GetAPIBitmap()->GetWidth(), 40); // rendered at scale 2
  EXPECT_EQ(first.W(), 20);
  EXPECT_EQ(first.FH(), 20);
  EXPECT_EQ(g.NDecodedBitmaps(), 1);
  // Scaling renders at the target scale for a moment only.
  EXPECT_EQ(g.GetScreenScale(), GetParam());
  EXPECT_EQ(g.GetDrawScale(), 1.f);
}

// Names the instances x1 and x2 from the scale.
INSTANTIATE_TEST_SUITE_P(ScreenScale, GLBitmaps, ::testing::Values(1.f, 2.f),
                         [](const auto& info) { return "x" + std::to_string(static_cast<int>(info.param)); });
