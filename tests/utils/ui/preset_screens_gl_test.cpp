// Screenshots of the preset strip (expanded, hovered, collapsed, locked, with a fitted path), the
// preset browser (unfolded with the current row, folded, scrolled) and the about box, at draw scales
// 1 and 2, in the editor's fonts and colours; pixel probes check what must be where.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "IGfx/Controls/IPanelControl.h"
#include "product/ui/about_box.h"
#include "product/ui/theme.h"
#include "tests/support/offscreen_gfx.h"
#include "tests/gfx_harness/fake_delegate.h"
#include "tests/utils/ui/fake_preset_library.h"
#include "tests/support/preset_browser_probe.h"
#include "utils/ui/PresetBrowserControl.h"
#include "utils/ui/PresetStripControl.h"
#include "tests/support/gl_required.h"

using namespace gfx_gl_test;
using namespace plugkit::gfx;
using plugkit::gfx::test::FakeDelegate;
using zarvo::ui::GlyphLabel;
using zarvo::ui::PresetBrowserControl;
using zarvo::ui::PresetStripControl;
using zarvo::ui::test::FakePresetLibrary;

namespace {

using zarvo::ui::PresetBrowserTestProbe;

using vemlor::ui::accentColor;
using vemlor::ui::colHighlightGray;
// kMono and kIcons serve both as the font IDs that open loads and as the font names in every IText
// and GlyphLabel below, so the two uses must name the same fonts.
constexpr const char* kMono = vemlor::ui::kTextFont;
constexpr const char* kIcons = vemlor::ui::kIconFont;
// The editor's background.
const IColor kBackground(255, 60, 60, 60);

// Writes cp as a four-byte UTF-8 sequence: a 0xF0 lead byte carrying bits 18 to 20, then three
// continuation bytes of six bits each, so 0x10000 gives F0 90 80 80. The four-byte form holds only
// code points from 0x10000 to 0x10FFFF, and every code point passed here lies in that range.
std::string utf8(char32_t cp)
{
  std::string s;
  s += static_cast<char>(0xF0 | (cp >> 18));
  s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  s += static_cast<char>(0x80 | (cp & 0x3F));
  return s;
}

// The label draws the encoded code point in the icon font, not the text font.
GlyphLabel icon(char32_t cp) { return GlyphLabel::glyph(utf8(cp), kIcons); }

// The editor's first style, as the strip gets it: transparent background and frame.
IVStyle editorStyle()
{
  // Text is 16 px in the editor font, centred and bottom-aligned. PR takes the accent colour and
  // HL the highlight grey, which StripStates probes for in the hovered next zone.
  IVStyle style;
  style.labelText = style.valueText = IText(16.f, COLOR_WHITE, kMono, EAlign::Center, EVAlign::Bottom);
  style.colorSpec.SetColor(EVColor::BG, COLOR_TRANSPARENT);
  style.colorSpec.SetColor(EVColor::FR, COLOR_TRANSPARENT);
  style.colorSpec.SetColor(EVColor::PR, accentColor);
  style.colorSpec.SetColor(EVColor::HL, colHighlightGray);
  return style;
}

void configureStrip(PresetStripControl& strip, bool collapsed)
{
  // Glyphs other than save and load come from the icon font by code point; save and load use the
  // editor's own labels.
  strip.expandGlyph = icon(0xF013E);
  strip.collapseGlyph = icon(0xF013D);
  strip.prevGlyph = icon(0xF0141);
  strip.nextGlyph = icon(0xF0142);
  strip.undoGlyph = icon(0xF054C);
  strip.redoGlyph = icon(0xF044E);
  strip.saveGlyph = vemlor::ui::iconSave;
  strip.loadGlyph = vemlor::ui::iconLoad;
  strip.folderGlyph = icon(0xF0969);
  strip.scanGlyph = icon(0xF0B9D);
  strip.showNumbers = true;
  strip.showRedo = true;
  // These are the editor's widths: a 55-unit collapsed toggle and 34.2-unit buttons, the same
  // button width as the editor_widths_with_redo zone case.
  strip.collapsedToggleWidth = 55.f;
  strip.buttonWidth = 34.2f;
  strip.collapsed = collapsed;
}

void configureBrowser(PresetBrowserControl& browser)
{
  // Starts from the browser's current appearance, so fields not set here keep their values;
  // noticeColor, read back in BrowserTellsWhatCouldNotBeRead, is one of them.
  PresetBrowserControl::Appearance look = browser.appearance();
  look.panelColor = IColor(255, 45, 45, 45);
  look.borderColor = colHighlightGray;
  look.headerColor = IColor(255, 58, 58, 58);
  // Header and item rows share one copy of the small light text, re-centred.
  IText small = vemlor::ui::smallTxtLight;
  small.mAlign = EAlign::Center;
  look.headerText = small;
  look.itemText = small;
  look.hoverColor = colHighlightGray;
  look.currentColor = accentColor;
  look.currentTextColor = COLOR_WHITE;
  look.trackColor = IColor(255, 40, 40, 40);
  look.thumbColor = colHighlightGray;
  look.expandedGlyph = icon(0xF035D);
  look.collapsedGlyph = icon(0xF035F);
  look.currentMarker = icon(0xF09DF);
  look.showNumbers = true;
  browser.setAppearance(look);
}

// Only red, green and blue are compared, each within tol, and alpha is ignored. With the default
// tol of 6, a probe of (63,60,57) matches the background (60,60,60).
bool Near(const RGBA& p, const IColor& want, int tol = 6)
{
  return std::abs(p.r - want.R) <= tol && std::abs(p.g - want.G) <= tol && std::abs(p.b - want.B) <= tol;
}

// Formats a probed pixel as "(r,g,b)" for failure messages.
std::string Str(const RGBA& p)
{
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

// Each test runs once per draw scale given as the parameter, and all coordinates in the tests are
// in unscaled editor units.
class PresetScreens : public ::testing::TestWithParam<float>
{
protected:
  void SetUp() override { SKIP_OR_FAIL_WITHOUT_GL(gl); }
  void open(int w, int h)
  {
    // A fresh offscreen surface is made per test, at w by h and the parameter's scale. Both fonts
    // are loaded from the npm directory given at build time, and a failed load is a fatal failure.
    g = std::make_unique<OffscreenGfx>(delegate, gl, w, h, GetParam());
    const std::string npm = VEMLOR_NPM_DIR;
    ASSERT_TRUE(
      g->LoadFont(kMono, (npm + "/@expo-google-fonts/roboto-mono/400Regular/RobotoMono_400Regular.ttf").c_str()));
    ASSERT_TRUE(g->LoadFont(kIcons, (npm + "/@mdi/font/fonts/materialdesignicons-webfont.ttf").c_str()));
    // With mouse-over enabled, the OnMouseOver calls in the tests set hovered zones. The panel
    // background is the colour that every probe of empty space compares against.
    g->EnableMouseOver(true);
    g->AttachPanelBackground(IPattern(kBackground));
  }
  void TearDown() override { g.reset(); }
  void frame()
  {
    // Marking every control dirty makes the frame redraw the whole editor into the screenshot, not
    // only what changed since the last frame.
    g->SetAllControlsDirty();
    g->Frame();
  }
  // Maps editor units to device pixels by the scale, truncating. At scale 2, the point (20,150) is
  // probed at pixel (40,300).
  RGBA At(float x, float y) { return gl.Probe(static_cast<int>(x * GetParam()), static_cast<int>(y * GetParam())); }
  // Appends the scale to the image name, e.g. "about_box_x2", so the two runs write separate
  // images.
  std::string Name(const char* what) { return std::string(what) + "_x" + std::to_string(static_cast<int>(GetParam())); }
  PresetStripControl* strip(const IRECT& r, FakePresetLibrary& library, bool collapsed)
  {
    auto* s = new PresetStripControl(r, library, editorStyle());
    configureStrip(*s, collapsed);
    g->AttachControl(s, -1, "PRESET");
    return s;
  }
  // A strip with the browser hanging under it, opened by a click on the strip's name.
  PresetBrowserControl* openBrowser(FakePresetLibrary& library)
  {
    // The strip sits where StripStates puts its first strip. The browser starts hidden, and the
    // name click after connectStrip is what shows it, as Browser later checks with opened().
    auto* s = strip(IRECT(77, 0, 696, 18), library, false);
    auto* browser = new PresetBrowserControl(library, editorStyle());
    configureBrowser(*browser);
    g->AttachControl(browser, 1071);
    browser->Hide(true);
    browser->connectStrip(*s);
    s->onNameClicked();
    frame();
    return browser;
  }

  OffscreenGL gl;
  FakeDelegate delegate{8};
  std::unique_ptr<OffscreenGfx> g;
};

TEST_P(PresetScreens, StripStates)
{
  open(940, 200);
  // Seven factory names come first, then one user name, giving indices 0 to 7. So current 6 is
  // "BASS/DEEP SUB", and user's current 7 below is the user preset.
  FakePresetLibrary factory({"a", "b", "c", "d", "e", "f", "BASS/DEEP SUB"}, {"Pads/Warm/Evening glow"});
  factory.current = 6;
  factory.edited = true;
  factory.undoable = true;
  // The copies keep the names and flags set above. locked adds both locks and takes away undo.
  FakePresetLibrary user = factory;
  user.current = 7;
  FakePresetLibrary locked = factory;
  locked.navLocked = locked.loadLocked = true;
  locked.undoable = false;

  // Five strips are stacked 30 units apart; the last is narrowed to 423 units so its path must be
  // fitted.
  strip(IRECT(77, 0, 696, 18), factory, false);
  auto* hovered = strip(IRECT(77, 30, 696, 48), factory, false);
  strip(IRECT(77, 60, 696, 78), factory, true);
  strip(IRECT(77, 90, 696, 108), locked, false);
  strip(IRECT(77, 120, 500, 138), user, false); // a narrow strip: the path is fitted
  // The mouse rests on the centre of the second strip's next zone, so that zone is drawn with its
  // hover fill.
  const IRECT next = hovered->zoneRect(PresetStripControl::kNext);
  g->OnMouseOver(next.MW(), next.MH(), IMouseMod());
  frame();
  gl.WritePNG(Name("preset_strip_states"));

  // (20,150) lies left of every strip, which all start at x 77, and below the last one, whose
  // bottom is 138, so only the background can show there.
  EXPECT_TRUE(Near(At(20, 150), kBackground)) << Str(At(20, 150));
  // Probes two units inside the hovered zone's top-left corner, clear of its edge.
  EXPECT_TRUE(Near(At(next.L + 2, next.T + 2), colHighlightGray)) << Str(At(next.L + 2, next.T + 2));
  // The collapsed strip draws its toggle only: its name zone shows the editor's background.
  EXPECT_TRUE(Near(At(400, 69), kBackground)) << Str(At(400, 69));
}

TEST_P(PresetScreens, Browser)
{
  open(940, 200);
  FakePresetLibrary library({"BASS/DEEP SUB", "BASS/Reese", "BASS/Sub/Round", "BASS/Sub/Square", "LEAD/Saw",
                             "LEAD/Screamer", "PAD/Glass", "PAD/Strings", "FX/Riser", "FX/Sweep", "Init"},
                            {"mine/Evening", "mine/Night", "Loose"});
  // Index 3 is "BASS/Sub/Square", two group levels deep, so revealing it means unfolding both BASS
  // and Sub.
  library.current = 3;
  PresetBrowserControl* browser = openBrowser(library);
  PresetBrowserTestProbe probe(*browser);
  gl.WritePNG(Name("preset_browser_current"));
  const auto geo = browser->geometry();
  // The current row (BASS/Sub/Square) is revealed in the middle of the list, in the accent colour.
  const float currentMid = geo.list.MH();
  // Probes 4 units in from the list's left edge at its vertical middle, where the revealed current
  // row is expected.
  EXPECT_TRUE(Near(At(geo.list.L + 4, currentMid), accentColor)) << Str(At(geo.list.L + 4, currentMid));
  EXPECT_TRUE(Near(At(900, 150), kBackground));

  // Scrolled to the end.
  g->OnMouseWheel(geo.list.MW(), geo.list.MH(), IMouseMod(), -100.f);
  frame();
  gl.WritePNG(Name("preset_browser_scrolled"));

  // Scrolled to the top and BASS folded.
  g->OnMouseWheel(geo.list.MW(), geo.list.MH(), IMouseMod(), 100.f);
  // Scans the probe's rows for the header row whose node is named BASS; the ASSERT stops the test
  // if no such header exists.
  size_t bass = 0;
  while (bass < probe.rows.size() &&
         !(probe.rows[bass].header && probe.nodes[static_cast<size_t>(probe.rows[bass].node)].name == "BASS"))
    ++bass;
  ASSERT_LT(bass, probe.rows.size());
  // Presses and releases 5 units below the header row's top, inside the row. It then hovers the
  // following row so the folded screenshot also shows a hover.
  const float bassRow = geo.list.T + probe.rows[bass].y + 5.f;
  IMouseInfo click;
  click.x = geo.list.MW();
  click.y = bassRow;
  click.ms.L = true;
  g->OnMouseDown({click});
  g->OnMouseUp({click});
  g->OnMouseOver(geo.list.MW(), geo.list.T + probe.rows[bass + 1].y + 5.f, IMouseMod());
  frame();
  gl.WritePNG(Name("preset_browser_folded"));
  // Clicking a header folds its group and leaves the browser open.
  EXPECT_TRUE(browser->opened());
  EXPECT_TRUE(probe.nodes[static_cast<size_t>(probe.rows[bass].node)].collapsed);
}

TEST_P(PresetScreens, BrowserTellsWhatCouldNotBeRead)
{
  open(940, 200);
  FakePresetLibrary library({"BASS/DEEP SUB", "BASS/Reese", "LEAD/Saw", "Init"}, {"mine/Evening", "Loose"});
  library.current = 1;
  // The failure counts are set only on refresh: three folders and one file. The notice height
  // asserted below shows that opening the browser refreshed the library.
  library.onRefresh = [&library] {
    library.folderFailures = 3;
    library.fileFailures = 1;
  };
  PresetBrowserControl* browser = openBrowser(library);
  gl.WritePNG(Name("preset_browser_unreadable"));

  const IRECT notice = browser->geometry().notice;
  ASSERT_GT(notice.H(), 0.f);
  // The line's text is drawn in the notice colour, inside the panel.
  int lit = 0;
  // Half-unit steps visit every device pixel at scale 2. The 4-unit margins keep the scan off the
  // notice's top and bottom edges, and the tolerance of 40 lets antialiased text pixels count.
  for (float x = notice.L; x < notice.R; x += 0.5f)
    for (float y = notice.T + 4.f; y < notice.B - 4.f; y += 0.5f)
      lit += Near(At(x, y), browser->appearance().noticeColor, 40) ? 1 : 0;
  EXPECT_GT(lit, 20);
  // Three units from the notice's right edge, at mid-height, the panel colour (45,45,45) set in
  // configureBrowser must still show: the text does not run to the edge.
  EXPECT_TRUE(Near(At(notice.R - 3.f, notice.MH()), IColor(255, 45, 45, 45))) << Str(At(notice.R - 3.f, notice.MH()));
}

TEST_P(PresetScreens, NamesInOtherScriptsDrawFromAFallbackFont)
{
  open(940, 200);
  // The editor's own font has Latin only: these come from the fonts the system offers.
  FakePresetLibrary chinese({"Init", "温暖的夜晚"}, {"我的预设/明亮的钢琴"});
  // chinese's current 1 is its second factory name. userChinese's current 2 is the user preset,
  // the first entry after the two factory names.
  chinese.current = 1;
  FakePresetLibrary userChinese = chinese;
  userChinese.current = 2;
  FakePresetLibrary cyrillic({"Тёплый вечер"});
  cyrillic.current = 0;
  FakePresetLibrary greek({"Ζεστό βράδυ"});
  greek.current = 0;
  strip(IRECT(77, 0, 696, 18), chinese, false);
  strip(IRECT(77, 30, 696, 48), userChinese, false);
  strip(IRECT(77, 60, 696, 78), cyrillic, false);
  strip(IRECT(77, 90, 696, 108), greek, false);
  // One large ideograph whose strokes cross at its centre: lit there only when its glyph is drawn.
  const IRECT probe(760, 110, 860, 190);
  g->AttachControl(new LambdaControl(probe, [](IGfx& gfx, const IRECT& r) {
    gfx.DrawText(IText(60.f, COLOR_WHITE, kMono, EAlign::Center, EVAlign::Middle), "田", r);
  }));
  frame();
  gl.WritePNG(Name("preset_strip_other_scripts"));

  // Counts pixels that differ from the background by more than 40, on a 17-unit vertical line
  // through the probe's centre; one lit pixel is enough.
  int lit = 0;
  for (float y = probe.MH() - 8.f; y <= probe.MH() + 8.f; y += 1.f)
    lit += Near(At(probe.MW(), y), kBackground, 40) ? 0 : 1;
  EXPECT_GT(lit, 0) << "the ideograph's vertical stroke";
  IRECT bounds;
  // At 16 px the single ideograph must be wider than 12 units, and two of them must measure twice
  // one within 1 unit, so the fallback glyph has a real advance.
  const float one = g->MeasureText(IText(16.f, COLOR_WHITE, kMono), "田", bounds);
  const float two = g->MeasureText(IText(16.f, COLOR_WHITE, kMono), "田田", bounds);
  EXPECT_GT(one, 12.f) << "an ideograph is about an em wide";
  EXPECT_NEAR(two, 2.f * one, 1.f);
}

TEST_P(PresetScreens, AboutBox)
{
  open(940, 200);
  FakePresetLibrary library({"Init"});
  strip(IRECT(77, 0, 696, 18), library, false);
  const IText text(14.f, COLOR_WHITE, kMono, EAlign::Center, EVAlign::Middle);
  const vemlor::ui::BuildInfo build{"x86_64", "main", "abc1234", "2026-12-10"};
  IAboutBoxControl* box =
    vemlor::ui::AboutBox::make(g->GetBounds(), IPattern(IColor(245, 30, 30, 30)), text, accentColor, build);
  g->AttachControl(box, vemlor::ui::AboutBox::kTag);
  box->Hide(false);
  // Hovered, the maker's link takes the accent colour.
  const IRECT link = box->GetChild(0)->GetTargetRECT();
  g->OnMouseOver(link.MW(), link.MH(), IMouseMod());
  frame();
  gl.WritePNG(Name("about_box"));
  // 30·245/255 + 60·10/255 ≈ 28.8 + 2.4 ≈ 31, so the box's background blended over the editor grey
  // reads (31,31,31), within 8.
  EXPECT_TRUE(Near(At(20, 20), IColor(255, 31, 31, 31), 8)) << Str(At(20, 20));
}

// Every PresetScreens test runs at scales 1 and 2, named x1 and x2.
INSTANTIATE_TEST_SUITE_P(Scales, PresetScreens, ::testing::Values(1.f, 2.f),
                         [](const auto& info) { return "x" + std::to_string(static_cast<int>(info.param)); });

} // namespace
