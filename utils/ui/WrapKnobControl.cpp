#include "utils/ui/WrapKnobControl.h"

#include <algorithm>
#include <cmath>

#include "IGfx/IGfx.h"
#include "IPlugin/IPluginParameter.h"
#include "utils/ui/WrapKnobFit.h"

namespace zarvo::ui {

using namespace plugkit::gfx;
using plugkit::IParam;

namespace {

IVStyle WithoutTexts(IVStyle style)
{
  style.showLabel = false;
  style.showValue = false;
  return style;
}

size_t LongestOf(const std::vector<std::string>& names)
{
  size_t n = 0;
  for (const std::string& name : names)
    n = std::max(n, name.size());
  return n;
}

// Room for the names around a dial that fills bounds.
IRECT Widened(const IRECT& bounds, const IVStyle& style, const std::vector<std::string>& names)
{
  const float s = style.labelText.mSize;
  const float side = kNameCharWidth * s * static_cast<float>(LongestOf(names)) + 0.45f * s;
  const float top = 1.45f * s;
  return IRECT(bounds.L - side, bounds.T - top, bounds.R + side, bounds.B + top);
}

} // namespace

WrapKnobControl::WrapKnobControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                 std::vector<std::string> positionNames, float tickHalfWidth, float firstAngle,
                                 float lastAngle)
  : IVKnobControl(Widened(bounds, style, positionNames), paramIdx, label, WithoutTexts(style), false, false, firstAngle,
                  lastAngle, firstAngle, EDirection::Vertical, 4., 2.)
  , mKnobW(bounds.W())
  , mKnobH(bounds.H())
  , mKnobRect(bounds)
  , mPositionNames(std::move(positionNames))
  , mTickHalfWidth(tickHalfWidth)
  , mFirstAngle(firstAngle)
  , mLastAngle(lastAngle)
  , mNameText(style.labelText)
{
  placeWidget();
  computeAnchors();
}

WrapKnobControl::Factory WrapKnobControl::fitted(Factory factory)
{
  return [factory = std::move(factory)](const IRECT& cell) -> IControl* {
    IControl* control = factory ? factory(cell) : nullptr;
    if (auto* knob = dynamic_cast<WrapKnobControl*>(control))
      knob->fitToKnobRect();
    return control;
  };
}

int WrapKnobControl::divisions() const
{
  const int n = static_cast<int>(mPositionNames.size());
  return mWrap ? n : std::max(n, 2) - 1;
}

void WrapKnobControl::fitToKnobRect()
{
  mFitted = true;
  SetTargetAndDrawRECTs(mKnobRect);
  computeAnchors();
  if (GetUI())
    OnResize();
}

void WrapKnobControl::fitIntoRect()
{
  WrapKnobFitInput in;
  in.cell = mRECT;
  in.textSize = nameTextSize();
  in.caption = mSideLabel;
  in.names = mPositionNames;
  for (size_t i = 0; i < mPositionNames.size(); ++i)
    in.angles.push_back(nameAngle(i));
  in.trackSize = mTrackSize;
  in.tickThickness = mTickThickness;
  mFit = fitWrapKnob(in);
  mWidgetBounds = mFit.dial;
  mKnobW = mFit.dial.W();
  mKnobH = mFit.dial.H();
}

void WrapKnobControl::settingChanged()
{
  if (mFitted && GetUI())
    OnResize();
  else
    computeAnchors();
  SetDirty(false);
}

float WrapKnobControl::nameAngle(size_t i) const
{
  return mAngle1 + (mAngle2 - mAngle1) * static_cast<float>(i) / static_cast<float>(divisions());
}

void WrapKnobControl::setRotation(float degrees)
{
  mAngle1 = mFirstAngle + degrees;
  mAngle2 = mLastAngle + degrees;
  mAnchorAngle = mFirstAngle + degrees;
  settingChanged();
}

void WrapKnobControl::setWrap(bool wrap)
{
  mWrap = wrap;
  settingChanged();
}

void WrapKnobControl::setSideLabel(const std::string& label, int below)
{
  mSideLabel = label;
  mSideLabelBelow = below;
  settingChanged();
}

void WrapKnobControl::placeWidget()
{
  const float w = std::max(1.f, mKnobW);
  const float h = mKnobH > 0.f ? mKnobH : w;
  mWidgetBounds = mRECT.GetCentredInside(w, h);
}

void WrapKnobControl::OnResize()
{
  placeWidget();
  computeAnchors();
  // Only the dial takes the mouse, not the names around it.
  SetTargetRECT(mWidgetBounds);
  ClearMouseIsOver();
  SetDirty(false);
}

IRECT WrapKnobControl::captionRect() const
{
  if (mFitted)
    return mFit.captionRow;
  if (mSideLabel.empty())
    return IRECT();
  const IRECT area = mFitted ? mRECT : mWidgetBounds;
  const float cy = mWidgetBounds.MH();
  const float r = GetRadius();
  return mSideLabelBelow == 0 ? IRECT(mRECT.L, area.T, mRECT.R, cy - r) : IRECT(mRECT.L, cy + r, mRECT.R, area.B);
}

IRECT WrapKnobControl::captionTextBox() const
{
  const IRECT rect = captionRect();
  if (rect.Empty())
    return rect;
  const float s = captionSize();
  return rect.GetCentredInside(nameTextWidth(mSideLabel, s), s);
}

void WrapKnobControl::setKeepClear(std::vector<IRECT> rects)
{
  mKeepClear = std::move(rects);
  computeAnchors();
  SetDirty(false);
}

void WrapKnobControl::computeAnchors()
{
  if (mFitted)
    fitIntoRect();
  mAnchors.clear();
  mNameBoxes.clear();
  if (mPositionNames.empty())
    return;
  const float cx = mWidgetBounds.MW();
  const float cy = mWidgetBounds.MH();
  const float s = namesShown() ? drawnNameSize() : nameTextSize();
  const float R = GetRadius() + (mFitted ? kFittedNameDistance : 0.35f) * s;
  for (size_t i = 0; i < mPositionNames.size(); ++i)
  {
    const NamePlace place = placeName(cx, cy, R, nameAngle(i), nameTextWidth(mPositionNames[i], s), s);
    mAnchors.push_back({place.x, place.y, place.hAlign, place.vAlign});
    mNameBoxes.push_back(mPositionNames[i].empty() || !namesShown() ? IRECT() : place.box);
  }
  moveCrowdedNames();
}

bool WrapKnobControl::crowded(size_t index, const IRECT& box) const
{
  if (box.Intersects(captionTextBox()))
    return true;
  for (size_t j = 0; j < mNameBoxes.size(); ++j)
  {
    if (j != index && box.Intersects(mNameBoxes[j]))
      return true;
  }
  // Names inside a fitted knob's cell cannot reach a neighbour.
  return !mFitted &&
         std::any_of(mKeepClear.begin(), mKeepClear.end(), [&box](const IRECT& r) { return box.Intersects(r); });
}

void WrapKnobControl::moveCrowdedNames()
{
  // A name that runs into the caption or into what a neighbour draws moves: first to the caption's
  // line, beside the caption, then to the line under the cell, beside the names already there; each
  // on the name's side of the dial. It stays where it was when neither place is free.
  // A fitted knob's names were placed clear of everything in its cell.
  if (mFitted)
    return;
  const float s = nameTextSize();
  const float gap = kNameGap * s;
  const float cx = mWidgetBounds.MW();
  const IRECT caption = captionTextBox();
  for (size_t i = 0; i < mPositionNames.size(); ++i)
  {
    if (mPositionNames[i].empty() || !crowded(i, mNameBoxes[i]))
      continue;
    const bool left = std::sin(nameAngle(i) * kNameDegToRad) <= 0.f;
    const float w = nameTextWidth(mPositionNames[i], s);
    // Beside the span from l to r on the line from t to b, widened by the other names on that line.
    const auto beside = [&](float l, float r, float t, float b) {
      for (size_t j = 0; j < mNameBoxes.size(); ++j)
      {
        if (j != i && !mNameBoxes[j].Empty() && mNameBoxes[j].T < b && mNameBoxes[j].B > t)
        {
          l = std::min(l, mNameBoxes[j].L);
          r = std::max(r, mNameBoxes[j].R);
        }
      }
      return left ? IRECT(l - gap - w, t, l - gap, b) : IRECT(r + gap, t, r + gap + w, b);
    };
    std::vector<IRECT> places;
    if (!caption.Empty())
      places.push_back(beside(caption.L, caption.R, caption.MH() - s / 2.f, caption.MH() + s / 2.f));
    if (!mFitted)
      places.push_back(beside(cx, cx, mKnobRect.B, mKnobRect.B + s));
    for (const IRECT& place : places)
    {
      if (crowded(i, place) || !mRECT.Contains(place))
        continue;
      Anchor& anchor = mAnchors[i];
      anchor.x = left ? place.R : place.L;
      anchor.y = place.MH();
      anchor.hAlign = left ? 2 : 0;
      anchor.vAlign = 1;
      mNameBoxes[i] = place;
      break;
    }
  }
}

void WrapKnobControl::DrawIndicatorTrack(IGfx&, float, float, float, float) {}

void WrapKnobControl::DrawWidget(IGfx& g)
{
  IVKnobControl::DrawWidget(g);
  drawTicks(g);
  for (size_t i = 0; i < mAnchors.size() && i < mPositionNames.size() && namesShown(); ++i)
  {
    if (mPositionNames[i].empty())
      continue;
    const Anchor& a = mAnchors[i];
    IText text = mNameText;
    text.mSize = drawnNameSize();
    text.mAlign = static_cast<EAlign>(a.hAlign);
    text.mVAlign = static_cast<EVAlign>(a.vAlign);
    g.DrawText(text, mPositionNames[i].c_str(), a.x, a.y, &GetBlend());
  }
  drawSideLabel(g);
  drawPositionText(g);
}

std::string WrapKnobControl::positionText() const
{
  if (mPositionNames.empty())
    return {};
  const int n = static_cast<int>(mPositionNames.size());
  const double step = 1. / static_cast<double>(divisions());
  const double value = GetValue();
  const long nearest = std::lround(value / step);
  const std::string& name = mPositionNames[static_cast<size_t>(((nearest % n) + n) % n)];
  // Between positions, or on an unnamed one, the parameter says where the knob is.
  const bool onPosition = std::abs(value - static_cast<double>(nearest) * step) < 1e-6;
  if ((!onPosition || name.empty()) && GetParam())
  {
    TextString display;
    GetParam()->GetDisplay(value, true, display);
    return display.Get();
  }
  return name;
}

void WrapKnobControl::drawPositionText(IGfx& g) const
{
  if (!mFitted || mFit.valueSize <= 0.f)
    return;
  IText text = mNameText;
  text.mSize = mFit.valueSize;
  text.mAlign = EAlign::Center;
  text.mVAlign = EVAlign::Middle;
  g.DrawText(text, positionText().c_str(), mFit.valueRow, &GetBlend());
}

const char* WrapKnobControl::hoveredTooltip() const
{
  // Only where neither the names nor the value row show the position.
  if (!mFitted || namesShown() || mFit.valueSize > 0.f || mPositionNames.empty())
    return "";
  mTooltip = mSideLabel.empty() ? positionText() : mSideLabel + ": " + positionText();
  return mTooltip.c_str();
}

void WrapKnobControl::drawTicks(IGfx& g) const
{
  if (mPositionNames.empty())
    return;
  const float cx = mWidgetBounds.MW();
  const float cy = mWidgetBounds.MH();
  const float r = GetRadius();
  const float d = static_cast<float>(divisions());
  for (size_t i = 0; i < mPositionNames.size(); ++i)
  {
    const float a = mAngle1 + (mAngle2 - mAngle1) * static_cast<float>(i) / d;
    g.DrawArc(GetColor(EVColor::FR), cx, cy, r, a - mTickHalfWidth, a + mTickHalfWidth, &GetBlend(), mTickThickness);
  }
}

void WrapKnobControl::drawSideLabel(IGfx& g) const
{
  if (mSideLabel.empty())
    return;
  const float size = captionSize();
  if (size <= 0.f)
    return;
  IText text = mNameText;
  text.mSize = size;
  text.mAlign = EAlign::Center;
  text.mVAlign = EVAlign::Middle;
  g.DrawText(text, mSideLabel.c_str(), captionRect(), &GetBlend());
}

void WrapKnobControl::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  double gearing = 4.;
  if (IsFineControl(mod, false))
    gearing *= mFineGearingFactor;
  const IRECT r = GetKnobDragBounds();
  double raw = mMouseDragValue;
  if (mDirection == EDirection::Vertical)
    raw += static_cast<double>(dY) / static_cast<double>(r.T - r.B) / gearing;
  else
    raw += static_cast<double>(dX) / static_cast<double>(r.R - r.L) / gearing;
  raw = mWrap ? raw - std::floor(raw) : std::clamp(raw, 0., 1.);
  mMouseDragValue = raw;

  double v = raw;
  if (!mPositionNames.empty())
  {
    const double d = static_cast<double>(divisions());
    const double step = 1. / d;
    const double span = static_cast<double>(mLastAngle - mFirstAngle);
    const double z = span != 0. ? std::clamp(static_cast<double>(mTickHalfWidth) * d / span, 0., 0.49) : 0.;
    const double p = raw / step;
    const double k = std::floor(p);
    const double t = p - k;
    double result;
    if (t <= z)
      result = k;
    else if (t >= 1. - z)
      result = k + 1.;
    else
      result = k + (t - z) / (1. - 2. * z);
    v = std::clamp(step * result, 0., 1.);
  }
  SetValue(v);
  SetDirty(true);
}

void WrapKnobControl::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  if (mPositionNames.empty())
  {
    IVKnobControl::OnMouseWheel(x, y, mod, d);
    return;
  }
  const int n = static_cast<int>(mPositionNames.size());
  const double step = 1. / static_cast<double>(divisions());
  int index = static_cast<int>(std::lround(GetValue() / step)) + (d > 0.f ? 1 : -1);
  index = mWrap ? ((index % n) + n) % n : std::clamp(index, 0, n - 1);
  SetValue(step * static_cast<double>(index));
  SetDirty(true);
}

} // namespace zarvo::ui
