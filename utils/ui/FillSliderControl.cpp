/*
 * Draws and drives a slider shown as a filled bar with an optional label over its top half.
 * barText builds the bar's text from the parameter, the caption, the number and the unit. Draw
 * fits that text through mBarCache and then paints the bar. fillGap reads the fit Draw just stored
 * to cut a narrow fill out of the text's line. textsInFull reads the same fits for the hover help.
 * The mouse handlers offer two drag modes that share the press anchor and the fine-control state.
 */
#include "utils/ui/FillSliderControl.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "IGfx/IGfx.h"
#include "IPlugin/IPluginParameter.h"

namespace zarvo::ui {

using namespace plugkit::gfx;
using plugkit::IParam;

FillSliderControl::FillSliderControl(const IRECT& bounds, int paramIdx, const IColor& track, const IColor& fill,
                                     const IColor& hoverFill, const IText& valueText, const char* caption,
                                     double gearing, EDirection direction)
  : ISliderControlBase(bounds, paramIdx, direction, gearing, 0.f)
  , mTrackColor(track)
  , mFillColor(fill)
  , mHoverFillColor(hoverFill)
  , mValueText(valueText)
  , mCaption(caption ? caption : "")
{
  // The relative drag reads absolute pointer positions, so the cursor must stay where it is.
  mHideCursorOnDrag = false;
  mText = valueText;
}

void FillSliderControl::setShowDisplayText(bool show)
{
  mShowDisplayText = show;
  SetDirty(false);
}

void FillSliderControl::setShowNumber(bool show, int decimals)
{
  mShowNumber = show;
  mDecimals = std::max(0, decimals);
  SetDirty(false);
}

void FillSliderControl::setUnit(const std::string& unit)
{
  mUnit = unit;
  SetDirty(false);
}

void FillSliderControl::setCaption(const std::string& caption)
{
  mCaption = caption;
  SetDirty(false);
}

void FillSliderControl::setLabel(const std::string& label, const IText& labelText)
{
  mLabel = label;
  mLabelText = labelText;
  SetDirty(false);
}

void FillSliderControl::setFillOrigin(float origin)
{
  mFillOrigin = origin;
  SetDirty(false);
}

void FillSliderControl::setDragMode(int mode)
{
  mDragMode = mode;
  // Mode 1 moves by pointer deltas, so the cursor may hide; the relative mode reads absolute
  // positions, so the cursor must stay visible.
  mHideCursorOnDrag = mode == 1;
}

std::string FillSliderControl::barText() const
{
  const IParam* param = GetParam();
  // Without a parameter, only the caption can be shown.
  if (!param)
    return mCaption;
  if (mShowDisplayText)
  {
    TextString str;
    param->GetDisplay(GetValue(), true, str, true);
    return str.Get();
  }
  if (!mShowNumber)
    return mCaption;
  const double x = param->FromNormalized(GetValue());
  // With 0 decimals the number is rounded half away from zero, so 2.5 gives "3"; with 2 decimals,
  // 1.234 gives "1.23".
  const std::string number = mDecimals > 0 ? fmt::format("{:.{}f}", x, mDecimals) : std::to_string(std::llround(x));
  // A unit takes the caption's place: 440 with unit "Hz" gives "440 Hz", while caption "Gain" with
  // no unit gives "Gain 440".
  if (!mUnit.empty())
    return number + " " + mUnit;
  return mCaption.empty() ? number : mCaption + " " + number;
}

void FillSliderControl::Draw(IGfx& g)
{
  // Hovered or pressed, the track takes the normal fill colour and the fill takes the hover
  // colour.
  const bool active = mMouseDown || GetMouseIsOver();
  mWidget.trackColor = active ? mFillColor : mTrackColor;
  mWidget.fillColor = active ? mHoverFillColor : mFillColor;
  mWidget.text = mValueText;
  mWidget.text.mAlign = EAlign::Center;
  mWidget.text.mVAlign = EVAlign::Middle;
  mWidget.fillOrigin = std::clamp(mFillOrigin, 0.f, 1.f);
  mWidget.direction = mDirection;

  IRECT bar = mRECT;
  // textsInFull reports nothing until a fit exists.
  mDrawn = true;
  if (!mLabel.empty())
  {
    // A label takes the top half and the bar the bottom half: a control 40 pixels tall gives 20
    // pixels to each.
    const IRECT row(mRECT.L, mRECT.T, mRECT.R, mRECT.MH());
    mLabelCache.draw(g, mLabelText, mLabel, row, textKeepOuts(), &GetBlend());
    bar = IRECT(mRECT.L, mRECT.MH(), mRECT.R, mRECT.B);
  }
  // A caption alone has no shorter form; a value has those that still read as it.
  const std::string text = barText();
  const IParam* param = GetParam();
  // The plain value is passed only when the bar shows it, so valueTextForms rounds the same number
  // the text was written from.
  const std::optional<double> value = param && (mShowDisplayText || mShowNumber)
                                        ? std::optional<double>(param->FromNormalized(GetValue()))
                                        : std::nullopt;
  // The bar text must be fitted before fillGap runs, because fillGap reads this fit through
  // mBarCache.last().
  const CellText& fit = mBarCache.fit(g, mWidget.text, text, bar, textKeepOuts(), value);
  const IRECT gap = fillGap(g, bar);
  // The widget gets no text of its own; the fitted text is drawn afterwards so it lies over the
  // fill.
  mWidget.draw(g, bar, static_cast<float>(GetValue()), "", &GetBlend(), gap.Empty() ? nullptr : &gap);
  drawCellText(g, mWidget.text, fit, &GetBlend(), &bar);
}

IRECT FillSliderControl::fillGap(const IGfx& g, const IRECT& bar) const
{
  const CellText& fit = mBarCache.last();
  if (fit.text.empty())
    return IRECT();
  // lo to hi is the filled stretch from the origin to the value, in either order: origin 0.5 and
  // value 0.2 give 0.2 to 0.5.
  const float v = std::clamp(static_cast<float>(GetValue()), 0.f, 1.f);
  const float lo = std::min(v, mWidget.fillOrigin);
  const float hi = std::max(v, mWidget.fillOrigin);
  if (hi <= lo)
    return IRECT();
  // The text's line: as wide as the fitted text, as tall as its font's line, centred in its area.
  IText style = mWidget.text;
  // The text is measured at its fitted size only for its line height; the line's width comes from
  // fit.box.
  style.mSize = fit.size;
  IRECT measured = fit.area;
  g.MeasureText(style, fit.text.c_str(), measured);
  const IRECT& box = fit.box;
  const IRECT line(box.L, fit.area.MH() - measured.H() / 2.f, box.R, fit.area.MH() + measured.H() / 2.f);
  // A fill narrower than the text, both its edges within the text's extent, would run through it as a
  // line: it leaves the text's line out.
  if (mDirection == EDirection::Horizontal)
  {
    const float l = bar.L + lo * bar.W();
    const float r = bar.L + hi * bar.W();
    // There is a gap only when both fill edges lie strictly inside the text's extent. On a bar
    // from 0 to 100 with the text box at 30 to 70, a fill from 40 to 60 leaves a gap from 40 to 60
    // on the text's line; a fill from 20 leaves none.
    if (l <= box.L || r >= box.R)
      return IRECT();
    return IRECT(l, std::max(bar.T, line.T), r, std::min(bar.B, line.B));
  }
  // A vertical fill grows up from the bottom, so hi gives the top edge.
  const float t = bar.B - hi * bar.H();
  const float b = bar.B - lo * bar.H();
  if (t <= line.T || b >= line.B)
    return IRECT();
  return IRECT(std::max(bar.L, box.L), t, std::min(bar.R, box.R), b);
}

std::string FillSliderControl::textsInFull() const
{
  const std::string text = barText();
  // Before the first draw the caches hold no fit.
  if (!mDrawn)
    return {};
  // whole is false when a shorter form was drawn or the text was left out.
  const bool labelCut = !mLabel.empty() && !labelFit().whole;
  const bool barCut = !text.empty() && !barFit().whole;
  if (!labelCut && !barCut)
    return {};
  std::string name = mLabel;
  const IParam* param = GetParam();
  // The parameter's name stands in when there is no label.
  if (name.empty() && param)
    name = param->GetName();
  // The value as the parameter itself writes it, with its unit, rather than the bar's short number.
  std::string value = text;
  if (param && (mShowDisplayText || mShowNumber))
  {
    TextString str;
    param->GetDisplay(GetValue(), true, str, true);
    value = str.Get();
    if (const char* unit = param->GetLabel(); unit && unit[0])
      value += std::string(" ") + unit;
  }
  // A value equal to the name is shown only once.
  if (value.empty() || value == name)
    return name;
  return name.empty() ? value : name + ": " + value;
}

void FillSliderControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // In mode 1 the base class handles the press; otherwise mMouseDown is set here, and Draw reads
  // it for the active colours.
  if (mDragMode == 1)
  {
    ISliderControlBase::OnMouseDown(x, y, mod);
  }
  else
  {
    mMouseDown = true;
    IControl::OnMouseDown(x, y, mod);
  }
  mPressX = x;
  mPressY = y;
  mFine = IsFineControl(mod, false);
  // Both anchors start at the current value, so either mode moves from where the slider stood.
  mStartValue = GetValue();
  mMouseDragValue = mStartValue;
}

void FillSliderControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  const bool horizontal = mDirection == EDirection::Horizontal;
  // A track of zero length would divide by zero below.
  const double length = horizontal ? mTrackBounds.W() : mTrackBounds.H();
  if (length == 0.)
    return;
  const bool fine = IsFineControl(mod, false);
  if (fine != mFine)
  {
    // Re-anchored where fine control changed, so the value does not jump.
    mPressX = x;
    mPressY = y;
    mFine = fine;
    mStartValue = GetValue();
    mMouseDragValue = mStartValue;
  }
  // Fine control divides the motion by ten: with gearing 1 on a 200-pixel track, 20 pixels move
  // the value by 0.1, or by 0.01 when fine.
  const double gearing = mGearing * (fine ? 10. : 1.);
  double v;
  if (mDragMode == 1)
  {
    // Upward motion (negative dY) raises a vertical slider; the value is clamped at each step, so
    // reversing at an end responds at once.
    mMouseDragValue += static_cast<double>(horizontal ? dX : -dY) / length / gearing;
    mMouseDragValue = std::clamp(mMouseDragValue, 0., 1.);
    v = mMouseDragValue;
  }
  else
  {
    // Right and upward travel both count in either direction of the slider, with horizontal travel
    // at three quarters: 40 pixels right and 10 up on a 200-pixel track move the value by (30 +
    // 10) / 200 = 0.2.
    const double moved = static_cast<double>(x - mPressX) * 0.75 + static_cast<double>(mPressY - y);
    v = std::clamp(mStartValue + moved / length / gearing, 0., 1.);
  }
  SetValue(v);
  SetDirty(true);
}

void FillSliderControl::OnMouseDblClick(float, float, const IMouseMod&) { SetValueToDefault(); }

} // namespace zarvo::ui
