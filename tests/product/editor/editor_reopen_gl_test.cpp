// The editor closed and opened again on the same instance, drawn by the NanoVG backend at draw
// scales 1 and 2: the reopen reads each font file once, as the first open did (the last editor to
// close empties the font caches), and the morph pad skips its full overlay rebuild when the field is
// the one the closed pad showed; either way its first frame is the picture a full rebuild draws, and
// on an unchanged field the picture the closed editor showed.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "IGfx/Platforms/FontconfigFont.h"
#include "tests/product/editor/editor_gl_session.h"
#include "tests/support/field_edit.h"
#include "tests/support/gl_required.h"
#include "tests/support/morph_pad_probe.h"

using namespace gfx_gl_test;
using namespace plugkit::gfx;
using zarvo::morph::MorphPadControl;
using zarvo::morph::padProbe;

namespace {

class EditorReopenGL : public ::testing::TestWithParam<float>, public EditorGLSession
{
protected:
  void SetUp() override
  {
    SKIP_OR_FAIL_WITHOUT_GL(gl);
    MakePlugin(true);
  }
  void TearDown() override { Close(); }

  MorphPadControl* Pad() { return dynamic_cast<MorphPadControl*>(g->GetControlWithTag(vemlor::ui::kTagMorphPad)); }
  std::vector<unsigned char> Frame()
  {
    g->SetAllControlsDirty();
    EXPECT_TRUE(g->Frame());
    return gl.ReadWindow();
  }
};

TEST_P(EditorReopenGL, AReopenReadsTheFontsAgainAndRebuildsThePadsFieldOnlyWhenItChanged)
{
  const int readsBefore = FontconfigFont::FileReads();
  Layout(620, GetParam());
  std::vector<unsigned char> shown = Frame();
  const int readsPerOpen = FontconfigFont::FileReads() - readsBefore;
  EXPECT_GT(readsPerOpen, 0);
  ASSERT_NE(Pad(), nullptr);
  EXPECT_EQ(padProbe(*Pad()).overlay.rebuildCount(), 1u);

  zarvo::morph::MorphController& morph = plug->morphController();
  zarvo::morph::MorphEngine& engine = morph.engine();
  struct Case
  {
    const char* what;
    std::function<void()> change; // while the editor is closed
    bool rebuilds;
    bool samePicture; // as the closed editor showed
  };
  const Case cases[] = {
    {"nothing changed", [] {}, false, true},
    {"point moved", [&] { vemlor_test::editPoint(engine, 2, [](auto& p) { p.x = 0.4; }); }, true, false},
    {"nothing changed again", [] {}, false, true},
    {"line brightness",
     [&] {
       auto look = morph.appearance();
       look.lineBrightness = 0.9f;
       morph.setAppearance(look);
     },
     false, false},
    {"iso setting",
     [&] {
       auto look = morph.appearance();
       look.isoLevels = look.isoLevels == 3 ? 4 : 3;
       morph.setAppearance(look);
     },
     true, false},
    {"weighting model", [&] { engine.edit({.model = 4}); }, true, false},
    {"natural neighbour, nothing changed", [] {}, false, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    g.reset();
    c.change();
    const int reads = FontconfigFont::FileReads();
    Layout(620, GetParam());
    const std::vector<unsigned char> first = Frame();
    EXPECT_EQ(FontconfigFont::FileReads() - reads, readsPerOpen);
    if (c.samePicture)
    {
      EXPECT_TRUE(first == shown) << "the reopened editor draws other pixels than the closed one showed";
    }
    ASSERT_NE(Pad(), nullptr);
    EXPECT_EQ(padProbe(*Pad()).overlay.rebuildCount(), c.rebuilds ? 1u : 0u);
    EXPECT_EQ(padProbe(*Pad()).overlay.geometryChanges(), 1u);

    padProbe(*Pad()).overlay.signature = std::numeric_limits<double>::quiet_NaN();
    const std::vector<unsigned char> rebuilt = Frame();
    EXPECT_EQ(padProbe(*Pad()).overlay.rebuildCount(), c.rebuilds ? 2u : 1u);
    EXPECT_TRUE(first == rebuilt) << "the first frame differs from a full rebuild's";
    shown = rebuilt;
  }
  gl.WritePNG("editor_reopened_x" + std::to_string(static_cast<int>(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Scales, EditorReopenGL, ::testing::Values(1.f, 2.f));

} // namespace
