/*
 * The edit-mode overlay's geometry and input handling. removeBox sets the top-right hit area,
 * moveBox the area between equal bands, and moveGlyphBox the move glyph's drawn extent inside it.
 * A press is recorded on mouse down. Travel past the threshold starts a panel cell drag, and each
 * later drag event updates it. Mouse up ends that drag, or removes the entry when both press and
 * release fall in the remove box. Hover changes can flip whether the move glyph shows, and each
 * flip is passed to the cell's control so its texts keep clear of the glyphs.
 */
#include "utils/user_tab/user_tab_cell_overlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "IGfx/IGfx.h"
#include "utils/ui/CellText.h"
#include "utils/ui/GlyphLabel.h"
#include "utils/ui/GlyphPlate.h"
#include "utils/user_tab/user_tab_geometry.h"

namespace zarvo::ui {

using namespace plugkit::gfx;

UserTabPanel::CellOverlay::CellOverlay(const IRECT& bounds, UserTabPanel& panel, int column, int index,
                                       bool wholeColumn)
  : IControl(bounds)
  , mPanel(panel)
  , mColumn(column)
  , mIndex(index)
  , mWholeColumn(wholeColumn)
{
  // Whole-column overlays get no tooltip.
  if (!wholeColumn)
    SetTooltip(panel.cellTip.c_str());
}

IRECT UserTabPanel::CellOverlay::removeBox() const
{
  // Clamped to the cell: a 15 x 30 cell gets a 15 x 18 box, and a negative size becomes 0.
  const float w = std::clamp(mRECT.W(), 0.f, kRemoveBoxWidth);
  const float h = std::clamp(mRECT.H(), 0.f, kRemoveBoxHeight);
  return IRECT(mRECT.R - w, mRECT.T, mRECT.R, mRECT.T + h);
}

IRECT UserTabPanel::CellOverlay::moveBox() const
{
  // The band is the remove box's height (18 in a cell at least that tall), cut from top and bottom
  // so the area stays centred; whole-column overlays have no remove box, so no band.
  const float band = mWholeColumn ? 0.f : removeBox().B - mRECT.T;
  const IRECT area(mRECT.L, mRECT.T + band, mRECT.R, mRECT.B - band);
  return UserTabGeometry::inset(area);
}

IRECT UserTabPanel::CellOverlay::moveGlyphBox() const
{
  const IRECT move = moveBox();
  const GlyphLabel& glyph = mPanel.moveGlyph;
  if (!mGraphics || glyph.runs.empty() || move.W() <= 0.f || move.H() <= 0.f)
    return IRECT();
  const IText fitted = glyphLabelFitted(*mGraphics, glyph, move, mPanel.glyphStyle().valueText, mPanel.glyphScale);
  // The runs side by side, centred in the box, as the label is drawn.
  float width = mPanel.glyphScale * static_cast<float>(glyph.runs.size() - 1);
  IRECT lone;
  float height = 0.f;
  for (const GlyphRun& run : glyph.runs)
  {
    IText text = fitted;
    if (!run.font.empty())
      text.SetFont(run.font.c_str());
    text.mAlign = EAlign::Center;
    text.mVAlign = EVAlign::Middle;
    IRECT measured = move;
    // MeasureText returns the width and writes the text's extent into measured.
    width += mGraphics->MeasureText(text, run.text.c_str(), measured);
    height = std::max(height, measured.H());
    lone = measured;
  }
  // A lone run keeps its measured position, clipped to the box, rather than being re-centred.
  if (glyph.runs.size() == 1)
    return lone.Intersect(move);
  // Several runs: their total width and tallest height, each capped to the box, centred in it.
  return move.GetCentredInside(std::min(width, move.W()), std::min(height, move.H()));
}

bool UserTabPanel::CellOverlay::moveGlyphShown() const
{
  const IRECT move = moveBox();
  return mHovered && !mOverRemove && !mPanel.moveGlyph.runs.empty() && mRECT.W() > 40.f && mRECT.H() > 40.f &&
         move.W() > 0.f && move.H() > 0.f;
}

std::vector<IRECT> UserTabPanel::CellOverlay::glyphBoxes() const
{
  std::vector<IRECT> boxes;
  if (!mWholeColumn && removeBox().W() > 0.f && removeBox().H() > 0.f)
    boxes.push_back(removeBox());
  if (moveGlyphShown())
    boxes.push_back(moveGlyphBox());
  return boxes;
}

void UserTabPanel::CellOverlay::setCellControl(IControl* control)
{
  mCellControl = control;
  // Recorded so that hover handling calls glyphsChanged only when this state flips.
  mMoveShown = moveGlyphShown();
  glyphsChanged();
}

void UserTabPanel::CellOverlay::glyphsChanged()
{
  // Nothing to tell before a cell control is set.
  if (mCellControl)
    setTextKeepOuts(*mCellControl, mPanel.glyphsOverCell(mRECT, this));
}

bool UserTabPanel::CellOverlay::inRemoveBox(float x, float y) const
{
  const IRECT box = removeBox();
  // Half-open: a point on the right or bottom edge is outside.
  return !mWholeColumn && x >= box.L && x < box.R && y >= box.T && y < box.B;
}

void UserTabPanel::CellOverlay::OnMouseDown(float x, float y, const IMouseMod&)
{
  mDownX = x;
  mDownY = y;
  mDragging = false;
  // A press that starts in the remove box never turns into a drag.
  mPressedRemove = inRemoveBox(x, y);
}

void UserTabPanel::CellOverlay::OnMouseDrag(float x, float y, float, float, const IMouseMod& mod)
{
  if (mPressedRemove)
    return;
  if (!mDragging)
  {
    // Movement under kDragThreshold from the press point leaves the press a click.
    if (std::hypot(x - mDownX, y - mDownY) < kDragThreshold)
      return;
    mDragging = true;
    // The drag starts once per press, with this cell's rectangle.
    mPanel.beginCellDrag(mColumn, mIndex, mRECT, mWholeColumn);
  }
  mPanel.updateCellDrag(x, y, mod);
}

void UserTabPanel::CellOverlay::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  if (mGraphics)
    mGraphics->SetMouseCursor(ECursor::ARROW);
  // Either call may rebuild the panel, which removes this overlay: nothing of it is read afterwards.
  if (std::exchange(mDragging, false))
    mPanel.endCellDrag(x, y, mod);
  else if (std::exchange(mPressedRemove, false) && inRemoveBox(x, y))
    mPanel.removeEntry(mColumn, mIndex);
}

void UserTabPanel::CellOverlay::OnPressLost()
{
  IControl::OnPressLost();
  mPressedRemove = false;
  if (std::exchange(mDragging, false))
    mPanel.cancelCellDrag();
}

void UserTabPanel::CellOverlay::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IControl::OnMouseOver(x, y, mod);
  mHovered = true;
  mOverRemove = inRemoveBox(x, y);
  mPanel.setHovered(this, mRECT);
  const bool moveShown = moveGlyphShown();
  // std::exchange stores the new state and returns the old one, so the cell's control hears only
  // of changes.
  if (moveShown != std::exchange(mMoveShown, moveShown))
    glyphsChanged();
  if (mGraphics)
  {
    mGraphics->SetMouseCursor(mOverRemove ? ECursor::HAND : ECursor::SIZEALL);
    // Everything is redrawn, including the hover outline drawn by the panel's indicator layer.
    mGraphics->SetAllControlsDirty();
  }
}

void UserTabPanel::CellOverlay::OnMouseOut()
{
  IControl::OnMouseOut();
  mHovered = false;
  mOverRemove = false;
  mPanel.clearHovered(this);
  // True only when the move glyph was showing, so the control is told it is gone.
  if (std::exchange(mMoveShown, false))
    glyphsChanged();
  if (mGraphics)
  {
    mGraphics->SetMouseCursor(ECursor::ARROW);
    mGraphics->SetAllControlsDirty();
  }
}

void UserTabPanel::CellOverlay::OnDrop(const char* path) { mPanel.OnDrop(path); }

void UserTabPanel::CellOverlay::Draw(IGfx& g)
{
  const IColor accent = mPanel.accentColor();
  // The accent colour at alpha 80 of 255 as a thin outline.
  g.DrawRect(IColor(80, accent.R, accent.G, accent.B), mRECT, &mBlend, 1.f);
  const IColor highlight = mPanel.glyphHighlight();
  // Each glyph on a plate of its own: it lies over the cell's control, whatever its colours.
  if (moveGlyphShown())
  {
    const IRECT move = moveBox();
    IText text = mPanel.glyphStyle().valueText;
    text.mFGColor = highlight;
    text = glyphLabelFitted(g, mPanel.moveGlyph, move, text, mPanel.glyphScale);
    drawGlyphPlate(g, moveGlyphBox(), highlight, &mBlend);
    drawGlyphLabel(g, mPanel.moveGlyph, move, text, &mBlend, mPanel.glyphScale);
  }
  // A pixel inside the box, off the cell's outline.
  const IRECT remove = UserTabGeometry::inset(removeBox());
  if (!mWholeColumn && !mPanel.removeGlyph.runs.empty() && remove.W() > 0.f && remove.H() > 0.f)
  {
    IText text = mPanel.buttonStyle().valueText;
    text.mFGColor = mOverRemove ? highlight : accent;
    // The remove glyph is fitted and drawn at scale 0, unlike the move glyph.
    text = glyphLabelFitted(g, mPanel.removeGlyph, remove, text, 0.f);
    drawGlyphPlate(g, remove, text.mFGColor, &mBlend);
    drawGlyphLabel(g, mPanel.removeGlyph, remove, text, &mBlend, 0.f);
  }
}

} // namespace zarvo::ui
