// A knob for a parameter with a few named positions: the names stand around the dial, the knob rests on
// each position and, with wrapping on, turns past the end back to the start.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "IGfx/Controls/IVKnobControl.h"
#include "utils/ui/CellText.h"
#include "utils/ui/ITooltipHost.h"
#include "utils/ui/WrapKnobFit.h"

namespace zarvo::ui {

// Main thread only.
class WrapKnobControl : public plugkit::gfx::IVKnobControl, public ITooltipHost, public CellTextKeepOuts
{
public:
  struct Anchor
  {
    float x = 0.f;
    float y = 0.f;
    int32_t hAlign = 1; // near 0, centre 1, far 2
    int32_t vAlign = 1; // top 0, middle 1, bottom 2
  };

  using Factory = std::function<plugkit::gfx::IControl*(const plugkit::gfx::IRECT&)>;

  // Angles in degrees, 0 at twelve o'clock, clockwise; value 0 sits at firstAngle. The dial fills
  // bounds; the control's rectangle is widened around it to hold the names.
  WrapKnobControl(const plugkit::gfx::IRECT& bounds, int paramIdx, const char* label,
                  const plugkit::gfx::IVStyle& style, std::vector<std::string> positionNames,
                  float tickHalfWidth = 10.f, float firstAngle = -180.f, float lastAngle = 180.f);

  // The factory's control, fitted into the cell it was made for when it is a named-position knob; any
  // other control is returned as it is.
  static Factory fitted(Factory factory);

  void DrawWidget(plugkit::gfx::IGfx& g) override;
  void DrawIndicatorTrack(plugkit::gfx::IGfx& g, float angle, float cx, float cy, float radius) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const plugkit::gfx::IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const plugkit::gfx::IMouseMod& mod, float d) override;
  void OnResize() override;

  // Places the names around the dial (on every resize and after a setting changes).
  void computeAnchors();
  // Makes the cell given at construction the control's whole rectangle and lays the dial, caption and
  // names out inside it (the names smaller, or left out, where a usable dial needs the room).
  void fitToKnobRect();

  // Turns the whole dial clockwise: added to the first, last and anchor angles.
  void setRotation(float degrees);
  void setWrap(bool wrap);
  // A caption above the dial (below when below is not 0).
  void setSideLabel(const std::string& label, int below = 0);
  void setTickThickness(float thickness) { mTickThickness = thickness; }
  // Rectangles no name may run into (the texts and dials of neighbouring controls). A name that would,
  // or that would run into the caption, moves beside the caption or under the cell.
  void setKeepClear(std::vector<plugkit::gfx::IRECT> rects);

  bool isFitted() const { return mFitted; }
  bool wrap() const { return mWrap; }
  int divisions() const;
  const std::vector<Anchor>& anchors() const { return mAnchors; }
  const std::vector<std::string>& positionNames() const { return mPositionNames; }
  float knobWidth() const { return mKnobW; }
  float knobHeight() const { return mKnobH; }
  const plugkit::gfx::IRECT& knobRect() const { return mKnobRect; }
  // The names' text boxes as last placed, in name order (empty rectangles for empty names).
  const std::vector<plugkit::gfx::IRECT>& nameBoxes() const { return mNameBoxes; }
  // Where the caption is drawn, centred; empty without a caption.
  plugkit::gfx::IRECT captionRect() const;
  // The caption's text within it.
  plugkit::gfx::IRECT captionTextBox() const;
  // A fitted knob's layout in its cell.
  const WrapKnobFit& fit() const { return mFit; }
  // Whether the names are drawn around the dial.
  bool namesShown() const { return !mFitted || mFit.nameSize > 0.f; }
  // The size the names are drawn at.
  float drawnNameSize() const { return mFitted ? mFit.nameSize : nameTextSize(); }
  // The name of the current position, or the parameter's text where that has none.
  std::string positionText() const;
  // What a fitted knob's value row shows: the position text as large as the row allows, else a shorter
  // form of it, else nothing.
  const RowText& valueRowText() const;
  // The current position, when a fitted knob shows it nowhere else in full.
  const char* hoveredTooltip() const override;
  plugkit::gfx::IRECT hoveredTooltipRect() const override { return mRECT; }
  // A fitted knob's caption and position, when either is not shown in full.
  std::string textsInFull() const override;
  float startAngle() const { return mAngle1; }
  float endAngle() const { return mAngle2; }

protected:
  void textKeepOutsChanged() override { settingChanged(); }

private:
  void drawTicks(plugkit::gfx::IGfx& g) const;
  void drawSideLabel(plugkit::gfx::IGfx& g) const;
  void drawPositionText(plugkit::gfx::IGfx& g) const;
  float nameTextSize() const { return mNameText.mSize; }
  float captionSize() const { return mFitted ? mFit.captionSize : nameTextSize(); }
  // A fitted knob's dial, caption and value row for its rectangle.
  void fitIntoRect();
  // Lays the knob out again after a setting changed and redraws it.
  void settingChanged();
  float nameAngle(size_t i) const;
  // The dial's rectangle: the knob size centred in the control.
  void placeWidget();
  // Whether a name's box there would run into the caption, another name or a text to keep clear.
  bool crowded(size_t index, const plugkit::gfx::IRECT& box) const;
  void moveCrowdedNames();

  float mKnobW = 0.f;
  float mKnobH = 0.f;
  plugkit::gfx::IRECT mKnobRect;
  std::vector<plugkit::gfx::IRECT> mNameBoxes;
  std::vector<plugkit::gfx::IRECT> mKeepClear;
  bool mFitted = false;
  WrapKnobFit mFit;
  mutable std::string mTooltip;
  // The value row's text as last worked out, and the value and row it was for.
  mutable RowText mRowText;
  mutable double mRowTextValue = -1.;
  mutable float mRowTextSize = -1.f;
  mutable float mRowTextWidth = -1.f;
  std::vector<std::string> mPositionNames;
  float mTickHalfWidth;
  float mFirstAngle;
  float mLastAngle;
  float mTickThickness = 4.f;
  bool mWrap = true;
  std::vector<Anchor> mAnchors;
  std::string mSideLabel;
  int32_t mSideLabelBelow = 0;
  plugkit::gfx::IText mNameText;
};

} // namespace zarvo::ui
