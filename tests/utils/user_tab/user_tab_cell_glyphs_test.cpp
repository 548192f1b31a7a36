// What the panel tells the control in each cell about its glyphs over the cell, so that the control's
// texts keep clear of them: the edit pencil where it lies over a cell, every cell's remove box in edit
// mode and the move glyph while a cell is hovered.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/utils/user_tab/user_tab_fixture.h"
#include "utils/ui/CellText.h"

namespace zarvo::ui::test {
namespace {

using plugkit::gfx::IRECT;

// A control that keeps its texts clear of what it is told.
class KeepOutProbe : public plugkit::gfx::IControl, public CellTextKeepOuts
{
public:
  explicit KeepOutProbe(const IRECT& bounds)
    : IControl(bounds)
  {}
  void Draw(plugkit::gfx::IGfx&) override {}

protected:
  void textKeepOutsChanged() override {}
};

class CellGlyphsTest : public PanelTest
{
protected:
  CellGlyphsTest() { s.G().EnableMouseOver(true); }

  // The product's panel settings over a catalogue of probes: ids 1 and 2 a third of a column high,
  // 3 half of it.
  UserTabPanel* MakeProbes(Slots slots, bool unlocked)
  {
    RemovePanel();
    FakeRegistry r;
    const auto probe = [](const IRECT& rect) -> IControl* { return new KeepOutProbe(rect); };
    r.add(r.root, 1, 0.33f, "one", probe);
    r.add(r.root, 2, 0.33f, "two", probe);
    r.add(r.root, 3, 0.5f, "three", probe);
    panel = new UserTabPanel(kContent, std::move(r), std::move(slots), unlocked, plugkit::gfx::IVStyle(),
                             plugkit::gfx::IColor(255, 95, 55, 200), {}, "Vemlor", "1.3.0", "zarvo", nullptr, nullptr);
    UserTabPanel::Appearance look = panel->appearance();
    look.removeGlyph = GlyphLabel("X");
    look.moveGlyph = GlyphLabel("M");
    look.lockedGlyph = GlyphLabel("L");
    look.addColumnWidth = 50.f;
    look.toolbarButtonSize = 18.f;
    look.showClipboardButtons = false;
    look.topBand = 20.f;
    look.bottomBand = 18.f;
    look.lockTipLocked = "edit user layout";
    look.lockTipUnlocked = "exit edit mode";
    panel->setAppearance(look);
    s.G().AttachControl(panel, 1068, "TAB_USER");
    return panel;
  }

  KeepOutProbe* ProbeAt(const IRECT& cell) const
  {
    for (KeepOutProbe* probe : Children<KeepOutProbe>())
    {
      if (probe->GetRECT() == cell)
        return probe;
    }
    return nullptr;
  }

  UserTabPanel::CellOverlay* OverlayAt(const IRECT& cell) const
  {
    for (UserTabPanel::CellOverlay* overlay : Overlays())
    {
      if (overlay->GetRECT() == cell)
        return overlay;
    }
    return nullptr;
  }
};

// The layout of both tests: two columns as wide as they come, the last a quarter of theirs, under the
// edit pencil in normal mode.
const Slots kGlyphCells = {{1, 2}, {3}, {1, 2, -8}};

TEST_F(CellGlyphsTest, TheEditPencilIsKeptClearOfByTheCellsUnderItInNormalMode)
{
  MakeProbes(kGlyphCells, false);
  const IControl* lock = WithTooltip("edit user layout");
  ASSERT_NE(lock, nullptr);
  const IRECT pencil = lock->GetRECT();
  const std::vector<KeepOutProbe*> probes = Children<KeepOutProbe>();
  ASSERT_EQ(probes.size(), 5u);
  int under = 0;
  for (const KeepOutProbe* probe : probes)
  {
    const IRECT cell = probe->GetRECT();
    SCOPED_TRACE(std::to_string(cell.L) + ", " + std::to_string(cell.T));
    if (cell.Intersects(pencil) && pencil.Intersect(cell).W() > 0.f && pencil.Intersect(cell).H() > 0.f)
    {
      ++under;
      EXPECT_EQ(probe->textKeepOuts(), std::vector<IRECT>{pencil});
    }
    else
      EXPECT_TRUE(probe->textKeepOuts().empty());
  }
  // The quarter column's top cell.
  EXPECT_EQ(under, 1);
}

TEST_F(CellGlyphsTest, EachCellKeepsClearOfItsRemoveBoxAndWhileHoveredOfItsMoveGlyph)
{
  MakeProbes(kGlyphCells, true);
  ASSERT_EQ(Overlays().size(), 5u);
  for (const UserTabPanel::CellOverlay* overlay : Overlays())
  {
    const KeepOutProbe* probe = ProbeAt(overlay->GetRECT());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->textKeepOuts(), std::vector<IRECT>{overlay->removeBox()});
  }

  // The first column's top cell, wide and tall enough for the move glyph.
  const IRECT cell = panel->cellRects()[0][0].second;
  const UserTabPanel::CellOverlay* overlay = OverlayAt(cell);
  const KeepOutProbe* probe = ProbeAt(cell);
  ASSERT_NE(overlay, nullptr);
  ASSERT_NE(probe, nullptr);
  s.Input().Hover(cell.MW(), cell.MH());
  ASSERT_TRUE(overlay->moveGlyphShown());
  const IRECT glyph = overlay->moveGlyphBox();
  EXPECT_GT(glyph.W(), 0.f);
  EXPECT_TRUE(overlay->moveBox().GetPadded(0.01f).Contains(glyph));
  EXPECT_EQ(probe->textKeepOuts(), (std::vector<IRECT>{overlay->removeBox(), glyph}));
  // Over the remove box the move glyph goes away, and so does its keep-out.
  const IRECT remove = overlay->removeBox();
  s.Input().Hover(remove.MW(), remove.MH());
  EXPECT_EQ(probe->textKeepOuts(), std::vector<IRECT>{remove});
  s.Input().Hover(cell.MW(), cell.MH());
  EXPECT_EQ(probe->textKeepOuts().size(), 2u);
  // Another cell hovered: this one's move glyph goes.
  const IRECT other = panel->cellRects()[1][0].second;
  s.Input().Hover(other.MW(), other.MH());
  EXPECT_EQ(probe->textKeepOuts(), std::vector<IRECT>{remove});
  EXPECT_EQ(ProbeAt(other)->textKeepOuts().size(), 2u);
}

} // namespace
} // namespace zarvo::ui::test
