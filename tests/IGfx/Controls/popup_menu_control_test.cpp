// The in-editor popup menu through the input driver and the recording backend, whose text is
// 7 units per byte and 14 high at the default size.
#include <gtest/gtest.h>

#include "IGfx/Controls/IPopupMenuControl.h"
#include "IPlugin/IPluginParameter.h"
#include "tests/gfx_harness/editor_session.h"
#include "tests/gfx_harness/recording_control.h"

namespace plugkit::gfx::test {
namespace {

using Strings = std::vector<std::string>;
using Item = IPopupMenu::Item;

// The menu answers a control heard: "popup 1", "popup null".
Strings Answers(const RecordingControl* c)
{
  Strings out;
  // rfind at position 0 acts as a prefix test, so only the events starting with "popup" are kept.
  for (const std::string& e : c->events)
  {
    if (e.rfind("popup", 0) == 0)
      out.push_back(e);
  }
  return out;
}

class PopupMenuControlTest : public ::testing::Test
{
protected:
  PopupMenuControlTest()
  {
    // The popup control must be attached before GetPopupMenuControl can return it.
    s.G().AttachPopupMenuControl();
    popup = static_cast<IPopupMenuControl*>(s.G().GetPopupMenuControl());
    owner = s.Attach<RecordingControl>(IRECT(100, 20, 160, 40), -1, "owner");
  }

  void Open(IPopupMenu& menu, const IRECT& anchor = IRECT(100, 20, 160, 40))
  {
    // Only asks for the menu; it stays in the expanding state until Advance moves time on.
    s.G().CreatePopupMenu(*owner, menu, anchor);
  }
  // Moves the clock and draws a frame, as the platform's timer would.
  void Advance(double ms)
  {
    s.platform.nowMs += ms;
    s.G().Tick();
  }
  void OpenFully(IPopupMenu& menu, const IRECT& anchor = IRECT(100, 20, 160, 40))
  {
    Open(menu, anchor);
    // A zero advance draws the first frame; the 101 ms after it passes the fade-in, so the menu is
    // expanded.
    Advance(0);
    Advance(101);
    ASSERT_EQ(IPopupMenuControl::kExpanded, popup->GetState());
  }
  // Returns the cell by reference, so tests can compare its address with GetHoveredCell.
  const IRECT& Cell(int panel, int i) const { return *popup->GetPanel(panel)->mCells[static_cast<size_t>(i)]; }
  void Hover(const IRECT& r) { s.Input().Hover(r.MW(), r.MH()); }
  void Click(const IRECT& r) { s.Input().Click(r.MW(), r.MH()); }
  // The texts the last frame drew, in order.
  Strings DrawnTexts()
  {
    // Clears the recorder and dirties every control, so the tick redraws everything and only this
    // frame's text calls are collected.
    s.recorder.Clear();
    s.G().SetAllControlsDirty();
    s.G().Tick();
    Strings texts;
    for (const DrawCall& c : s.recorder.Only("DoDrawText"))
      texts.push_back(c.text);
    return texts;
  }

  EditorSession s;
  IPopupMenuControl* popup;
  RecordingControl* owner;
};

TEST_F(PopupMenuControlTest, CellWidthIsTheWidestTextPlus28)
{
  struct Case
  {
    const char* name;
    std::vector<const char*> items;
    float width;
  };
  // At 7 units per byte, "Sawtooth" measures 56; an empty text measures 0, so "Band" at 28 decides
  // the width.
  const Case cases[] = {
    {"one letter", {"A"}, 7.f + 28.f},
    {"widest wins", {"LP", "Sawtooth", "HP"}, 56.f + 28.f},
    {"an empty text adds nothing", {"", "Band"}, 28.f + 28.f},
  };
  for (const Case& c : cases)
  {
    IPopupMenu menu;
    for (const char* text : c.items)
      menu.AddItem(text);
    float w = 0.f;
    float h = 0.f;
    // Measures the panel without opening it; the opened cell must match this width.
    popup->GetPanelDimensions(menu, w, h);
    EXPECT_FLOAT_EQ(c.width, w) << c.name;
    OpenFully(menu);
    EXPECT_FLOAT_EQ(c.width, Cell(0, 0).W()) << c.name;
    // The escape key dismisses the menu; three 101 ms steps get it through confirming, collapsing
    // and closing, so the next case finds it collapsed.
    s.Input().Tap(27);
    Advance(101);
    Advance(101);
    Advance(101);
    ASSERT_EQ(IPopupMenuControl::kCollapsed, popup->GetState()) << c.name;
  }
}

TEST_F(PopupMenuControlTest, PlacedBelowTheAnchorWhenItFitsElseAbove)
{
  // Three items: 84 wide, 3 x 14 + 2 x 2 = 46 high; target bounds add the padding of 5.
  struct Case
  {
    const char* name;
    IRECT anchor;
    IRECT target;
  };
  // First case: the width of 94 (84 + 2 x 5) is centred on the anchor's middle, 130, giving 88 to
  // 182; the top is the anchor's bottom, 40, plus a height of 56 (46 + 2 x 5), giving 96. The
  // second case ends at the anchor's top, 160, and the third is pushed right to 10.
  const Case cases[] = {
    {"below, centred", IRECT(100, 20, 160, 40), IRECT(88, 40, 182, 96)},
    {"above when the bottom is too near", IRECT(100, 160, 160, 180), IRECT(88, 104, 182, 160)},
    {"kept inside the left edge", IRECT(0, 20, 20, 40), IRECT(10, 40, 104, 96)},
  };
  for (const Case& c : cases)
  {
    IPopupMenu menu("", {"LP", "Sawtooth", "HP"}, nullptr);
    OpenFully(menu, c.anchor);
    EXPECT_EQ(c.target, popup->GetPanel(0)->mTargetRECT) << c.name;
    EXPECT_EQ(c.target, popup->GetTargetRECT()) << c.name;
    // The control's own rectangle is the target grown by 10 on every side.
    EXPECT_EQ(c.target.GetPadded(10.f), popup->GetRECT()) << c.name;
    s.Input().Tap(27);
    for (int i = 0; i < 3; ++i)
      Advance(101);
  }
}

TEST_F(PopupMenuControlTest, StateTimings)
{
  IPopupMenu menu("", {"A", "B"}, nullptr);
  menu.AddItem("More", new IPopupMenu("", {"Saw", "Square"}, nullptr));
  struct Step
  {
    double ms;
    IPopupMenuControl::EPopupState state;
  };
  auto walk = [&](const char* name, std::initializer_list<Step> steps) {
    for (const Step& st : steps)
    {
      Advance(st.ms);
      EXPECT_EQ(st.state, popup->GetState()) << name << " after " << st.ms;
    }
  };
  Open(menu);
  // Open alone sets the expanding state and shows the control before any frame.
  EXPECT_EQ(IPopupMenuControl::kExpanding, popup->GetState());
  EXPECT_FALSE(popup->IsHidden());
  walk("expanding",
       {{0, IPopupMenuControl::kExpanding}, {99, IPopupMenuControl::kExpanding}, {2, IPopupMenuControl::kExpanded}});
  // The panel's blend ends at 0.95, not 1.
  EXPECT_FLOAT_EQ(0.95f, popup->GetPanel(0)->mBlend.mWeight);

  // Cell 2 is "More": hovering it adds the second panel at once and starts its appearance of just
  // over 200 ms.
  Hover(Cell(0, 2));
  EXPECT_EQ(IPopupMenuControl::kSubMenuAppearing, popup->GetState());
  ASSERT_EQ(2, popup->NPanels());
  walk("submenu", {{0, IPopupMenuControl::kSubMenuAppearing},
                   {150, IPopupMenuControl::kSubMenuAppearing},
                   {51, IPopupMenuControl::kExpanded}});

  Click(Cell(0, 0));
  EXPECT_EQ(IPopupMenuControl::kConfirming, popup->GetState());
  // The control reports hidden from the click on, while the confirm, collapse and close states
  // still run.
  EXPECT_TRUE(popup->IsHidden());
  // Confirming, collapsing and closing each last 100 ms: after 99 ms a state remains, and 2 ms
  // more moves it on.
  walk("closing", {{99, IPopupMenuControl::kConfirming},
                   {2, IPopupMenuControl::kCollapsing},
                   {99, IPopupMenuControl::kCollapsing},
                   {2, IPopupMenuControl::kClosing},
                   {99, IPopupMenuControl::kClosing},
                   {2, IPopupMenuControl::kCollapsed}});
  EXPECT_EQ(0, popup->NPanels());
  EXPECT_TRUE(popup->GetRECT().Empty());
  // Nothing runs once closed: the editor can go idle.
  EXPECT_FALSE(s.G().Tick());
}

TEST_F(PopupMenuControlTest, SecondRequestWhileOpenOrClosingIsRefusedWithNoChoice)
{
  s.dlg.GetParam(2)->InitEnum("mode", 0, {"LP", "HP"});
  auto* other = s.Attach<RecordingControl>(IRECT(300, 20, 360, 40), 2, "other");
  IPopupMenu first("", {"A", "B"}, nullptr);
  IPopupMenu second("", {"X", "Y", "Z"}, nullptr);

  Open(first);
  Advance(50); // still fading in
  s.dlg.log.clear();
  // A second owner asks while the first menu is still fading in.
  s.G().CreatePopupMenu(*other, second, IRECT(300, 20, 360, 40));
  // The panel still shows the first menu, checked by address.
  EXPECT_EQ(&first, &popup->GetPanel(0)->mMenu);
  EXPECT_EQ((Strings{"popup null"}), Answers(other));
  EXPECT_TRUE(s.dlg.log.empty()) << "no press began an edit, so none ends";

  Advance(60);
  Click(Cell(0, 1));
  // The open menu's answer still reaches its own owner.
  EXPECT_EQ((Strings{"popup 1"}), Answers(owner));

  other->events.clear();
  Advance(101); // collapsing
  s.G().CreatePopupMenu(*other, second, IRECT(300, 20, 360, 40));
  EXPECT_EQ((Strings{"popup null"}), Answers(other));
  // The refusal leaves the closing menu in its collapsing state.
  EXPECT_EQ(IPopupMenuControl::kCollapsing, popup->GetState());

  // Refused for a press on the other control: the edit the press began ends once.
  other->events.clear();
  // This time the other control opens its menu from its own press, so the refusal happens inside a
  // gesture.
  other->onPress = [&second](RecordingControl& self) { self.GetUI()->CreatePopupMenu(self, second, self.GetRECT()); };
  s.dlg.log.clear();
  s.Input().Click(330, 30);
  EXPECT_EQ((Strings{"popup null"}), Answers(other));
  // The gesture on parameter 2 begins with the press and ends once, despite the refused menu.
  EXPECT_EQ((Strings{"begin 2", "end 2"}), s.dlg.log);
}

TEST_F(PopupMenuControlTest, PressWhereNothingCanBeChosenReturnsNoChoice)
{
  struct Case
  {
    const char* name;
    int cell; // -1: outside every panel
  };
  // Indices follow the AddItem order: title 0, LP 1, separator 2, disabled HP 3.
  const Case cases[] = {{"title", 0}, {"separator", 2}, {"disabled item", 3}, {"outside", -1}};
  for (const Case& c : cases)
  {
    IPopupMenu menu;
    menu.AddItem("Filters", IPopupMenu::kAppend, Item::kTitle);
    menu.AddItem("LP");
    menu.AddSeparator();
    menu.AddItem("HP", IPopupMenu::kAppend, Item::kDisabled);
    int calls = 0;
    // The menu's function counts its calls; one call is expected per case, even when nothing is
    // chosen.
    menu.SetFunction([&calls](IPopupMenu*) { ++calls; });
    owner->events.clear();
    OpenFully(menu);
    if (c.cell >= 0)
      Click(Cell(0, c.cell));
    else
      s.Input().Click(600, 150);
    EXPECT_EQ((Strings{"popup null"}), Answers(owner)) << c.name;
    EXPECT_EQ(-1, menu.GetChosenItemIdx()) << c.name;
    EXPECT_EQ(1, calls) << c.name;
    // Even with no choice, the menu passes through confirming rather than collapsing at once.
    EXPECT_EQ(IPopupMenuControl::kConfirming, popup->GetState()) << c.name;
    for (int i = 0; i < 3; ++i)
      Advance(101);
  }
}

TEST_F(PopupMenuControlTest, ChoosingInASubmenuReportsTheSubmenu)
{
  IPopupMenu menu("", {"Basic"}, nullptr);
  auto* sub = new IPopupMenu("", {"Saw", "Square"}, nullptr);
  menu.AddItem("More", sub);
  IPopupMenu* reported = nullptr;
  sub->SetFunction([&reported](IPopupMenu* m) { reported = m; });
  OpenFully(menu);
  // A menu with submenus sits above or below its anchor, never beside it.
  EXPECT_EQ(2, popup->GetCalloutDirection());
  // A top of 40 is the anchor's bottom, so the panel sits below it.
  EXPECT_FLOAT_EQ(40.f, popup->GetPanel(0)->mTargetRECT.T);

  Hover(Cell(0, 1));
  ASSERT_EQ(2, popup->NPanels());
  const auto* subPanel = popup->GetPanel(1);
  EXPECT_EQ(sub, &subPanel->mMenu);
  // A parent index of 0 names the root panel as this panel's parent.
  EXPECT_EQ(0, subPanel->mParentIdx);
  EXPECT_GE(subPanel->mTargetRECT.L, Cell(0, 1).R); // opens to the right
  // The control's rectangle grows to cover the submenu panel too.
  EXPECT_TRUE(popup->GetRECT().Contains(subPanel->mRECT));
  Advance(0);
  Advance(201);

  // Back on a plain item the submenu hides; on the submenu item again it shows.
  Hover(Cell(0, 0));
  EXPECT_FALSE(popup->GetPanel(1)->mShouldDraw);
  Hover(Cell(0, 1));
  EXPECT_TRUE(popup->GetPanel(1)->mShouldDraw);
  EXPECT_EQ(2, popup->NPanels());
  Advance(0);
  Advance(201);

  // Hovering first makes the submenu row the hovered one when the click lands.
  Hover(Cell(1, 1));
  Click(Cell(1, 1));
  // The callback receives the submenu, and the choice of 1 is recorded on the submenu while the
  // root's stays -1; the owner hears only the index.
  EXPECT_EQ(sub, reported);
  EXPECT_EQ(1, sub->GetChosenItemIdx());
  EXPECT_EQ(-1, menu.GetChosenItemIdx());
  EXPECT_EQ((Strings{"popup 1"}), Answers(owner));
}

TEST_F(PopupMenuControlTest, TallMenuScrollsByHoveringItsArrows)
{
  IPopupMenu menu;
  for (int i = 0; i < 20; ++i)
    menu.AddItem(("Item " + std::to_string(i)).c_str());
  OpenFully(menu);
  const auto* panel = popup->GetPanel(0);
  // (200 - 5 - (5 + 10)) / (14 + 2) cells fit in a 200 high editor; one column only.
  ASSERT_TRUE(panel->mScroller);
  // 180 / 16 gives 11 whole cells.
  EXPECT_EQ(11, panel->NCells());
  // A top of 15 is the 5 of margin plus the 10 of padding from the formula above.
  EXPECT_FLOAT_EQ(15.f, Cell(0, 0).T);
  for (int i = 1; i < 11; ++i)
    EXPECT_FLOAT_EQ(Cell(0, 0).L, Cell(0, i).L);

  // At offset 0 the first cell shows item 0 and only the down arrow is drawn.
  Strings texts = DrawnTexts();
  // Items 0 to 9 fill cells 0 to 9; cell 10 is the down arrow.
  ASSERT_EQ(10u, texts.size());
  EXPECT_EQ("Item 0", texts.front());
  EXPECT_EQ("Item 9", texts.back());

  // Twelve hovers is more than needed; the offset stops at 9.
  for (int i = 0; i < 12; ++i)
    Hover(Cell(0, 10));
  EXPECT_EQ(9, panel->mScrollItemOffset); // 20 items - 11 cells
  texts = DrawnTexts();
  ASSERT_EQ(10u, texts.size());
  // At the end, cell 0 is the up arrow and cells 1 to 10 show items 10 to 19.
  EXPECT_EQ("Item 10", texts.front());
  EXPECT_EQ("Item 19", texts.back());

  Hover(Cell(0, 0));
  // A hover on the up arrow steps back one row.
  EXPECT_EQ(8, panel->mScrollItemOffset);
  // The wheel scrolls too, a step per notch: up shows earlier items.
  s.Input().Wheel(Cell(0, 5).MW(), Cell(0, 5).MH(), 1.f);
  EXPECT_EQ(7, panel->mScrollItemOffset);
}

TEST_F(PopupMenuControlTest, OneArrowStepFromTheEndOfALongMenuMovesOneRow)
{
  IPopupMenu menu;
  for (int i = 0; i < 40; ++i)
    menu.AddItem(("Item " + std::to_string(i)).c_str());
  OpenFully(menu);
  const auto* panel = popup->GetPanel(0);
  ASSERT_TRUE(panel->mScroller);
  ASSERT_EQ(11, panel->NCells());
  // The largest offset, 29, for 40 items in 11 cells.
  const int last = 40 - 11;
  for (int i = 0; i < 50; ++i)
    Hover(Cell(0, 10));
  ASSERT_EQ(last, panel->mScrollItemOffset);

  struct Step
  {
    const char* what;
    int cell;
    int offset;
  };
  // Each hover over an arrow moves exactly one row, and the down arrow at the end leaves the
  // offset at 29.
  const Step steps[] = {{"up from the end", 0, last - 1},
                        {"up again", 0, last - 2},
                        {"down", 10, last - 1},
                        {"down to the end", 10, last},
                        {"down at the end stays", 10, last}};
  for (const Step& st : steps)
  {
    Hover(Cell(0, st.cell));
    EXPECT_EQ(st.offset, panel->mScrollItemOffset) << st.what;
  }
  // A press on the up arrow steps one row too.
  s.Input().Press(Cell(0, 0).MW(), Cell(0, 0).MH());
  EXPECT_EQ(last - 1, panel->mScrollItemOffset);
  EXPECT_EQ(IPopupMenuControl::kExpanded, popup->GetState());
}

TEST_F(PopupMenuControlTest, NumberedMenusDrawTheirPrefixBeforeEachItem)
{
  struct Case
  {
    int prefix;
    Strings firstAndTenth;
    float width; // the widest row as drawn + 28
  };
  // The recording backend measures 7 units per byte.
  const Case cases[] = {
    {0, {"Saw", "Saw"}, 7.f * 6.f + 28.f},        // "Square"
    {1, {"1: Saw", "10: Saw"}, 7.f * 9.f + 28.f}, // "5: Square"
    {2, {"01: Saw", "10: Saw"}, 7.f * 10.f + 28.f},
    {3, {"001: Saw", "010: Saw"}, 7.f * 11.f + 28.f},
  };
  for (const Case& c : cases)
  {
    // The second argument is the prefix width, where 0 means no numbering.
    IPopupMenu menu("", c.prefix);
    // Item 4, "Square", is the widest: with prefix 1 it is drawn as "5: Square", 9 bytes, so the
    // cell is 63 + 28 = 91 wide.
    for (int i = 0; i < 10; ++i)
      menu.AddItem(i == 4 ? "Square" : "Saw");
    OpenFully(menu);
    EXPECT_FLOAT_EQ(c.width, Cell(0, 0).W()) << "prefix " << c.prefix;
    const Strings texts = DrawnTexts();
    ASSERT_EQ(10u, texts.size()) << "prefix " << c.prefix;
    EXPECT_EQ(c.firstAndTenth[0], texts[0]) << "prefix " << c.prefix;
    EXPECT_EQ(c.firstAndTenth[1], texts[9]) << "prefix " << c.prefix;
    // The fifth row, item 4, for each prefix width in case order.
    const char* fifth[] = {"Square", "5: Square", "05: Square", "005: Square"};
    EXPECT_EQ(fifth[c.prefix], texts[4]) << "prefix " << c.prefix;

    // The choice is still the item's own index.
    Hover(Cell(0, 9));
    // The click on the row shown as "10" records the item index 9.
    Click(Cell(0, 9));
    EXPECT_EQ(9, menu.GetChosenItemIdx()) << "prefix " << c.prefix;
    for (int i = 0; i < 3; ++i)
      Advance(101);
  }
}

TEST_F(PopupMenuControlTest, NumberingCountsWithinEachLevelAndFollowsTheScroll)
{
  IPopupMenu menu("", 1);
  menu.AddItem("Basic");
  // The submenu counts from 1 again at width 2; its separator takes 02, so "Square" is drawn as
  // 03.
  auto* sub = new IPopupMenu("", 2);
  sub->AddItem("Saw");
  sub->AddSeparator();
  sub->AddItem("Square");
  menu.AddItem("More", sub);
  OpenFully(menu);
  Hover(Cell(0, 1));
  Advance(0);
  Advance(201);
  ASSERT_EQ(2, popup->NPanels());
  // A separator takes its number, as a native menu counts it.
  EXPECT_EQ((Strings{"1: Basic", "2: More", "01: Saw", "03: Square"}), DrawnTexts());
  Hover(Cell(1, 2));
  Click(Cell(1, 2));
  // Index 2 counts the separator as well.
  EXPECT_EQ(2, sub->GetChosenItemIdx());
  EXPECT_EQ((Strings{"popup 2"}), Answers(owner));
  for (int i = 0; i < 3; ++i)
    Advance(101);

  // Scrolled by three rows, the rows keep their items' numbers.
  IPopupMenu tall("", 2);
  for (int i = 0; i < 20; ++i)
    tall.AddItem("Item");
  OpenFully(tall);
  // Three notches down give offset 3.
  for (int i = 0; i < 3; ++i)
    s.Input().Wheel(Cell(0, 5).MW(), Cell(0, 5).MH(), -1.f);
  const Strings texts = DrawnTexts();
  ASSERT_EQ(9u, texts.size()); // both arrows show
  // Cell 0 is the up arrow, so cell 1 shows item 4, numbered 05, and cell 9 shows item 12,
  // numbered 13.
  EXPECT_EQ("05: Item", texts.front());
  EXPECT_EQ("13: Item", texts.back());
}

TEST_F(PopupMenuControlTest, PressOnAScrollArrowScrollsAndChoosesNothing)
{
  IPopupMenu menu;
  for (int i = 0; i < 20; ++i)
    menu.AddItem(("Item " + std::to_string(i)).c_str());
  OpenFully(menu);
  const auto* panel = popup->GetPanel(0);
  ASSERT_TRUE(panel->mScroller);

  // Each press on an arrow scrolls one step (the release then counts as a hover over it, as any
  // pointer movement there does).
  s.Input().Press(Cell(0, 10).MW(), Cell(0, 10).MH());
  EXPECT_EQ(IPopupMenuControl::kExpanded, popup->GetState());
  // The press on the down arrow moves one step, with no answer sent.
  EXPECT_EQ(1, panel->mScrollItemOffset);
  EXPECT_TRUE(Answers(owner).empty());
  s.Input().Release(Cell(0, 10).MW(), Cell(0, 10).MH());

  s.Input().Press(Cell(0, 0).MW(), Cell(0, 0).MH());
  // With the last release taken as a hover on the down arrow, this press on the up arrow comes
  // back to 1.
  EXPECT_EQ(1, panel->mScrollItemOffset);
  EXPECT_EQ(IPopupMenuControl::kExpanded, popup->GetState());
  EXPECT_TRUE(Answers(owner).empty());
  s.Input().Release(Cell(0, 0).MW(), Cell(0, 0).MH());
  // The release over the up arrow, taken as a hover, steps back to 0.
  EXPECT_EQ(0, panel->mScrollItemOffset);

  // At offset 0 the top cell is item 0, which a press chooses.
  Click(Cell(0, 0));
  // At offset 0 cell 0 is item 0, not an arrow, so the click chooses it.
  EXPECT_EQ((Strings{"popup 0"}), Answers(owner));
}

// A press on an arrow keeps the menu open and the pointer pressed on it: the drag that follows moves
// the highlight over the items it crosses, and the release chooses nothing (the next press does).
TEST_F(PopupMenuControlTest, DraggingFromAnArrowMovesTheHighlightAndTheReleaseChoosesNothing)
{
  IPopupMenu menu;
  for (int i = 0; i < 20; ++i)
    menu.AddItem(("Item " + std::to_string(i)).c_str(), IPopupMenu::kAppend, i == 5 ? Item::kDisabled : Item::kNoFlags);
  OpenFully(menu);
  const auto* panel = popup->GetPanel(0);
  ASSERT_TRUE(panel->mScroller);
  // The press stays on the popup, so the following moves arrive as drags.
  s.Input().Press(Cell(0, 10).MW(), Cell(0, 10).MH());
  ASSERT_EQ(1, panel->mScrollItemOffset); // cell i now shows item i + 1, behind the up arrow in cell 0

  struct Step
  {
    const char* what;
    float x, y;
    int hoveredCell; // -1: none
  };
  // Cell 3 shows item 4; cell 4 shows the disabled item 5, so nothing is hovered there; cell 6
  // shows item 7.
  const Step steps[] = {{"onto an item", Cell(0, 3).MW(), Cell(0, 3).MH(), 3},
                        {"onto a disabled item", Cell(0, 4).MW(), Cell(0, 4).MH(), -1},
                        {"out of the menu", 600.f, 150.f, -1},
                        {"back onto another item", Cell(0, 6).MW(), Cell(0, 6).MH(), 6}};
  for (const Step& st : steps)
  {
    s.Input().DragTo(st.x, st.y);
    EXPECT_EQ(st.hoveredCell < 0 ? nullptr : &Cell(0, st.hoveredCell), popup->GetHoveredCell()) << st.what;
  }
  EXPECT_EQ(1, panel->mScrollItemOffset) << "dragging over the items does not scroll";

  // Releasing over an item leaves it hovered but sends no answer.
  s.Input().Release(Cell(0, 6).MW(), Cell(0, 6).MH());
  EXPECT_EQ(IPopupMenuControl::kExpanded, popup->GetState());
  EXPECT_EQ(&Cell(0, 6), popup->GetHoveredCell());
  EXPECT_TRUE(Answers(owner).empty());
  Click(Cell(0, 6));
  // Cell 6 shows item 7, so the owner hears 7.
  EXPECT_EQ((Strings{"popup 7"}), Answers(owner));
}

TEST_F(PopupMenuControlTest, KeyboardNavigation)
{
  IPopupMenu menu;
  menu.AddItem("Filters", IPopupMenu::kAppend, Item::kTitle);
  menu.AddItem("LP");
  menu.AddSeparator();
  menu.AddItem("BP", IPopupMenu::kAppend, Item::kDisabled);
  menu.AddItem("HP");
  auto* sub = new IPopupMenu("", {"Saw", "Square"}, nullptr);
  menu.AddItem("Shapes", sub);

  struct Case
  {
    const char* name;
    std::vector<int> keys;
    std::string result; // what the owner hears
    const IPopupMenu* chosenIn;
  };
  // On "down stops at the last": the first down lands on LP, the next skips the separator and
  // disabled BP to reach HP, the third reaches Shapes and further downs stay there, so a single up
  // gives HP, index 4.
  const Case cases[] = {
    {"down skips title", {40, 13}, "popup 1", &menu},
    {"down skips separator and disabled", {40, 40, 13}, "popup 4", &menu},
    {"up comes back", {40, 40, 38, 13}, "popup 1", &menu},
    {"down stops at the last", {40, 40, 40, 40, 40, 38, 13}, "popup 4", &menu},
    {"right opens the submenu", {40, 40, 40, 39, 40, 13}, "popup 1", sub},
    {"left closes it again", {40, 40, 40, 39, 37, 38, 13}, "popup 4", &menu},
    {"escape chooses nothing", {40, 27}, "popup null", nullptr},
  };
  for (const Case& c : cases)
  {
    owner->events.clear();
    OpenFully(menu);
    for (int vk : c.keys)
      EXPECT_TRUE(s.Input().Tap(vk, 700, 150)) << c.name << " key " << vk;
    EXPECT_EQ((Strings{c.result}), Answers(owner)) << c.name;
    if (c.chosenIn)
    {
      // Only the level named in the case is checked for a recorded choice.
      EXPECT_GE(c.chosenIn->GetChosenItemIdx(), 0) << c.name;
    }
    for (int i = 0; i < 3; ++i)
      Advance(101);
  }
}

TEST_F(PopupMenuControlTest, EmptyMenuCompletesAtOnceWithNoChoice)
{
  IPopupMenu menu;
  Open(menu);
  // With no items the answer arrives inside Open, before any frame runs.
  EXPECT_EQ((Strings{"popup null"}), Answers(owner));
  EXPECT_EQ(IPopupMenuControl::kCollapsed, popup->GetState());
  EXPECT_TRUE(popup->IsHidden());
}

TEST_F(PopupMenuControlTest, PromptedEnumSetsTheParameterThroughTheMenu)
{
  s.dlg.GetParam(3)->InitEnum("mode", 0, {"LP", "HP", "BP"});
  auto* knob = s.Attach<RecordingControl>(IRECT(400, 60, 460, 120), 3, "knob");
  // The prompt is enabled first, so PromptUserInput can act.
  knob->DisablePrompt(false);
  knob->PromptUserInput(0);
  EXPECT_TRUE(s.platform.menusShown.empty()); // the in-editor menu, not the platform's
  Advance(0);
  Advance(101);
  // One cell per enum value.
  ASSERT_EQ(3, popup->GetPanel(0)->NCells());
  s.dlg.log.clear();
  Hover(Cell(0, 2));
  Click(Cell(0, 2));
  // Cell 2 is the third value, "BP", whose normalized value is 1, as the host log also shows.
  EXPECT_DOUBLE_EQ(1., knob->GetValue());
  // Prompted without a press: the choice is an edit of its own.
  EXPECT_EQ((Strings{"begin 3", "send 3 1", "end 3"}), s.dlg.log);
}

} // namespace
} // namespace plugkit::gfx::test
