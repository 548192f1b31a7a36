// The open popup menu and the text entry drawn by the NanoVG backend through an offscreen GL
// context at draw scales 1 and 2, written as PNG files for review, with a few pixel checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "IGfx/Controls/IPopupMenuControl.h"
#include "IGfx/Controls/ITextEntryControl.h"
#include "tests/support/offscreen_gfx.h"
#include "tests/gfx_harness/fake_delegate.h"
#include "tests/gfx_harness/input_driver.h"
#include "tests/support/gl_required.h"

using namespace gfx_gl_test;
using plugkit::gfx::test::FakeDelegate;
using plugkit::gfx::test::InputDriver;

namespace {

using ClockedGfx = ClockedOffscreenGfx;

// Compares red, green and blue, each within tol levels (12 by default), and ignores alpha, so a
// probe of (248,242,236) still matches panel white (242,242,242).
bool Near(const RGBA& p, const RGBA& want, int tol = 12)
{
  return std::abs(p.r - want.r) <= tol && std::abs(p.g - want.g) <= tol && std::abs(p.b - want.b) <= tol;
}

// Formats a probed pixel for failure messages, with alpha left out.
std::string Str(const RGBA& p)
{
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

// Each test runs at draw scale 1 and at scale 2; At() multiplies by the scale so the probes read
// physical pixels.
class MenuScreenshots : public ::testing::TestWithParam<float>
{
protected:
  void SetUp() override
  {
    // Skips or fails when no GL context is available, before any editor is built on it.
    SKIP_OR_FAIL_WITHOUT_GL(gl);
    MakeEditor(200);
  }
  // A fresh editor of the given height with its "Mode" button, the menus' owner.
  void MakeEditor(int height)
  {
    // The driver was built on the graphics object, so it goes first; MakeEditor can also run again
    // from a test, replacing the editor made in SetUp.
    input.reset();
    gfx.reset();
    gfx = std::make_unique<ClockedGfx>(delegate, gl, 400, height, GetParam());
    // Text drawing and MeasureText need this font, so setup fails here if the file cannot be
    // loaded.
    ASSERT_TRUE(gfx->LoadFont("Roboto-Regular", (std::string(VEMLOR_ROBOTO_DIR) + "/Roboto-Regular.ttf").c_str()));
    // A backdrop that paints the whole editor and a fake "Mode" button; it only draws.
    gfx->AttachControl(new LambdaControl(IRECT(0, 0, 400, static_cast<float>(height)), [](IGfx& g, const IRECT& r) {
      g.FillRect(IColor(255, 60, 64, 72), r);
      g.FillRoundRect(IColor(255, 110, 118, 130), IRECT(20, 20, 100, 40), 3.f);
      g.DrawText(IText(13.f, COLOR_WHITE), "Mode", IRECT(20, 20, 100, 40));
    }));
    // An invisible control on the button's rectangle, passed to CreatePopupMenu as the owner and
    // its anchor.
    owner = gfx->AttachControl(new LambdaControl(IRECT(20, 20, 100, 40), [](IGfx&, const IRECT&) {}));
    input = std::make_unique<InputDriver>(*gfx);
  }
  void TearDown() override
  {
    input.reset();
    gfx.reset();
  }
  // Moves the fake clock, then draws one frame, which is when the menu's timed states advance.
  void Advance(double ms)
  {
    gfx->nowMs += ms;
    gfx->Frame();
  }
  // Takes logical coordinates: at scale 2, the point (10, 20) is read from pixel (20, 40).
  RGBA At(float x, float y) { return gl.Probe(static_cast<int>(x * GetParam()), static_cast<int>(y * GetParam())); }
  // Adds the scale as a suffix, for example popup_menu_submenu_x2.
  std::string Name(const char* what) { return std::string(what) + "_x" + std::to_string(static_cast<int>(GetParam())); }
  IPopupMenuControl* Popup() { return static_cast<IPopupMenuControl*>(gfx->GetPopupMenuControl()); }

  OffscreenGL gl;
  FakeDelegate delegate{0};
  std::unique_ptr<ClockedGfx> gfx;
  std::unique_ptr<InputDriver> input;
  IControl* owner = nullptr;
};

} // namespace

TEST_P(MenuScreenshots, MenuWithSubmenuChecksAndDisabledItem)
{
  gfx->AttachPopupMenuControl();
  IPopupMenu menu;
  menu.AddItem("Filter type", IPopupMenu::kAppend, IPopupMenu::Item::kTitle);
  menu.AddItem("Low pass", IPopupMenu::kAppend, IPopupMenu::Item::kChecked);
  menu.AddItem("High pass");
  menu.AddItem("Band pass (locked)", IPopupMenu::kAppend, IPopupMenu::Item::kDisabled);
  menu.AddSeparator();
  auto* sub = new IPopupMenu("", {"Soft", "Hard", "Fold"}, nullptr);
  sub->GetItem(1)->SetChecked(true);
  menu.AddItem("Saturation", sub);
  gfx->CreatePopupMenu(*owner, menu, owner->GetRECT());
  // The first frame starts the fade-in; 101 ms later the expanding time has passed and the panel
  // is fully drawn.
  Advance(0);
  Advance(101);
  const auto* root = Popup()->GetPanel(0);
  // Cell 5 is "Saturation", after the title, the three items and the separator in cells 0 to 4.
  const IRECT subCell = *root->mCells[5];
  input->Hover(subCell.MW(), subCell.MH());
  Advance(0);
  // The submenu needs more than 200 ms to appear.
  Advance(201);
  ASSERT_EQ(2, Popup()->NPanels());
  const IRECT soft = *Popup()->GetPanel(1)->mCells[0];
  input->Hover(soft.MW(), soft.MH());
  Advance(16);
  gl.WritePNG(Name("popup_menu_submenu"));

  // Panel white, the submenu's hovered row and the row that opened it blue.
  const IRECT plain = *root->mCells[2];
  // Row 2 is the plain "High pass" item; its right end holds no text, so it shows the panel
  // colour.
  EXPECT_TRUE(Near(At(plain.R - 2.f, plain.MH()), {242, 242, 242, 255})) << Str(At(plain.R - 2.f, plain.MH()));
  // The row that opened the submenu keeps its hover blue while the pointer is inside the submenu.
  EXPECT_TRUE(Near(At(subCell.L + 3.f, subCell.T + 2.f), {0, 0, 242, 255}))
    << Str(At(subCell.L + 3.f, subCell.T + 2.f));
  EXPECT_TRUE(Near(At(soft.R - 3.f, soft.T + 2.f), {0, 0, 242, 255})) << Str(At(soft.R - 3.f, soft.T + 2.f));
}

TEST_P(MenuScreenshots, ScrolledMenu)
{
  gfx->AttachPopupMenuControl();
  IPopupMenu menu;
  for (int i = 1; i <= 30; ++i)
    menu.AddItem(("Preset " + std::to_string(i)).c_str());
  // Index 12, "Preset 13", is checked.
  menu.GetItem(12)->SetChecked(true);
  gfx->CreatePopupMenu(*owner, menu, owner->GetRECT());
  Advance(0);
  Advance(101);
  const auto* panel = Popup()->GetPanel(0);
  ASSERT_TRUE(panel->mScroller);
  // In a scrolling panel the last cell is the down arrow.
  const IRECT down = *panel->mCells.back();
  // Each hover over the down arrow moves one row, so six hovers give the offset of 6 checked
  // below.
  for (int i = 0; i < 6; ++i)
    input->Hover(down.MW(), down.MH());
  Advance(16);
  EXPECT_EQ(6, panel->mScrollItemOffset);
  gl.WritePNG(Name("popup_menu_scrolled"));
  // The hovered down arrow: a white triangle on blue.
  EXPECT_TRUE(Near(At(down.L + 3.f, down.T + 2.f), {0, 0, 242, 255})) << Str(At(down.L + 3.f, down.T + 2.f));
  // A wider tolerance of 30 for the pixel inside the triangle.
  EXPECT_TRUE(Near(At(down.MW(), down.MH()), {255, 255, 255, 255}, 30)) << Str(At(down.MW(), down.MH()));
}

TEST_P(MenuScreenshots, LongMenuScrolledByTheWheel)
{
  gfx->AttachPopupMenuControl();
  IPopupMenu menu;
  const int n = 40; // a picker listing every control, far taller than the editor
  for (int i = 1; i <= n; ++i)
    menu.AddItem(("Control " + std::to_string(i)).c_str());
  gfx->CreatePopupMenu(*owner, menu, owner->GetRECT());
  Advance(0);
  Advance(101);
  const auto* panel = Popup()->GetPanel(0);
  ASSERT_TRUE(panel->mScroller);
  const int cells = panel->NCells();
  // The middle cell is an item, not an arrow, so resting on it must not scroll.
  const IRECT middle = *panel->mCells[static_cast<size_t>(cells / 2)];
  input->Hover(middle.MW(), middle.MH());
  EXPECT_EQ(0, panel->mScrollItemOffset) << "resting on an item does not scroll";

  struct Step
  {
    float delta;
    int offset;
  };
  // Down shows later items, up earlier ones, never past either end.
  for (const Step& step : {Step{-1.f, 1}, Step{-1.f, 2}, Step{-3.f, 5}, Step{1.f, 4}, Step{5.f, 0}, Step{1.f, 0},
                           Step{-100.f, n - cells}, Step{-1.f, n - cells}, Step{2.f, n - cells - 2}})
  {
    // Each notch moves one row, and a negative delta scrolls down; the offset clamps at 0 and at n
    // - cells, so -100 goes straight to n - cells and a further -1 stays there.
    input->Wheel(middle.MW(), middle.MH(), step.delta);
    EXPECT_EQ(step.offset, panel->mScrollItemOffset) << step.delta;
  }
  EXPECT_EQ(IPopupMenuControl::kExpanded, Popup()->GetState()) << "the wheel keeps the menu open";
  // The hovered cell stays the same middle cell; only the item it shows changes.
  EXPECT_EQ(Popup()->GetHoveredCell(), panel->mCells[static_cast<size_t>(cells / 2)].get());

  // The item now under the pointer is the one a click chooses.
  input->Wheel(middle.MW(), middle.MH(), 100.f);
  input->Wheel(middle.MW(), middle.MH(), -7.f);
  Advance(16);
  gl.WritePNG(Name("popup_menu_wheel_scrolled"));
  EXPECT_TRUE(Near(At(middle.L + 3.f, middle.T + 2.f), {0, 0, 242, 255})) << Str(At(middle.L + 3.f, middle.T + 2.f));
  input->Click(middle.MW(), middle.MH());
  // Frames for the states after the click, before the choice is read back.
  Advance(0);
  Advance(500);
  ASSERT_NE(nullptr, menu.GetChosenItem());
  EXPECT_EQ(menu.GetChosenItemIdx(), 7 + cells / 2);
}

TEST_P(MenuScreenshots, NumberedMenuWithNumberedSubmenu)
{
  MakeEditor(280); // room for ten rows and the panel's shadow
  gfx->AttachPopupMenuControl();
  // The second argument is the numbering width: 2 gives prefixes such as "01: ".
  IPopupMenu menu("", 2);
  for (const char* name : {"Init", "Warm bass", "Glass lead", "Acid line", "Tape drive", "Wide pad", "Broken radio",
                           "Soft clip", "Bright comb"})
    menu.AddItem(name);
  menu.GetItem(1)->SetChecked(true);
  auto* sub = new IPopupMenu("", 1);
  for (const char* name : {"Low", "Mid", "High"})
    sub->AddItem(name);
  menu.AddItem("More shapes", sub);
  gfx->CreatePopupMenu(*owner, menu, owner->GetRECT());
  Advance(0);
  Advance(101);
  const auto* root = Popup()->GetPanel(0);
  ASSERT_FALSE(root->mScroller);
  // Nine presets plus the submenu item make ten rows, and there is no scroller.
  ASSERT_EQ(10, root->NCells());
  const IRECT tenth = *root->mCells[9];
  input->Hover(tenth.MW(), tenth.MH());
  Advance(0);
  Advance(201);
  ASSERT_EQ(2, Popup()->NPanels());
  const IRECT mid = *Popup()->GetPanel(1)->mCells[1];
  input->Hover(mid.MW(), mid.MH());
  Advance(16);
  gl.WritePNG(Name("popup_menu_numbered"));

  // Every row's text, numbering included, ends before its cell's right padding: plain rows show the
  // panel there, hovered rows their blue.
  for (int p = 0; p < Popup()->NPanels(); ++p)
  {
    for (const auto& cell : Popup()->GetPanel(p)->mCells)
    {
      // Cells are compared by rectangle, since tenth and mid were copied out as values.
      const bool hovered = *cell == tenth || *cell == mid;
      const RGBA want = hovered ? RGBA{0, 0, 242, 255} : RGBA{242, 242, 242, 255};
      // The probe sits 3 units inside the right edge, in the padding where no text reaches.
      const RGBA got = At(cell->R - 3.f, cell->T + 2.f);
      EXPECT_TRUE(Near(got, want)) << "panel " << p << " row at " << cell->T << " " << Str(got);
    }
  }
  // The cells are as wide as the widest row with its number.
  IRECT extent;
  // The widest drawn text, "10: More shapes", plus 28 of padding, with 0.01 of slack for float
  // rounding.
  EXPECT_GE(tenth.W() + 0.01f, gfx->MeasureText(DEFAULT_TEXT, "10: More shapes", extent) + 28.f);
}

TEST_P(MenuScreenshots, TextEntryWithSelectionAndWithCaret)
{
  gfx->AttachTextEntryControl();
  auto* entry = static_cast<ITextEntryControl*>(gfx->GetTextEntryControl());
  const IRECT field(120, 80, 220, 100);
  const IText style(14.f, COLOR_BLACK, "Roboto-Regular", EAlign::Center, EVAlign::Middle, 0.f, COLOR_WHITE,
                    COLOR_BLACK);
  // The entry opens pre-filled with its whole text selected.
  gfx->CreateTextEntry(*owner, style, field, "-12.5 dB", 0);
  Advance(0);
  gl.WritePNG(Name("text_entry_selection"));
  // Everything is selected: a light grey band behind the text, white at the field's ends.
  EXPECT_TRUE(Near(At(field.L + 2.f, field.MH()), {255, 255, 255, 255})) << Str(At(field.L + 2.f, field.MH()));
  IRECT extent;
  // The text is centred, so its left edge is the field's middle minus half its measured width.
  const float textLeft = field.MW() - gfx->MeasureText(style, "-12.5 dB", extent) / 2.f;
  const float bandY = field.T + 5.5f; // inside the band, above the minus sign
  EXPECT_TRUE(Near(At(textLeft + 1.f, bandY), {204, 204, 204, 255}, 20)) << Str(At(textLeft + 1.f, bandY));
  // Two units left of the text lies outside the selection band, so it stays white.
  EXPECT_TRUE(Near(At(textLeft - 2.f, bandY), {255, 255, 255, 255})) << Str(At(textLeft - 2.f, bandY));

  input->Tap(35); // end: the selection goes, the caret shows after the text
  // The selection must be collapsed before the frame, so the pixels below show the caret state
  // rather than the band.
  ASSERT_EQ(entry->GetSelectionStart(), entry->GetSelectionEnd());
  Advance(16);
  // The caret screenshot only makes sense with the caret drawn.
  ASSERT_TRUE(entry->GetDrawCursor());
  gl.WritePNG(Name("text_entry_caret"));
  // Where the band was, the field is white again once the selection is gone.
  EXPECT_TRUE(Near(At(textLeft + 1.f, bandY), {255, 255, 255, 255})) << Str(At(textLeft + 1.f, bandY));
}

// Names the instances x1 and x2 from the scale parameter.
INSTANTIATE_TEST_SUITE_P(Scales, MenuScreenshots, ::testing::Values(1.f, 2.f),
                         [](const auto& info) { return "x" + std::to_string(static_cast<int>(info.param)); });
