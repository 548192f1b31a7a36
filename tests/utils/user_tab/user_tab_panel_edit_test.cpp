// Editing the user tab: the move primitives, undo and the control picker through the popup fake.
#include "tests/utils/user_tab/user_tab_fixture.h"

namespace zarvo::ui::test {
namespace {

using plugkit::gfx::IPopupMenu;
using Answer = plugkit::gfx::test::HeadlessPlatform::PopupAnswer;

// The target is a gap counted in the order before the move, where gap k lies just before column k.
// Gaps from and from+1 therefore leave the order as it is, any gap past the end means the end, and
// an unknown source column is ignored. For example, in "first behind the second", column 0 (29)
// goes into gap 2, between 11 and 13, which gives {11},{29},{13}. Every case expects the history
// to stay empty.
TEST_F(PanelTest, MoveColumnNamesAGapInTheOldOrder)
{
  struct Case
  {
    const char* name;
    int from, to;
    Slots expected;
  };
  const Slots xyz = {{29}, {11}, {13}};
  const Case cases[] = {
    {"first behind the second", 0, 2, {{11}, {29}, {13}}},
    {"last to the front", 2, 0, {{13}, {29}, {11}}},
    {"onto its own gap", 1, 1, xyz},
    {"onto the gap after it", 1, 2, xyz},
    {"to the end", 0, 3, {{11}, {13}, {29}}},
    {"past the end is the end", 0, 99, {{11}, {13}, {29}}},
    {"no such column", 5, 0, xyz},
  };
  for (const Case& c : cases)
  {
    // Each case builds a fresh unlocked panel from the same three columns, and RemovePanel at the
    // end of the loop lets the next Make start clean.
    Make(xyz, true);
    panel->moveColumnTo(c.from, c.to);
    EXPECT_EQ(panel->slots(), c.expected) << c.name;
    EXPECT_TRUE(panel->history().empty()) << c.name;
    RemovePanel();
  }
}

// Entries move by the same gap rule as columns, with -1 entries counting as cells. In "down
// within", entry 0 (13) goes into gap 2, just before 14, so -1 moves up. A source column that
// empties is dropped, and moveEntryToNewColumn reads its gap in the old column order. So in "a
// column's only entry to the end", 11 lands behind 29, while gap 0 gives back the same layout. In
// "cells count past the modifier", -5 stays first while 14 moves before 13.
TEST_F(PanelTest, MoveEntriesByCellPosition)
{
  struct Case
  {
    const char* name;
    Slots slots;
    std::function<void(UserTabPanel&)> move;
    Slots expected;
  };
  const Case cases[] = {
    {"down within", {{13, -1, 14, 12}}, [](UserTabPanel& p) { p.moveEntryWithinSlot(0, 0, 2); }, {{-1, 13, 14, 12}}},
    {"up within", {{13, -1, 14, 12}}, [](UserTabPanel& p) { p.moveEntryWithinSlot(0, 3, 0); }, {{12, 13, -1, 14}}},
    {"to the end within",
     {{13, -1, 14, 12}},
     [](UserTabPanel& p) { p.moveEntryWithinSlot(0, 1, 4); },
     {{13, 14, 12, -1}}},
    {"cells past the end are the end",
     {{13, -1, 14}},
     [](UserTabPanel& p) { p.moveEntryWithinSlot(0, 0, 99); },
     {{-1, 14, 13}}},
    {"cells count past the modifier",
     {{-5, 13, 14}},
     [](UserTabPanel& p) { p.moveEntryWithinSlot(0, 2, 0); },
     {{-5, 14, 13}}},
    {"across, to the top", {{13, 14}, {29}}, [](UserTabPanel& p) { p.moveEntryAcross(0, 0, 1, 0); }, {{14}, {13, 29}}},
    {"across, to the end", {{13, 14}, {29}}, [](UserTabPanel& p) { p.moveEntryAcross(0, 1, 1, 1); }, {{13}, {29, 14}}},
    {"across, emptying the source", {{11}, {29}}, [](UserTabPanel& p) { p.moveEntryAcross(0, 0, 1, 1); }, {{29, 11}}},
    {"across within one column", {{13, 14}}, [](UserTabPanel& p) { p.moveEntryAcross(0, 0, 0, 2); }, {{14, 13}}},
    {"into a new column between",
     {{11}, {29, 13}},
     [](UserTabPanel& p) { p.moveEntryToNewColumn(1, 1, 1); },
     {{11}, {13}, {29}}},
    {"a column's only entry into a new first column",
     {{11}, {29}},
     [](UserTabPanel& p) { p.moveEntryToNewColumn(0, 0, 0); },
     {{11}, {29}}},
    {"a column's only entry to the end",
     {{11}, {29}},
     [](UserTabPanel& p) { p.moveEntryToNewColumn(0, 0, 2); },
     {{29}, {11}}},
    {"no such entry", {{11}, {29}}, [](UserTabPanel& p) { p.moveEntryAcross(0, 3, 1, 0); }, {{11}, {29}}},
  };
  for (const Case& c : cases)
  {
    Make(c.slots, true);
    c.move(*panel);
    EXPECT_EQ(panel->slots(), c.expected) << c.name;
    RemovePanel();
  }
}

// The test applies ten different edits, each recording one step, then undoes them in reverse. One
// more undo on the empty history must change nothing, report nothing and leave the undo button
// disabled.
TEST_F(PanelTest, TenEditsUndoneRestoreTheFirstLayout)
{
  const Slots first = {{29}, {11, -1}};
  Make(first, true);
  const std::function<void()> edits[] = {
    [this] { panel->addSlot(13); },
    [this] { panel->addToSlot(0, 12); },
    [this] { panel->addToSlot(1, -7); },
    [this] { panel->resetColumnWidth(1); },
    [this] { panel->removeEntry(2, 0); },
    [this] { panel->addToSlot(0, -1); },
    [this] { panel->applySlots("# zarvo v1\n[user-tab]\nslot 14 -2\n"); },
    [this] { panel->addSlot(3); },
    [this] { panel->clearSlots(); },
    [this] { panel->addSlot(99); },
  };
  // seen[i] holds the layout before edit i, so undo number 10-i must bring back seen[i]. For
  // example, the first undo (i=9) reverts addSlot(99) to the empty layout left by clearSlots.
  std::vector<Slots> seen;
  for (const auto& edit : edits)
  {
    seen.push_back(panel->slots());
    edit();
    // Every edit must really change the layout, because an edit that changes nothing leaves no
    // step and the count of ten at the next assert would fail.
    EXPECT_NE(panel->slots(), seen.back());
  }
  ASSERT_EQ(panel->history().size(), 10u);
  EXPECT_FALSE(WithTooltip("undo")->IsDisabled());
  for (int i = 9; i >= 0; --i)
  {
    panel->undo();
    EXPECT_EQ(panel->slots(), seen[static_cast<size_t>(i)]) << "undo " << 10 - i;
  }
  EXPECT_EQ(panel->slots(), first);
  // changes collects the panel's reports, so an unchanged size shows that the undo with nothing to
  // undo reported nothing.
  const size_t reports = changes.size();
  panel->undo();
  EXPECT_EQ(panel->slots(), first);
  EXPECT_EQ(changes.size(), reports);
  EXPECT_TRUE(WithTooltip("undo")->IsDisabled());
}

// The width button under a column and the undo button, pressed: the column loses its width
// modifier, and undo brings it back.
TEST_F(PanelTest, TheWidthAndUndoButtonsPressed)
{
  // Only column 1 carries a modifier (-7), so exactly one width button exists, and clicking its
  // centre removes the modifier as one undoable step.
  const Slots first = {{29}, {-7, 11}};
  Make(first, true);
  ASSERT_EQ(panel->widthModRects().size(), 1u);
  const IRECT width = panel->widthModRects().front();
  s.Input().Click(width.MW(), width.MH());
  EXPECT_EQ(panel->slots(), (Slots{{29}, {11}}));
  EXPECT_EQ(panel->history().size(), 1u);
  EXPECT_TRUE(panel->widthModRects().empty());

  // Undo is pressed through its button here rather than called, and it consumes the only step.
  IControl* undo = WithTooltip("undo");
  ASSERT_NE(undo, nullptr);
  const IRECT r = undo->GetRECT();
  s.Input().Click(r.MW(), r.MH());
  EXPECT_EQ(panel->slots(), first);
  EXPECT_TRUE(panel->history().empty());
}

// Every edit-mode glyph (remove and move boxes, "+" and width buttons) lies whole inside its own cell or
// column, however narrow, and no two of them overlap: from 1 to 12 columns whose second half is
// full, quarter or eighth width, each column two cells high.
TEST_F(PanelTest, EditGlyphsStayInsideTheirCells)
{
  struct Width
  {
    const char* name;
    int modifier;
  };
  // Each case puts modifier -4, -8 or -9 on the columns in the second half, so narrow and wide
  // columns are tested side by side.
  const Width widths[] = {{"full", -4}, {"quarter", -8}, {"eighth", -9}};
  // Rectangles centred on fractional columns may cross an edge by a rounding error.
  constexpr float kSlack = 1e-3f;
  // Only a strict overlap counts: edges that touch, or cross by up to kSlack, are allowed.
  const auto overlap = [](const IRECT& a, const IRECT& b) {
    return a.L + kSlack < b.R && b.L + kSlack < a.R && a.T + kSlack < b.B && b.T + kSlack < a.B;
  };
  // A glyph must have a positive size and fit inside the outer rectangle grown by kSlack on every
  // side.
  const auto within = [](const IRECT& outer, const IRECT& r) {
    return r.W() > 0.f && r.H() > 0.f && outer.GetPadded(kSlack).Contains(r);
  };
  for (const Width& width : widths)
  {
    for (size_t n = 1; n <= 12; ++n)
    {
      SCOPED_TRACE(std::to_string(n) + " columns, " + width.name + " width");
      // Two entries per column give two cells each, and columns from n/2 on take the modifier.
      // With n=5, columns 2 to 4 take it, so three width buttons are expected.
      Slots slots(n, Slot{21, 29});
      for (size_t i = n / 2; i < n; ++i)
        slots[i].push_back(width.modifier);
      Make(slots, true);
      const std::vector<IRECT>& columns = panel->columnRects();
      ASSERT_EQ(columns.size(), n);
      // The column a rectangle's middle lies over, with its full height above and below.
      const auto columnUnder = [&](const IRECT& r) {
        for (const IRECT& c : columns)
        {
          // The half-open test assigns a centre that lies on a shared edge to the right-hand
          // column only. When no column matches, the empty rectangle returned below makes `within`
          // fail.
          if (r.MW() >= c.L && r.MW() < c.R)
            return IRECT(c.L, panel->GetRECT().T, c.R, panel->GetRECT().B);
        }
        return IRECT();
      };

      std::vector<std::pair<std::string, IRECT>> glyphs;
      for (UserTabPanel::CellOverlay* overlay : Overlays())
      {
        // Every column here has cells, so no overlay should stand in for a whole column.
        ASSERT_FALSE(overlay->wholeColumn());
        const IRECT cell = overlay->GetRECT();
        const std::string where = "cell " + std::to_string(overlay->column()) + "/" + std::to_string(overlay->index());
        EXPECT_TRUE(within(cell, overlay->removeBox())) << where << " remove box";
        EXPECT_TRUE(within(cell, overlay->moveBox())) << where << " move box";
        EXPECT_FALSE(overlap(overlay->removeBox(), overlay->moveBox())) << where;
        // What is drawn is what a click hits.
        const IRECT box = overlay->removeBox();
        // The probes show that the hit test takes the box's left and top edges and its inside,
        // while a point 0.01 left of the box misses.
        EXPECT_TRUE(overlay->inRemoveBox(box.L, box.T) && overlay->inRemoveBox(box.R - 0.01f, box.B - 0.01f)) << where;
        EXPECT_FALSE(overlay->inRemoveBox(box.L - 0.01f, box.MH())) << where;
        glyphs.emplace_back(where + " remove", overlay->removeBox());
      }
      // One remove glyph is recorded per cell, which is two per column.
      EXPECT_EQ(glyphs.size(), 2 * n);
      size_t plus = 0;
      panel->ForAllChildrenFunc([&](int, IControl* c) {
        if (std::string(c->GetTooltip()) != "add a control")
          return;
        ++plus;
        EXPECT_TRUE(within(columnUnder(c->GetRECT()), c->GetRECT())) << "+ at " << c->GetRECT().L;
        glyphs.emplace_back("+ at " + std::to_string(c->GetRECT().L), c->GetRECT());
      });
      EXPECT_EQ(plus, n);
      const IControl* addColumn = WithTooltip("add a column");
      ASSERT_NE(addColumn, nullptr);
      glyphs.emplace_back("add column", addColumn->GetRECT());
      EXPECT_EQ(panel->widthModRects().size(), n - n / 2);
      for (const IRECT& r : panel->widthModRects())
      {
        EXPECT_TRUE(within(columnUnder(r), r)) << "width button at " << r.L;
        glyphs.emplace_back("width button at " + std::to_string(r.L), r);
      }
      // All pairs of glyphs are checked. With n=12 that is 24 remove boxes, 12 "+" buttons, the
      // add-column button and 6 width buttons, 43 in all.
      for (size_t a = 0; a < glyphs.size(); ++a)
      {
        for (size_t b = a + 1; b < glyphs.size(); ++b)
          EXPECT_FALSE(overlap(glyphs[a].second, glyphs[b].second)) << glyphs[a].first << " and " << glyphs[b].first;
      }
      RemovePanel();
    }
  }
}

// A cell's remove box is 20 x 18 pixels in its top-right corner where the cell holds that, and only a
// narrower or lower cell gets a smaller one, as wide or as high as the cell.
TEST_F(PanelTest, RemoveBoxIsTwentyByEighteenWhereTheCellHoldsIt)
{
  struct Case
  {
    const char* name;
    Slots slots;
    // A 0 here means that dimension of the box equals the cell's.
    float width;  // 0: the cell's
    float height; // 0: the cell's
  };
  // Eight columns as wide as they come beside the one examined, the last.
  const auto besideEight = [](Slot last) {
    Slots slots(8, Slot{29});
    slots.push_back(std::move(last));
    return slots;
  };
  const Case cases[] = {
    {"a full column", {{29}, {13, 14}}, 20.f, 18.f},
    {"a quarter column of nine", besideEight({29, -8}), 20.f, 18.f},
    {"an eighth column of nine", besideEight({29, -9}), 0.f, 18.f},
    {"a cell 14 pixels high", {{99, -3, -2, -1}}, 20.f, 0.f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Make(c.slots, true);
    // The examined cell is the first cell of the last column, and its overlay is found below by an
    // equal rectangle.
    const IRECT cell = panel->cellRects().back().front().second;
    UserTabPanel::CellOverlay* overlay = nullptr;
    for (UserTabPanel::CellOverlay* o : Overlays())
    {
      if (o->GetRECT() == cell)
        overlay = o;
    }
    ASSERT_NE(overlay, nullptr);
    // These checks keep a 0 in the case data honest: it passes only while the cell really is under
    // 20 wide or 18 high.
    EXPECT_TRUE(c.width > 0.f || cell.W() < 20.f) << cell.W();
    EXPECT_TRUE(c.height > 0.f || cell.H() < 18.f) << cell.H();
    const float w = c.width > 0.f ? c.width : cell.W();
    const float h = c.height > 0.f ? c.height : cell.H();
    ASSERT_LE(w, cell.W());
    ASSERT_LE(h, cell.H());
    // The box is anchored at the top-right corner. A full-size box in a cell with R=300 and T=20
    // is (280, 20, 300, 38).
    EXPECT_EQ(overlay->removeBox(), IRECT(cell.R - w, cell.T, cell.R, cell.T + h))
      << cell.W() << " x " << cell.H() << " cell, box " << overlay->removeBox().W() << " x "
      << overlay->removeBox().H();
    EXPECT_TRUE(overlay->inRemoveBox(cell.R - w, cell.T));
    EXPECT_TRUE(overlay->inRemoveBox(cell.R - 0.01f, cell.T + h - 0.01f));
    EXPECT_FALSE(overlay->inRemoveBox(cell.R - w - 0.01f, cell.T + 1.f));
    EXPECT_FALSE(overlay->inRemoveBox(cell.R - 1.f, cell.T + h));
    RemovePanel();
  }
}

// Removing a column's only entry drops the column and undo restores it. The history ends at one
// step, from the first clearSlots, because the remove step was undone.
TEST_F(PanelTest, EditsThatChangeNothingLeaveNoStep)
{
  Make({{29}, {11}}, true);
  panel->resetColumnWidth(0); // no modifier
  panel->resetColumnWidth(7); // no column
  EXPECT_TRUE(panel->history().empty());
  panel->removeEntry(0, 0);
  EXPECT_EQ(panel->slots(), (Slots{{11}}));
  panel->undo();
  EXPECT_EQ(panel->slots(), (Slots{{29}, {11}}));
  panel->clearSlots();
  panel->clearSlots(); // nothing left to clear
  EXPECT_EQ(panel->history().size(), 1u);
}

// The first column is filled to kMaxSlotEntries and the layout to kMaxSlots columns. Adding a
// column or an entry is then refused with no step, and a layout built with three extra columns is
// cut to kMaxSlots.
TEST_F(PanelTest, LayoutsStayWithinWhatAStateHolds)
{
  Slots wide(UserTabLayout::kMaxSlots, Slot{99});
  wide[0] = Slot(UserTabLayout::kMaxSlotEntries, -1);
  wide[0][0] = 99;
  Make(wide, true);
  panel->addSlot(29);
  panel->addToSlot(0, 12);
  EXPECT_EQ(panel->slots(), wide);
  EXPECT_TRUE(panel->history().empty());
  Make(Slots(UserTabLayout::kMaxSlots + 3, Slot{29}), true);
  EXPECT_EQ(panel->slots().size(), UserTabLayout::kMaxSlots);
}

// The item at a path of texts ("main filter>detune").
IPopupMenu::Item* Find(IPopupMenu& menu, const std::string& path)
{
  // The path splits at its first '>', and the first item whose text equals the head decides. If
  // that item has no submenu while the path goes on, the result is nullptr without looking at
  // later items. With no '>', substr takes the whole path.
  const size_t slash = path.find('>');
  const std::string head = path.substr(0, slash);
  for (int i = 0; i < menu.NItems(); ++i)
  {
    IPopupMenu::Item* item = menu.GetItem(i);
    if (head != item->GetText())
      continue;
    if (slash == std::string::npos)
      return item;
    return item->GetSubmenu() ? Find(*item->GetSubmenu(), path.substr(slash + 1)) : nullptr;
  }
  return nullptr;
}

TEST_F(PanelTest, PickerOffersWhatFits)
{
  struct Case
  {
    const char* name;
    Slots slots;
    int column;
    std::vector<std::pair<const char*, bool>> items; // path, enabled
  };
  // Every case opens the same top-level list; only the enabled state of items changes with the
  // layout and the column, and column -1 stands for a new column. In the two-column layout, "mix"
  // and "main filter>Main hz" swap between enabled and disabled depending on which column is
  // picked.
  const Case cases[] = {
    {"a column of 0.9",
     {{3, 9, 97}},
     0,
     {{"main filter>detune", false},
      {"tiny", true},
      {"pre-filters>A pt", false},
      {"spacers>horizontal  1/8", false},
      {"spacers>vertical  1/2", true}}},
    {"a column holding a control",
     {{29}, {11}},
     0,
     {{"mix", false},
      {"main filter>Main hz", true},
      {"main filter>user blend", true},
      {"spacers>horizontal  1/2", true},
      {"spacers>vertical  1", true}}},
    {"another column offers it", {{29}, {11}}, 1, {{"mix", true}, {"main filter>Main hz", false}}},
    {"a column with a modifier", {{-5, 29}}, 0, {{"spacers>vertical  3/4", false}, {"spacers>horizontal  1/4", true}}},
    {"spacers alone take no spacer", {{-2}}, 0, {{"spacers>horizontal  1/8", false}, {"tiny", true}}},
    {"a new column",
     {{3, 9, 97}},
     -1,
     {{"main filter>user blend", true},
      {"pre-filters>A pt", true},
      {"mix", true},
      {"spacers>horizontal  1/8", false},
      {"spacers>horizontal  1/2", false},
      {"spacers>vertical  1/8", true}}},
  };
  for (const Case& c : cases)
  {
    Make(c.slots, true);
    // The fake platform records the top-level texts of every menu shown, and the newest is
    // checked.
    panel->showParamPicker(c.column, IRECT(200, 0, 220, 20));
    ASSERT_FALSE(s.platform.menusShown.empty());
    const auto& shown = s.platform.menusShown.back();
    EXPECT_EQ(shown.items, (std::vector<std::string>{"main filter", "pre-filters", "damping", "labels", "break",
                                                     "b char", "mix", "tiny", "fifteen", "", "spacers"}))
      << c.name;
    for (const auto& [path, enabled] : c.items)
    {
      IPopupMenu::Item* item = Find(panel->pickerMenu(), path);
      ASSERT_TRUE(item) << c.name << ": " << path;
      EXPECT_EQ(item->GetEnabled(), enabled) << c.name << ": " << path;
    }
    RemovePanel();
  }
}

TEST_F(PanelTest, PickedControlJoinsItsColumn)
{
  Make({{29}, {11}}, true);
  // "+" of column 1, then "main filter" / "detune".
  s.platform.popupAnswers.push_back(Answer{0, true});
  IControl* plus = nullptr;
  panel->ForAllChildrenFunc([&](int, IControl* c) {
    // Column 1's "+" is the one whose horizontal centre equals that column's centre.
    if (std::string(c->GetTooltip()) == "add a control" && c->GetRECT().MW() == panel->columnRects()[1].MW())
      plus = c;
  });
  ASSERT_TRUE(plus);
  s.Input().Click(plus->GetRECT().MW(), plus->GetRECT().MH());
  // pickerColumn remembers the column the picker opened for, so completing the popup adds 12 to
  // column 1 rather than column 0.
  ASSERT_EQ(panel->pickerColumn(), 1);
  Find(panel->pickerMenu(), "main filter")->GetSubmenu()->SetChosenItemIdx(3);
  ASSERT_TRUE(s.G().CompletePendingPopup());
  EXPECT_EQ(panel->slots(), (Slots{{29}, {11, 12}}));
  EXPECT_EQ(panel->history().size(), 1u);

  // A width modifier goes to the front; the add-column button makes a column.
  s.platform.popupAnswers.push_back(Answer{10, true});
  panel->showParamPicker(0, IRECT());
  Find(panel->pickerMenu(), "spacers")
    ->GetSubmenu()
    ->SetChosenItemIdx(5); // "vertical  3/4", after 3 spacers and a separator
  s.G().CompletePendingPopup();
  EXPECT_EQ(panel->slots(), (Slots{{-5, 29}, {11, 12}}));
  const IRECT add = WithTooltip("add a column")->GetRECT();
  // The add-column button takes top-level item 7, and its pick becomes a new third column {99}.
  // The history then holds three steps: a control, a modifier and a column.
  s.platform.popupAnswers.push_back(Answer{7, false});
  s.Input().Click(add.MW(), add.MH());
  EXPECT_EQ(panel->slots(), (Slots{{-5, 29}, {11, 12}, {99}}));
  EXPECT_EQ(panel->history().size(), 3u);
}

TEST_F(PanelTest, DismissedPickerChangesNothing)
{
  Make({{29}, {11}}, true);
  const size_t reports = changes.size();
  // With nothing queued, the first picker is dismissed. The second answers with a group and no
  // submenu pick.
  panel->showParamPicker(1, IRECT()); // the fake dismisses an unanswered menu
  s.platform.popupAnswers.push_back(Answer{0, true});
  panel->showParamPicker(0, IRECT()); // a group chosen with nothing in it
  s.G().CompletePendingPopup();
  EXPECT_EQ(panel->slots(), (Slots{{29}, {11}}));
  EXPECT_TRUE(panel->history().empty());
  EXPECT_EQ(changes.size(), reports);
  // Both original controls are still placed, so nothing was rebuilt away.
  EXPECT_EQ(Placed().size(), 2u);
}

} // namespace
} // namespace zarvo::ui::test
