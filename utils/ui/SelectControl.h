// A segmented selector: one segment per option, in a row or in a grid of equal cells.
#pragma once

#include <vector>

#include "IGfx/Controls/IVTabSwitchControl.h"
#include "utils/ui/CellFitted.h"

namespace zarvo::ui {

// Main thread only.
class SelectControl : public CellFitted<plugkit::gfx::IVTabSwitchControl>
{
public:
  // Empty options take the parameter's display texts.
  SelectControl(const plugkit::gfx::IRECT& bounds, int paramIdx, std::vector<const char*> options = {},
                const char* label = "", const plugkit::gfx::IVStyle& style = plugkit::gfx::DEFAULT_STYLE);

  void DrawButton(plugkit::gfx::IGfx& g, const plugkit::gfx::IRECT& r, bool pressed, bool mouseOver,
                  ETabSegment segment, bool disabled) override;
  void DrawWidget(plugkit::gfx::IGfx& g) override;
  // Each option's text whole in its segment, smaller where it must be, or left out.
  void DrawButtonText(plugkit::gfx::IGfx& g, const plugkit::gfx::IRECT& r, bool pressed, bool mouseOver,
                      ETabSegment segment, bool disabled, const char* str) override;
  std::string textsInFull() const override;
  void OnResize() override;
  int GetButtonForPoint(float x, float y) const override;

  // Segment i sits in column i mod columns and row min(i / columns, rows - 1); takes effect at the next
  // layout. Both above 0 for a grid, otherwise one row.
  void setGrid(int columns, int rows);
  void setFrameThickness(float thickness) { mFrameThickness = thickness; }
  // The selected segment is not filled (only hovering fills).
  void setNoSelectionFill(bool noFill) { mNoSelectionFill = noFill; }

  bool hasGrid() const { return mGridColumns > 0 && mGridRows > 0; }
  // The segment's rectangle as laid out; empty outside the list.
  plugkit::gfx::IRECT segmentRect(int idx) const;

protected:
  // Laid out again: the grid keeps its options clear of the panel's glyphs.
  void textKeepOutsChanged() override { OnResize(); }

private:
  // The cache among fits of the option drawn in r.
  CellTextFitCache& optionFit(std::vector<CellTextFitCache>& fits, const plugkit::gfx::IRECT& r);
  // The one size a grid's option texts are drawn at: the largest at which each fits its segment; 0 when
  // one does not fit at a legible size.
  float gridTextSize(const plugkit::gfx::IGfx& g);
  // Option idx's text in its grid segment at size, clear of the glyphs over the grid; no text where
  // they leave it no room.
  CellText gridOptionFit(const plugkit::gfx::IGfx& g, int idx, float size);
  // Equal cells over w.
  void layOutGrid(const plugkit::gfx::IRECT& w);
  // The part of a segment that the panel's glyphs leave visible; empty when they cover it.
  plugkit::gfx::IRECT shownPart(const plugkit::gfx::IRECT& segment) const;
  // Whether the selected option's text fits its segment; true when there is none to show.
  bool selectedTextFits(const plugkit::gfx::IGfx& g);

  float mFrameThickness = 1.f;
  int mGridColumns = 0;
  int mGridRows = 0;
  bool mNoSelectionFill = false;
  std::vector<plugkit::gfx::IRECT> mGridCells;
  // Whether an option's text was left out at the last draw.
  bool mTextLeftOut = false;
  // The options' texts as last fitted, one per segment rectangle.
  std::vector<CellTextFitCache> mOptionFits;
  // A grid's options' texts at full size, each in its segment, for the size they share.
  std::vector<CellTextFitCache> mOptionSizes;
  // No option's text is drawn at this draw.
  bool mHideOptionTexts = false;
};

} // namespace zarvo::ui
