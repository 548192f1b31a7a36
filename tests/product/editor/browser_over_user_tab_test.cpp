// The preset browser over the user tab after the tab made its cells anew (edit mode in and out, a
// column added, a cell dropped): the browser is drawn over the cells and a click on any of its rows
// loads that row's preset, never pressing a cell's control under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "product/patch/prefs_access.h"
#include "tests/product/editor/vemlor_editor_fixture.h"
#include "tests/support/preset_browser_probe.h"
#include "utils/ui/PresetBrowserControl.h"
#include "utils/ui/PresetStripControl.h"
#include "utils/user_tab/user_tab_panel.h"

namespace vemlor::ui::test {
namespace {

using plugkit::gfx::IControl;
using plugkit::gfx::IRECT;
using zarvo::ui::PresetBrowserControl;
using zarvo::ui::PresetBrowserTestProbe;
using zarvo::ui::UserTabPanel;

// Leaving edit mode saves the layout as the default a new instance starts with: none is left behind
// for the tests after these.
struct DefaultLayoutRemoved
{
  DefaultLayoutRemoved() { std::filesystem::remove(zarvo::vemlorPrefsFilePath(zarvo::kDefaultLayoutFileName)); }
  ~DefaultLayoutRemoved() { std::filesystem::remove(zarvo::vemlorPrefsFilePath(zarvo::kDefaultLayoutFileName)); }
  DefaultLayoutRemoved(const DefaultLayoutRemoved&) = delete;
  DefaultLayoutRemoved& operator=(const DefaultLayoutRemoved&) = delete;
};

class BrowserOverUserTab
{
public:
  BrowserOverUserTab() { EXPECT_EQ(f.ui().currentTab, 2) << "a new instance opens on the user tab"; }

  UserTabPanel& panel() { return *dynamic_cast<UserTabPanel*>(f.tagged(kTagUserTab)); }
  PresetBrowserControl& browser() { return *dynamic_cast<PresetBrowserControl*>(f.tagged(kTagPresetBrowser)); }

  // The panel's child with this tooltip; null when there is none.
  IControl* child(const std::string& tooltip)
  {
    IControl* found = nullptr;
    panel().ForAllChildrenFunc([&](int, IControl* c) {
      if (tooltip == c->GetTooltip())
        found = c;
    });
    return found;
  }
  void click(const IRECT& r) { f.input().Click(r.MW(), r.MH()); }
  void settle()
  {
    f.idle();
    f.frame();
  }
  void pencil()
  {
    IControl* lock = child(panel().unlocked() ? "exit edit mode" : "edit user layout");
    ASSERT_NE(lock, nullptr);
    click(lock->GetRECT());
    settle();
  }
  void openBrowser()
  {
    auto* strip = dynamic_cast<zarvo::ui::PresetStripControl*>(f.tagged(kTagPresetStrip));
    ASSERT_NE(strip, nullptr);
    click(strip->nameZoneRect());
    ASSERT_TRUE(browser().opened());
  }

  // The preset rows wholly inside the list as it shows now, top to bottom, above the "more" hint.
  std::vector<PresetBrowserControl::Row> visiblePresetRows()
  {
    const PresetBrowserTestProbe probe(browser());
    const PresetBrowserControl::Geometry geo = browser().geometry();
    const float bottom =
      probe.contentHeight > geo.list.H() ? geo.list.B - browser().appearance().rowHeight : geo.list.B;
    std::vector<PresetBrowserControl::Row> out;
    for (const PresetBrowserControl::Row& row : probe.rows)
    {
      const float top = geo.list.T - probe.scrollY + row.y;
      if (!row.header && top >= geo.list.T && top + row.height <= bottom)
        out.push_back(row);
    }
    return out;
  }
  float rowTop(const PresetBrowserControl::Row& row)
  {
    const PresetBrowserTestProbe probe(browser());
    return browser().geometry().list.T - probe.scrollY + row.y;
  }

  // Every control the user tab holds, nested ones too.
  std::vector<IControl*> cells()
  {
    std::vector<IControl*> out;
    for (int i = 0; i < f.G().NControls(); ++i)
    {
      IControl* c = f.G().GetControl(i);
      for (const IControl* p = c->GetParent(); p; p = p->GetParent())
      {
        if (p == &panel())
        {
          out.push_back(c);
          break;
        }
      }
    }
    return out;
  }

  DefaultLayoutRemoved noDefaultLayout;
  VemlorEditorFixture f;
};

struct RebuildCase
{
  const char* name;
  // Done in edit mode, between the two presses of the pencil.
  std::function<void(BrowserOverUserTab&)> change;
};

const RebuildCase kRebuilds[] = {
  {"the pencil pressed twice", [](BrowserOverUserTab&) {}},
  {"a column added",
   [](BrowserOverUserTab& t) {
     const size_t before = t.panel().slots().size();
     IControl* add = t.child("add a column");
     ASSERT_NE(add, nullptr);
     t.f.platform.popupAnswers.push_back({0, true});
     t.click(add->GetRECT());
     // The first control the picker offers.
     plugkit::gfx::IPopupMenu* group = t.panel().pickerMenu().GetItem(0)->GetSubmenu();
     ASSERT_NE(group, nullptr);
     group->SetChosenItemIdx(0);
     ASSERT_TRUE(t.f.G().CompletePendingPopup());
     t.settle();
     ASSERT_EQ(t.panel().slots().size(), before + 1);
   }},
  {"a cell dropped on a new column",
   [](BrowserOverUserTab& t) {
     const auto before = t.panel().slots();
     const IRECT cell = t.panel().cellRects().at(0).at(0).second;
     const float stripX = t.panel().columnRects().back().R + 10.f;
     t.f.input().Press(cell.MW(), cell.MH());
     t.f.input().DragTo(stripX, cell.MH());
     t.f.input().Release(stripX, cell.MH());
     t.settle();
     ASSERT_NE(t.panel().slots(), before);
     ASSERT_EQ(t.panel().slots().size(), before.size() + 1);
   }},
};

TEST(BrowserOverUserTab, RowsAreDrawnOverCellsMadeAnew)
{
  for (const RebuildCase& c : kRebuilds)
  {
    SCOPED_TRACE(c.name);
    BrowserOverUserTab t;
    t.pencil();
    c.change(t);
    t.pencil();
    ASSERT_FALSE(t.panel().unlocked());

    // In drawing order every cell comes before the browser.
    const int browserIdx = t.f.G().GetControlIdx(&t.browser());
    for (IControl* cell : t.cells())
    {
      EXPECT_LT(t.f.G().GetControlIdx(cell), browserIdx);
    }

    // The texts the cells draw, and where they land in the frame the opening browser draws.
    std::set<std::string> cellTexts;
    t.f.recorder.Clear();
    for (IControl* cell : t.cells())
      if (!cell->IsHidden())
        cell->Draw(t.f.G());
    for (const auto& call : t.f.recorder.Only("DoDrawText"))
      cellTexts.insert(call.text);
    ASSERT_FALSE(cellTexts.empty());

    t.openBrowser();
    t.f.recorder.Clear();
    ASSERT_TRUE(t.f.frame());
    // The rows as that frame scrolled them.
    std::set<std::string> rowTexts;
    const PresetBrowserTestProbe probe(t.browser());
    for (const PresetBrowserControl::Row& row : t.visiblePresetRows())
      rowTexts.insert(probe.itemLabel(row.entry));
    ASSERT_FALSE(rowTexts.empty());
    const std::vector<plugkit::gfx::test::DrawCall> texts = t.f.recorder.Only("DoDrawText");
    const IRECT list = t.browser().geometry().list;
    int firstRow = -1;
    int lastCell = -1;
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
    {
      const std::string& text = texts[static_cast<size_t>(i)].text;
      if (firstRow < 0 && rowTexts.count(text) && list.Contains(texts[static_cast<size_t>(i)].rect))
        firstRow = i;
      if (cellTexts.count(text) && !rowTexts.count(text))
        lastCell = i;
    }
    ASSERT_GE(firstRow, 0) << t.f.recorder.Dump();
    EXPECT_LT(lastCell, firstRow) << "a cell drew over the browser's rows";
  }
}

TEST(BrowserOverUserTab, AClickOnEachVisibleRowLoadsItsPreset)
{
  for (const RebuildCase& c : kRebuilds)
  {
    SCOPED_TRACE(c.name);
    BrowserOverUserTab t;
    t.pencil();
    c.change(t);
    t.pencil();
    t.openBrowser();
    t.f.frame();
    const size_t slots = t.visiblePresetRows().size();
    ASSERT_GT(slots, 3u);
    t.browser().close();

    // Each place of the list in turn: the browser reopens where the last preset loaded left it.
    for (size_t k = 0; k < slots; ++k)
    {
      SCOPED_TRACE(k);
      // A preset that turned the morph field on locks the strip's browsing.
      t.f.setMorph(false);
      // Cells made anew again before every opening, as the pencil makes them.
      t.pencil();
      t.pencil();
      t.openBrowser();
      t.f.frame();
      const std::vector<PresetBrowserControl::Row> rows = t.visiblePresetRows();
      ASSERT_LT(k, rows.size());
      const PresetBrowserControl::Row& row = rows[k];
      const PresetBrowserTestProbe probe(t.browser());
      const int wanted = probe.entries[static_cast<size_t>(row.entry)].index;
      const IRECT list = t.browser().geometry().list;
      const float y = t.rowTop(row) + row.height / 2.f;

      t.f.input().Click(list.L + list.W() / 3.f, y);
      EXPECT_FALSE(t.browser().opened());
      EXPECT_EQ(probe.presetLibrary.currentIndex(), wanted);
      EXPECT_FALSE(probe.presetLibrary.isEdited()) << "a control under the row took the click";
      t.settle();
    }
  }
}

} // namespace
} // namespace vemlor::ui::test
