/*
 * Shows an integer parameter's value, and an optional label, in two parts of the control's
 * rectangle; dragging is left to the knob base, set to the vertical direction. split divides the
 * rectangle by the label's position and fraction. Draw fits each text through its own cache and
 * records whether either was cut, which textsInFull then reports. The keep-outs are passed to each
 * text draw, and any change to them marks the control dirty.
 */
#include "utils/ui/IntDragControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "IGfx/IGfx.h"
#include "IPlugin/IPluginParameter.h"

namespace zarvo::ui {

using namespace plugkit::gfx;
using plugkit::IParam;

namespace {

IVStyle WithoutTexts(IVStyle style)
{
  // The framework's own label and value texts are turned off, since Draw places both itself.
  style.showLabel = false;
  style.showValue = false;
  return style;
}

} // namespace

IntDragControl::IntDragControl(const IRECT& bounds, int paramIdx, const IVStyle& style, std::string_view label,
                               LabelPos labelPos, float labelFraction, double gearing)
  : IKnobControlBase(bounds, paramIdx, EDirection::Vertical, gearing)
  , IVectorBase(WithoutTexts(style), false, false)
  , mLabel(label)
  , mLabelPos(labelPos)
  , mLabelFraction(std::clamp(labelFraction, 0.f, 1.f))
{
  mFineGearingFactor = 20.;
  mHideCursorOnDrag = true;
  mText = style.valueText;
  AttachIControl(this, "");
}

std::string IntDragControl::valueText() const
{
  const IParam* param = GetParam();
  if (!param)
    return {};
  const double x = param->FromNormalized(GetValue());
  TextString str;
  // An empty display text falls through to the rounded number, so 2.6 shows as "3".
  param->GetDisplay(x, false, str, true);
  if (str.GetLength() > 0)
    return str.Get();
  char text[32];
  std::snprintf(text, sizeof(text), "%d", static_cast<int>(std::lround(x)));
  return text;
}

void IntDragControl::split(IRECT& labelRect, IRECT& valueRect) const
{
  const IRECT& r = mRECT;
  labelRect = IRECT();
  valueRect = r;
  // With no label position or no label text, the value takes the whole box.
  if (mLabelPos == LabelPos::None || mLabel.empty())
    return;
  const float f = mLabelFraction;
  switch (mLabelPos)
  {
  case LabelPos::Left:
    // E.g. a width of 100 at fraction 0.3 gives a 30-pixel label on the left and 70 pixels for the
    // value.
    labelRect = IRECT(r.L, r.T, r.L + f * r.W(), r.B);
    valueRect = IRECT(labelRect.R, r.T, r.R, r.B);
    break;
  case LabelPos::Right:
    labelRect = IRECT(r.R - f * r.W(), r.T, r.R, r.B);
    valueRect = IRECT(r.L, r.T, labelRect.L, r.B);
    break;
  case LabelPos::Above:
    labelRect = IRECT(r.L, r.T, r.R, r.T + f * r.H());
    valueRect = IRECT(r.L, labelRect.B, r.R, r.B);
    break;
  case LabelPos::Below:
    labelRect = IRECT(r.L, r.B - f * r.H(), r.R, r.B);
    valueRect = IRECT(r.L, r.T, r.R, labelRect.T);
    break;
  default: break;
  }
}

void IntDragControl::Draw(IGfx& g)
{
  g.FillRect(GetColor(GetMouseIsOver() ? EVColor::HL : EVColor::BG), mRECT, &GetBlend());
  if (!GetParam())
    return;
  IRECT labelRect, valueRect;
  split(labelRect, valueRect);
  IText valueStyle = mStyle.valueText;
  valueStyle.mFGColor = GetColor(GetMouseIsOver() ? EVColor::X1 : EVColor::FG);
  // Each text whole in its part, smaller or shorter where it must be, or left out.
  const double x = GetParam()->FromNormalized(GetValue());
  // The value's cut flag is set first and the label's is ORed into it, so a cut in either text
  // marks the control.
  mTextCut = !mValueCache.draw(g, valueStyle, valueText(), valueRect, textKeepOuts(), &GetBlend(), x).whole;
  // The label is drawn only when its part has area, so a zero fraction gives no label and no cut.
  if (labelRect.W() > 0.f && labelRect.H() > 0.f && !mLabel.empty())
    mTextCut = !mLabelCache.draw(g, mStyle.labelText, mLabel, labelRect, textKeepOuts(), &GetBlend()).whole || mTextCut;
}

std::string IntDragControl::textsInFull() const
{
  // Empty when both texts were drawn whole at the last draw.
  if (!mTextCut)
    return {};
  std::string name = mLabel;
  // With no label, the parameter's name stands in, giving text such as "Voices: 8".
  if (name.empty() && GetParam())
    name = GetParam()->GetName();
  return name.empty() ? valueText() : name + ": " + valueText();
}

} // namespace zarvo::ui
