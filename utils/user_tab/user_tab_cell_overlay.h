// The edit-mode cover of one user-tab cell (or of a column without cells): it forwards drags to the
// panel, removes its entry through the remove box in its top-right corner and shows the move glyph;
// the control in the cell learns where these glyphs are, so that its texts keep clear of them.
#pragma once

#include <vector>

#include "IGfx/IControl.h"
#include "utils/user_tab/user_tab_panel.h"

namespace zarvo::ui {

// Main thread only.
class UserTabPanel::CellOverlay : public plugkit::gfx::IControl
{
public:
  // The remove box in a cell that has room for it; a narrower or lower cell gets a smaller one.
  static constexpr float kRemoveBoxWidth = 20.f;
  static constexpr float kRemoveBoxHeight = 18.f;
  // Travel in pixels before a press becomes a drag.
  static constexpr float kDragThreshold = 6.f;

  // index is the entry's index in its slot; for a whole-column overlay the slot's width-modifier index.
  CellOverlay(const IRECT& bounds, UserTabPanel& panel, int column, int index, bool wholeColumn);

  void OnMouseDown(float x, float y, const plugkit::gfx::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const plugkit::gfx::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const plugkit::gfx::IMouseMod& mod) override;
  // A drag in progress ends without a drop, a press on the remove box without removing.
  void OnPressLost() override;
  void OnMouseOver(float x, float y, const plugkit::gfx::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnDrop(const char* path) override;
  void Draw(plugkit::gfx::IGfx& g) override;

  // Whole-column overlays have no remove box.
  bool inRemoveBox(float x, float y) const;
  // What a click on the remove glyph hits: the cell's top-right corner, kRemoveBoxWidth x
  // kRemoveBoxHeight where the cell holds that, else as much of it as the cell holds. The glyph is
  // drawn a pixel inside it.
  IRECT removeBox() const;
  // Where the move glyph may go: centred in the cell, clear of the remove box above and an equal band
  // below.
  IRECT moveBox() const;
  // The move glyph's extent as it is drawn in moveBox(); empty before the overlay is attached.
  IRECT moveGlyphBox() const;
  // Whether the move glyph is drawn now: while the cell, not its remove box, is hovered, in a cell
  // wider and taller than 40 pixels.
  bool moveGlyphShown() const;
  // The glyphs drawn over the cell now: the remove box and, while it shows, the move glyph's square.
  std::vector<IRECT> glyphBoxes() const;
  // The control in the cell: it is told the glyphs over it now and whenever they change.
  void setCellControl(plugkit::gfx::IControl* control);
  int column() const { return mColumn; }
  int index() const { return mIndex; }
  bool wholeColumn() const { return mWholeColumn; }
  bool hovered() const { return mHovered; }
  bool overRemove() const { return mOverRemove; }

private:
  // Tells the cell's control where the panel's glyphs are over it.
  void glyphsChanged();

  UserTabPanel& mPanel;
  plugkit::gfx::IControl* mCellControl = nullptr;
  bool mMoveShown = false;
  int mColumn;
  int mIndex;
  bool mHovered = false;
  bool mOverRemove = false;
  bool mDragging = false;
  bool mPressedRemove = false;
  bool mWholeColumn;
  float mDownX = 0.f;
  float mDownY = 0.f;
};

} // namespace zarvo::ui
