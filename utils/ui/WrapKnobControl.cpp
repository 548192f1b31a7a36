#include "utils/ui/WrapKnobControl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "IGfx/IGfx.h"
#include "IPlugin/IPluginParameter.h"
#include "utils/ui/KeepClear.h"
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

// How far the nearest point of box lies from (x, y).
float distanceFrom(const IRECT& box, float x, float y)
{
  const float dx = std::max({box.L - x, 0.f, x - box.R});
  const float dy = std::max({box.T - y, 0.f, y - box.B});
  return std::hypot(dx, dy);
}

// Name radius beyond the dial's, per pixel of name size, for a knob not fitted into a cell.
constexpr float kNameDistance = 0.35f;
// A name moved nearer its dial keeps this far from the ticks' outer edge, in pixels.
constexpr float kMinTickGapPx = 1.f;
// How finely a crowded name is moved in toward its dial, in pixels.
constexpr float kSlideStepPx = 0.25f;
// Rounding leeway, so a name placed exactly the smallest gap away counts as clear.
constexpr float kGapLeeway = 1e-3f;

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
  in.keepOuts = textKeepOuts();
  mFit = fitWrapKnob(in);
  const float reach = tickOverhang(mTickThickness, mTrackSize);
  const auto dialClear = [&] {
    const IRECT& d = mFit.dial;
    return discClear(d.MW(), d.MH(), std::min(d.W(), d.H()) / 2.f + reach, in.keepOuts);
  };
  if (!dialClear())
  {
    // The whole knob moves into the part of its cell that the panel's glyphs leave free.
    const IRECT free = largestClearRect(mRECT, in.keepOuts);
    if (!free.Empty())
    {
      in.cell = free;
      mFit = fitWrapKnob(in);
    }
    if (!dialClear())
      mFit.dial = clearDialSquare(mFit.dial, reach, in.keepOuts);
  }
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
  const float cy = mWidgetBounds.MH();
  const float r = GetRadius();
  return mSideLabelBelow == 0 ? IRECT(mRECT.L, mWidgetBounds.T, mRECT.R, cy - r)
                              : IRECT(mRECT.L, cy + r, mRECT.R, mWidgetBounds.B);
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
  const float R = GetRadius() + (mFitted ? kFittedNameDistance : kNameDistance) * s;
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
  const auto near = [&box](const IRECT& other) {
    return !other.Empty() && !boxesApart(box, other, kMinNameGapPx - kGapLeeway);
  };
  if (near(captionTextBox()))
    return true;
  for (size_t j = 0; j < mNameBoxes.size(); ++j)
  {
    if (j != index && near(mNameBoxes[j]))
      return true;
  }
  // Names inside a fitted knob's cell cannot reach a neighbour.
  return !mFitted && std::any_of(mKeepClear.begin(), mKeepClear.end(), near);
}

void WrapKnobControl::moveCrowdedNames()
{
  // A name that comes too near the caption, another name or a neighbour moves: first in toward the
  // dial along its own direction, down to a small gap from the ticks; then to the caption's line,
  // beside the caption, then to the line under the cell, beside the names already there, each on the
  // name's side of the dial and a little closer to its neighbour where the usual gap leaves no room.
  // It stays where it was when no place is free.
  // A fitted knob's names were placed clear of everything in its cell.
  if (mFitted)
    return;
  const float s = nameTextSize();
  const float cx = mWidgetBounds.MW();
  const float cy = mWidgetBounds.MH();
  const float dial = GetRadius();
  const float closest = dial + mTickThickness / 2.f + kMinTickGapPx;
  const IRECT caption = captionTextBox();
  for (size_t i = 0; i < mPositionNames.size(); ++i)
  {
    if (mPositionNames[i].empty() || !crowded(i, mNameBoxes[i]))
      continue;
    const float angle = nameAngle(i);
    const bool left = std::sin(angle * kNameDegToRad) <= 0.f;
    const float w = nameTextWidth(mPositionNames[i], s);
    const auto fits = [&](const IRECT& box) { return !crowded(i, box) && mRECT.Contains(box); };

    bool moved = false;
    for (float radius = dial + kNameDistance * s - kSlideStepPx; radius > dial && !moved; radius -= kSlideStepPx)
    {
      const NamePlace place = placeName(cx, cy, radius, angle, w, s);
      if (distanceFrom(place.box, cx, cy) < closest)
        break;
      if (fits(place.box))
      {
        mAnchors[i] = {place.x, place.y, place.hAlign, place.vAlign};
        mNameBoxes[i] = place.box;
        moved = true;
      }
    }
    if (moved)
      continue;

    // Beside the span from l to r on the line from t to b, widened by the other names on that line.
    const auto beside = [&](float l, float r, float t, float b, float gap) {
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
    for (const float gap : {kNameGap * s, kMinNameGapPx})
    {
      if (!caption.Empty())
        places.push_back(beside(caption.L, caption.R, caption.MH() - s / 2.f, caption.MH() + s / 2.f, gap));
    }
    // A little below the cell, clear of what ends at its bottom.
    const float under = mKnobRect.B + kMinNameGapPx;
    for (const float gap : {kNameGap * s, kMinNameGapPx})
      places.push_back(beside(cx, cx, under, under + s, gap));
    for (const IRECT& place : places)
    {
      if (!fits(place))
        continue;
      mAnchors[i] = {left ? place.R : place.L, place.MH(), left ? 2 : 0, 1};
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

const RowText& WrapKnobControl::valueRowText() const
{
  static const RowText kNone;
  if (!mFitted || mFit.valueSize <= 0.f)
    return kNone;
  // The same value in the same row shows the same text: worked out again only when either changes.
  if (mRowTextValue == GetValue() && mRowTextSize == mFit.valueSize && mRowTextWidth == mFit.valueRow.W())
    return mRowText;
  mRowTextValue = GetValue();
  mRowTextSize = mFit.valueSize;
  mRowTextWidth = mFit.valueRow.W();
  const std::string position = positionText();
  std::vector<std::string> texts{position};
  // The parameter's own text may be longer than any name, which is all the row was sized for: it may
  // lose decimals or its unit, never read as another value. A name stands only where the knob is on it.
  if (std::find(mPositionNames.begin(), mPositionNames.end(), position) == mPositionNames.end())
  {
    const std::string_view first = std::string_view(position).substr(0, position.find(' '));
    // A text that starts with a name (a blend's) keeps it; a bare number shortens like any other.
    const bool named = !first.empty() && !std::isdigit(static_cast<unsigned char>(first[0])) && first[0] != '-' &&
                       first[0] != '+' && first[0] != '.';
    const std::optional<double> value =
      GetParam() ? std::optional<double>(GetParam()->FromNormalized(GetValue())) : std::nullopt;
    for (std::string& form : valueTextForms(position, value))
    {
      if ((!named || form.rfind(first, 0) == 0) && form != position)
        texts.push_back(std::move(form));
    }
    // A blend's two names without its share.
    const size_t blank = position.rfind(' ');
    if (blank != std::string::npos && position.find(' ') == blank && position.find('>') < blank)
      texts.push_back(position.substr(0, blank));
  }
  mRowText = fitRowText(texts, mFit.valueSize, mFit.valueRow.W());
  return mRowText;
}

void WrapKnobControl::drawPositionText(IGfx& g) const
{
  const RowText& row = valueRowText();
  if (row.text.empty())
    return;
  IText text = mNameText;
  text.mSize = row.size;
  text.mAlign = EAlign::Center;
  text.mVAlign = EVAlign::Middle;
  g.DrawText(text, row.text.c_str(), mFit.valueRow, &GetBlend());
}

std::string WrapKnobControl::textsInFull() const
{
  if (!mFitted || mPositionNames.empty())
    return {};
  const std::string position = positionText();
  const bool captionCut = !mSideLabel.empty() && mFit.captionSize <= 0.f;
  // Around the dial only a name says where the knob is; between names it is the value row's.
  const bool positionShown =
    namesShown() ? std::find(mPositionNames.begin(), mPositionNames.end(), position) != mPositionNames.end()
                 : valueRowText().text == position;
  if (!captionCut && positionShown)
    return {};
  const std::string name = mSideLabel.empty() ? (GetParam() ? GetParam()->GetName() : "") : mSideLabel;
  return name.empty() ? position : name + ": " + position;
}

const char* WrapKnobControl::hoveredTooltip() const
{
  // Only where neither the names nor the value row show the position in full.
  if (!mFitted || namesShown() || mPositionNames.empty())
    return "";
  const std::string position = positionText();
  if (valueRowText().text == position)
    return "";
  mTooltip = mSideLabel.empty() ? position : mSideLabel + ": " + position;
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
