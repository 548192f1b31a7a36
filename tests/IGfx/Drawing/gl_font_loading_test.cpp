// Fonts registered from bytes in memory and by family and style, drawn by the NanoVG backend: text
// under such an id shows the very face the matching file gives, and a font that cannot be had
// registers nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tests/IGfx/Drawing/font_bytes.h"
#include "tests/gfx_harness/fake_delegate.h"
#include "tests/support/gl_required.h"
#include "tests/support/offscreen_gfx.h"

using namespace gfx_gl_test;
using plugkit::gfx::test::FakeDelegate;

namespace {

// Each case gets a band 40 pixels high and 320 wide; at draw scale 1 these are also the window's
// pixel counts.
constexpr int kFontRowHeight = 40;
constexpr int kFontRowWidth = 320;
constexpr const char* kFontSample = "Vemlor 0.9 dB";

// The pixels of row i of the window.
std::vector<unsigned char> FontRow(const std::vector<unsigned char>& window, int i)
{
  // The window holds 4 bytes per pixel, so row i starts i × 40 × 320 × 4 bytes in: row 2 starts at
  // byte 102400 and spans 51200 bytes.
  const auto begin = window.begin() + static_cast<std::ptrdiff_t>(i) * kFontRowHeight * kFontRowWidth * 4;
  return std::vector<unsigned char>(begin, begin + kFontRowHeight * kFontRowWidth * 4);
}

// Counts pixels whose first byte is under 128; stepping by 4 reads one byte per pixel. On white
// paper with black text, these are the glyph pixels.
int DarkPixelsOf(const std::vector<unsigned char>& row)
{
  int n = 0;
  for (size_t i = 0; i < row.size(); i += 4)
    n += row[i] < 128 ? 1 : 0;
  return n;
}

} // namespace

TEST(GLFontLoading, FromDataAndByFamilyAndStyleDrawTheFaceOfItsFile)
{
  OffscreenGL gl;
  SKIP_OR_FAIL_WITHOUT_GL(gl);
  FakeDelegate delegate{0};

  struct Case
  {
    const char* id;
    std::function<bool(IGfx&)> load;
    bool loads;
    // For example, BoldName gives 3, the index of BoldFile.
    int sameAs; // the row whose pixels this one repeats, or -1
  };
  // The size check ensures a real font file was read before its bytes are handed to LoadFont as
  // data.
  gfx_test::Bytes bytes = gfx_test::ReadFile(gfx_test::RobotoPath("Roboto-Regular.ttf"));
  ASSERT_GT(bytes.size(), 1000u);
  // 4096 bytes of 'x' are no font, so registering them must fail.
  std::vector<char> noFont(4096, 'x');
  const std::vector<Case> cases = {
    {"RegularFile",
     [](IGfx& g) { return g.LoadFont("RegularFile", gfx_test::RobotoPath("Roboto-Regular.ttf").c_str()); }, true, -1},
    {"RegularData", [&](IGfx& g) { return g.LoadFont("RegularData", bytes.data(), static_cast<int>(bytes.size())); },
     true, 0},
    {"RegularName", [](IGfx& g) { return g.LoadFont("RegularName", "Roboto", ETextStyle::Normal); }, true, 0},
    {"BoldFile", [](IGfx& g) { return g.LoadFont("BoldFile", gfx_test::RobotoPath("Roboto-Bold.ttf").c_str()); }, true,
     -1},
    {"BoldName", [](IGfx& g) { return g.LoadFont("BoldName", "Roboto", ETextStyle::Bold); }, true, 3},
    {"ItalicFile", [](IGfx& g) { return g.LoadFont("ItalicFile", gfx_test::RobotoPath("Roboto-Italic.ttf").c_str()); },
     true, -1},
    {"ItalicName", [](IGfx& g) { return g.LoadFont("ItalicName", "Roboto", ETextStyle::Italic); }, true, 5},
    {"NoFamily", [](IGfx& g) { return g.LoadFont("NoFamily", "No Such Family Vemlor", ETextStyle::Normal); }, false,
     -1},
    {"NoFontData", [&](IGfx& g) { return g.LoadFont("NoFontData", noFont.data(), static_cast<int>(noFont.size())); },
     false, -1},
  };
  const int rows = static_cast<int>(cases.size());
  // Scale 1 keeps window pixels and band coordinates one to one, which FontRow relies on.
  OffscreenGfx gfx(delegate, gl, kFontRowWidth, kFontRowHeight * rows, 1.f);
  // Every font is registered before the first frame, and each result must equal the case's loads
  // flag.
  for (const Case& c : cases)
    EXPECT_EQ(c.load(gfx), c.loads) << c.id;
  // The registered face keeps its own copy of the bytes.
  std::fill(bytes.begin(), bytes.end(), 0);

  // The white fill under all rows means any dark pixel comes from text.
  gfx.AttachControl(new LambdaControl(gfx.GetBounds(), [](IGfx& g, const IRECT& r) { g.FillRect(COLOR_WHITE, r); }));
  for (int i = 0; i < rows; ++i)
  {
    // Row i covers y from 40i to 40(i + 1); the padding insets the text 8 pixels from each side.
    const IRECT row(0.f, static_cast<float>(i * kFontRowHeight), static_cast<float>(kFontRowWidth),
                    static_cast<float>((i + 1) * kFontRowHeight));
    const char* id = cases[static_cast<size_t>(i)].id;
    gfx.AttachControl(new LambdaControl(row, [id](IGfx& g, const IRECT& r) {
      // The case's id is the font name, so an id whose registration failed names no face.
      g.DrawText(IText(24.f, COLOR_BLACK, id, EAlign::Near, EVAlign::Middle), kFontSample,
                 r.GetPadded(8.f, 0.f, -8.f, 0.f));
    }));
  }
  ASSERT_TRUE(gfx.Frame());
  gl.WritePNG("font_loading");
  const std::vector<unsigned char> window = gl.ReadWindow();

  for (int i = 0; i < rows; ++i)
  {
    const Case& c = cases[static_cast<size_t>(i)];
    const std::vector<unsigned char> row = FontRow(window, i);
    // A failed registration must leave its band blank, not fall back to another face.
    if (!c.loads)
    {
      EXPECT_EQ(DarkPixelsOf(row), 0) << c.id << ": text under an id that registered nothing shows nothing";
      continue;
    }
    EXPECT_GT(DarkPixelsOf(row), 200) << c.id;
    if (c.sameAs >= 0)
    {
      // Each row draws the same text at the same place in its band, so the same face gives
      // identical bytes.
      EXPECT_TRUE(row == FontRow(window, c.sameAs)) << c.id << " draws as " << cases[static_cast<size_t>(c.sameAs)].id;
    }
  }
  // The faces differ, so the rows above tell them apart.
  EXPECT_FALSE(FontRow(window, 0) == FontRow(window, 3));
  // Regular against italic, as the line above compares regular against bold.
  EXPECT_FALSE(FontRow(window, 0) == FontRow(window, 5));
}
