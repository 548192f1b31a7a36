// What two open editors share, what the last one to close empties, and what a hundred opened and
// closed ones leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "IGfx/ILayer.h"
#include "IGfx/ISVG.h"
#include "IGfx/Platforms/FontconfigFont.h"
#include "IGfx/ResourceCaches.h"
#include "tests/support/offscreen_gfx.h"
#include "tests/gfx_harness/fake_delegate.h"
#include "tests/support/gl_required.h"

using namespace gfx_gl_test;
using plugkit::gfx::test::FakeDelegate;

namespace {
constexpr const char* kDisc = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">
  <circle cx="10" cy="10" r="8" fill="#00a0ff" stroke="#000" stroke-width="1"/></svg>)svg";
std::string Roboto() { return std::string(VEMLOR_ROBOTO_DIR) + "/Roboto-Regular.ttf"; }

using FallbackFace = FontconfigHelpers::FallbackFace;

int FontUsers() { return StaticStorage<IFontData>::Accessor(IGfxNanoVG::FontCache()).Users(); }
int FontsHeld() { return StaticStorage<IFontData>::Accessor(IGfxNanoVG::FontCache()).Size(); }
int DescriptorsHeld()
{
  return StaticStorage<FontconfigFontDescriptor>::Accessor(FontconfigHelpers::DescriptorCache()).Size();
}
int FallbackFacesHeld() { return StaticStorage<FallbackFace>::Accessor(FontconfigHelpers::FallbackFaceCache()).Size(); }

// The first fallback face drawn from a mapping of its file.
std::string MappedFallbackFile()
{
  std::string path;
  StaticStorage<FallbackFace>::Accessor(FontconfigHelpers::FallbackFaceCache())
    .ForEach([&](const FallbackFace& face, const char*, double) {
      if (path.empty() && face.bytes)
        path = face.path;
    });
  return path;
}

// How many of the process's mappings are of the file at path.
int MappingsOf(const std::string& path)
{
  std::error_code error;
  const std::string file = std::filesystem::canonical(path, error).string();
  std::ifstream maps("/proc/self/maps");
  int count = 0;
  for (std::string line; std::getline(maps, line);)
    count += line.size() > file.size() && line.compare(line.size() - file.size(), file.size(), file) == 0 ? 1 : 0;
  return count;
}

// A line in the bundle's face with a word only the fallback faces have glyphs for.
constexpr const char* kMixedScript = "Preset \u97f3\u8272";

std::vector<unsigned char> DrawMixedScriptText(OffscreenGL& gl, OffscreenGfx& g)
{
  EXPECT_TRUE(g.LoadFont("Roboto-Regular", Roboto().c_str()));
  g.AttachControl(new LambdaControl(IRECT(0, 0, 160, 40), [](IGfx& gfx, const IRECT& r) {
    gfx.FillRect(COLOR_WHITE, r);
    gfx.DrawText(IText(16.f, COLOR_BLACK, "Roboto-Regular"), kMixedScript, r);
  }));
  EXPECT_TRUE(g.Frame());
  return gl.ReadWindow();
}
} // namespace

TEST(GLCaches, TwoContextsShareOneParsedSVGAndOneCopyOfEachFont)
{
  OffscreenGL gl;
  SKIP_OR_FAIL_WITHOUT_GL(gl);
  FakeDelegate d1(0), d2(0);
  OffscreenGfx::sPlatformFontReads = 0;
  {
    OffscreenGfx a(d1, gl, 50, 50, 1.f);
    OffscreenGfx b(d2, gl, 50, 50, 1.f);
    const ISVG sa = a.LoadSVG("disc.svg", static_cast<const void*>(kDisc), 0);
    const ISVG sb = b.LoadSVG("disc.svg", static_cast<const void*>(kDisc), 0);
    EXPECT_TRUE(sa.IsValid());
    EXPECT_EQ(sa.GetImage(), sb.GetImage());
    EXPECT_EQ(StaticStorage<SVGHolder>::Accessor(SharedSVGCache()).Size(), 1);

    const int readsBefore = FontconfigFont::FileReads();
    EXPECT_TRUE(a.LoadFont("Roboto-Regular", Roboto().c_str()));
    EXPECT_TRUE(b.LoadFont("Roboto-Regular", Roboto().c_str()));
    // Both editors find the font, but its file is read once and its bytes held once in the process.
    EXPECT_EQ(OffscreenGfx::sPlatformFontReads, 2);
    EXPECT_EQ(FontconfigFont::FileReads() - readsBefore, 1);
    EXPECT_EQ(FontsHeld(), 1);
    EXPECT_FALSE(a.LoadFont("Broken", "/no/such/font.ttf"));

    // A document that does not parse caches nothing and is tried again.
    EXPECT_FALSE(a.LoadSVG("bad.svg", static_cast<const void*>("<svg"), 0).IsValid());
    EXPECT_TRUE(a.LoadSVG("bad.svg", static_cast<const void*>(kDisc), 0).IsValid());
    EXPECT_FALSE(a.LoadSVG("missing-file.svg").IsValid());
  }
  EXPECT_EQ(StaticStorage<SVGHolder>::Accessor(SharedSVGCache()).Size(), 0);
  EXPECT_EQ(FontsHeld(), 0);
}

// Closing the first of two editors leaves the fonts to the second; closing the second empties the
// fonts' bytes, their descriptors and the fallback faces, whose files are unmapped. The next editor
// reads and maps them again, once, and draws the same pixels.
TEST(GLCaches, TheLastContextToCloseEmptiesTheFontCaches)
{
  OffscreenGL gl;
  SKIP_OR_FAIL_WITHOUT_GL(gl);
  ASSERT_EQ(FontUsers(), 0);
  FakeDelegate d1(0), d2(0), d3(0);
  std::vector<unsigned char> firstPixels;
  std::string faceFile;
  {
    auto first = std::make_unique<OffscreenGfx>(d1, gl, 160, 40, 1.f);
    OffscreenGfx second(d2, gl, 160, 40, 1.f);
    const int readsBefore = FontconfigFont::FileReads();
    firstPixels = DrawMixedScriptText(gl, *first);
    EXPECT_TRUE(second.LoadFont("Roboto-Regular", Roboto().c_str()));
    EXPECT_EQ(FontconfigFont::FileReads() - readsBefore, 1);
    EXPECT_EQ(FontUsers(), 2);
    EXPECT_EQ(StaticStorage<FallbackFace>::Accessor(FontconfigHelpers::FallbackFaceCache()).Users(), 2);
    faceFile = MappedFallbackFile();
    ASSERT_FALSE(faceFile.empty()) << "the test machine has sans-serif faces";
    const int faces = FallbackFacesHeld();

    gl.MakeCurrent();
    first.reset();
    EXPECT_EQ(FontsHeld(), 1) << "the second editor still uses them";
    EXPECT_EQ(DescriptorsHeld(), 1);
    EXPECT_EQ(FallbackFacesHeld(), faces);
    EXPECT_GT(MappingsOf(faceFile), 0);
  }
  EXPECT_EQ(FontUsers(), 0);
  EXPECT_EQ(FontsHeld(), 0);
  EXPECT_EQ(DescriptorsHeld(), 0);
  EXPECT_EQ(FallbackFacesHeld(), 0);
  EXPECT_EQ(MappingsOf(faceFile), 0) << faceFile;

  OffscreenGfx next(d3, gl, 160, 40, 1.f);
  const int readsBefore = FontconfigFont::FileReads();
  const std::vector<unsigned char> nextPixels = DrawMixedScriptText(gl, next);
  EXPECT_EQ(FontconfigFont::FileReads() - readsBefore, 1);
  EXPECT_GT(MappingsOf(faceFile), 0);
  EXPECT_TRUE(nextPixels == firstPixels) << "the reopened editor draws other pixels";
  // The fallback face drew the two ideographs, each about an em wide (two glyphs no face has measure
  // 15 here).
  IRECT latin(0, 0, 160, 40), mixed = latin;
  next.MeasureText(IText(16.f, COLOR_BLACK, "Roboto-Regular"), "Preset ", latin);
  next.MeasureText(IText(16.f, COLOR_BLACK, "Roboto-Regular"), kMixedScript, mixed);
  EXPECT_NEAR(mixed.W() - latin.W(), 32.f, 3.f);
  gl.WritePNG("reopened_mixed_script_text");
}

// On a machine where fontconfig finds no fallback face, the empty answer is kept with the caches: the
// fonts of every open editor ask once, and the editor after the last one closed asks again (a face
// installed meanwhile is found).
TEST(GLCaches, AnEmptyFallbackSearchIsKeptUntilTheCachesEmpty)
{
  OffscreenGL gl;
  SKIP_OR_FAIL_WITHOUT_GL(gl);
  ASSERT_EQ(FontUsers(), 0);
  static int searches = 0;
  searches = 0;
  FontconfigHelpers::FallbackSearch& search = FontconfigHelpers::FallbackFaceSearch();
  const FontconfigHelpers::FallbackSearch fontconfig = search;
  search = [] {
    ++searches;
    return std::vector<FontconfigHelpers::FaceRef>{};
  };
  const std::string bold = std::string(VEMLOR_ROBOTO_DIR) + "/Roboto-Bold.ttf";
  FakeDelegate d1(0), d2(0), d3(0);
  {
    OffscreenGfx first(d1, gl, 80, 40, 1.f);
    OffscreenGfx second(d2, gl, 80, 40, 1.f);
    EXPECT_TRUE(first.LoadFont("Roboto-Regular", Roboto().c_str()));
    EXPECT_TRUE(first.LoadFont("Roboto-Bold", bold.c_str()));
    EXPECT_TRUE(second.LoadFont("Roboto-Regular", Roboto().c_str()));
    EXPECT_TRUE(second.LoadFont("Roboto-Bold", bold.c_str()));
    EXPECT_EQ(searches, 1) << "four fonts in two editors";
    EXPECT_EQ(FallbackFacesHeld(), 0);
    gl.MakeCurrent();
  }
  ASSERT_EQ(FontUsers(), 0);
  {
    OffscreenGfx next(d3, gl, 80, 40, 1.f);
    EXPECT_TRUE(next.LoadFont("Roboto-Regular", Roboto().c_str()));
    EXPECT_TRUE(next.LoadFont("Roboto-Bold", bold.c_str()));
    EXPECT_EQ(searches, 2) << "the next editor searches again";
    gl.MakeCurrent();
  }
  search = fontconfig;
  {
    // The real search again, now that nothing remembers the empty one.
    FakeDelegate d4(0);
    OffscreenGfx last(d4, gl, 80, 40, 1.f);
    EXPECT_TRUE(last.LoadFont("Roboto-Regular", Roboto().c_str()));
    EXPECT_GT(FallbackFacesHeld(), 0) << "the test machine has sans-serif faces";
    gl.MakeCurrent();
  }
  EXPECT_EQ(FallbackFacesHeld(), 0);
}

// Each editor reads its font once, and the last to close leaves nothing behind.
TEST(GLCaches, AHundredEditorsOpenedAndClosedLeaveNothing)
{
  OffscreenGL gl;
  SKIP_OR_FAIL_WITHOUT_GL(gl);
  const int readsBefore = FontconfigFont::FileReads();
  for (int i = 0; i < 100; ++i)
  {
    FakeDelegate d(0);
    OffscreenGfx g(d, gl, 80, 60, i % 2 ? 2.f : 1.f);
    ASSERT_TRUE(g.LoadFont("Roboto-Regular", Roboto().c_str()));
    const ISVG svg = g.LoadSVG("disc.svg", static_cast<const void*>(kDisc), 0);
    auto* kept = new ILayerPtr;
    g.AttachControl(new LambdaControl(IRECT(0, 0, 80, 60), [&svg, kept](IGfx& gfx, const IRECT& r) {
      gfx.FillRect(COLOR_WHITE, r);
      gfx.StartLayer(nullptr, IRECT(5, 5, 45, 45));
      gfx.DrawSVG(svg, IRECT(5, 5, 45, 45));
      *kept = gfx.EndLayer();
      IShadow shadow;
      gfx.ApplyLayerDropShadow(*kept, shadow);
      gfx.DrawLayer(*kept);
      gfx.DrawText(IText(12.f, COLOR_BLACK, "Roboto-Regular"), "cycle", r);
    }));
    ASSERT_TRUE(g.Frame());
    if (i == 99)
      gl.WritePNG("hundredth_cycle");
    gl.MakeCurrent();
    delete kept; // a control's layer goes before its context
  }
  EXPECT_EQ(StaticStorage<SVGHolder>::Accessor(SharedSVGCache()).Size(), 0);
  EXPECT_EQ(FontsHeld(), 0);
  EXPECT_EQ(FallbackFacesHeld(), 0);
  EXPECT_EQ(FontconfigFont::FileReads() - readsBefore, 100);
}
