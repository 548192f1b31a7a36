// The pad's construction, coordinates, focus rule, host values and its two animations.
#include "utils/morph/morph_pad_control.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace zarvo::morph {

using namespace plugkit::gfx;

namespace {

// Lower bound first: a range narrower than the point keeps it at the lower bound.
float clampLowFirst(float v, float lo, float hi)
{
  if (v < lo)
    return lo;
  return std::min(v, hi);
}

// The index of the only set bit, or -1 when none or several are set: 0b100 gives 2, while 0b101
// and 0 give -1.
int onlyBit(uint32_t mask) { return std::popcount(mask) == 1 ? std::countr_zero(mask) : -1; }

} // namespace

MorphPadControl::MorphPadControl(const IRECT& bounds, const std::vector<int>& params, MorphEngine& engine_,
                                 const IVStyle& style)
  : IControl(bounds, params)
  , IVectorBase(style, false, false)
  , engine(engine_)
{
  AttachIControl(this, "");
  sliderWidget.text = IText(14.f, DEFAULT_TEXT_FGCOLOR, "Roboto-Regular", EAlign::Center, EVAlign::Middle);
  // Runs the resize step once, so the engine has the pad's aspect and snap radii before any frame
  // or input.
  OnResize();
}

MorphPadControl::~MorphPadControl()
{
  // Without a shelf nothing is handed on, and the own overlay goes with the pad.
  if (!overlayShelf)
    return;
  // A pad gone before its first frame leaves its predecessor's overlay, still good for the next.
  if (predecessorOverlay && overlay.geometryChanges() == 0)
    overlayShelf->put(std::move(predecessorOverlay));
  else
    overlayShelf->put(std::move(ownOverlay));
}

void MorphPadControl::keepOverlayOn(std::shared_ptr<MorphFieldOverlayShelf> shelf)
{
  overlayShelf = std::move(shelf);
  // A null shelf takes nothing here, and the destructor then puts nothing back.
  if (overlayShelf)
    predecessorOverlay = overlayShelf->take();
}

// Overwrites only the appearance base; the callbacks and the drag state stay as they are.
void MorphPadControl::setAppearance(const Appearance& look) { static_cast<Appearance&>(*this) = look; }

void MorphPadControl::setCallbacks(Callbacks callbacks) { static_cast<Callbacks&>(*this) = std::move(callbacks); }

void MorphPadControl::setFieldAppearance(float lineBrightness, int isoLevels, float gridStep)
{
  overlay.lineBrightness = lineBrightness;
  overlay.setIsoLevels(isoLevels);
  overlay.gridStep = gridStep;
  // A NaN signature never compares equal to any value, so any later check against it sees a
  // change.
  overlay.signature = std::numeric_limits<double>::quiet_NaN();
}

void MorphPadControl::pulseEditAffordance()
{
  // Target 3 (the points) while editing or when the position is not moving; target 1 (the sound
  // lock button) only while it moves outside the edit.
  pulseTarget = engine.editing() ? 3 : (engine.moving() ? 1 : 3);
  startPulseAnimation();
}

void MorphPadControl::storeSelection(Mask mask)
{
  // Bits above the points are dropped before both the focus and the stored selection.
  mask &= kPointBits;
  // The focus rule: moving without editing gives no focus, otherwise the single selected point.
  // For example, mask 0b10 gives focus 1, and 0b110 gives -1.
  engine.edit({.focus = (engine.moving() && !engine.editing()) ? -1 : onlyBit(mask), .selection = mask});
}

void MorphPadControl::reportSelection(Mask mask)
{
  // With a callback, it alone decides what is stored. Either way the pad redraws.
  if (onSelectionChanged)
    onSelectionChanged(mask & kPointBits);
  else
    storeSelection(mask);
  SetDirty(false);
}

void MorphPadControl::applySelection(Mask mask) { reportSelection(mask); }

void MorphPadControl::cancelPendingSelect()
{
  // With no armed select, any running flash or pulse is left alone. Otherwise the running
  // animation is stopped.
  if (pendingSelectPoint < 0)
    return;
  pendingSelectPoint = -1;
  SetAnimation(nullptr);
  SetDirty(false);
}

void MorphPadControl::capturePreDragPositions()
{
  // A snapshot of every point's normalised position, which later clamping reads with preDrag set.
  for (size_t i = 0; i < kNumPoints; ++i)
  {
    preDragX[i] = engine.editState().points[i].x;
    preDragY[i] = engine.editState().points[i].y;
  }
}

void MorphPadControl::teleportCenter(float& cx, float& cy) const
{
  const IRECT& r = GetRECT();
  const MorphPoint& p = engine.editState().points[0];
  // Pixel y grows downward, so y 0 sits at the bottom edge. For example, with r.L 0, width 200 and
  // ps 1, x 0.5 gives 100, and x 0 is clamped to 15.
  const float m = 15.f * ps();
  cx = clampLowFirst(r.L + static_cast<float>(p.x) * r.W(), r.L + m, r.R - m);
  cy = clampLowFirst(r.B - static_cast<float>(p.y) * r.H(), r.T + m, r.B - m);
}

void MorphPadControl::modeCenter(const MorphPoint& p, float& cx, float& cy) const
{
  const IRECT& r = GetRECT();
  const float m = 18.f * ps();
  cx = clampLowFirst(r.L + static_cast<float>(p.x) * r.W(), r.L + m, r.R - m);
  cy = clampLowFirst(r.B - static_cast<float>(p.y) * r.H(), r.T + m, r.B - m);
}

void MorphPadControl::markerCenter(float& cx, float& cy) const
{
  const IRECT& r = GetRECT();
  const float m = 6.f * ps();
  // The morph position comes from the control's values 0 (X) and 1 (Y), not from the engine.
  cx = clampLowFirst(r.L + static_cast<float>(GetValue(0)) * r.W(), r.L + m, r.R - m);
  cy = clampLowFirst(r.B - static_cast<float>(GetValue(1)) * r.H(), r.T + m, r.B - m);
}

int MorphPadControl::pointAt(float x, float y) const
{
  float cx = 0.f;
  float cy = 0.f;
  teleportCenter(cx, cy);
  const float rt = 15.f * ps();
  // The teleport point wins whenever the press is within 15·ps, even if a user point is nearer.
  if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= rt * rt)
    return 0;
  int best = -1;
  float bestD = 0.f;
  for (int i = 1; i < static_cast<int>(kNumPoints); ++i)
  {
    const MorphPoint& p = engine.editState().points[static_cast<size_t>(i)];
    modeCenter(p, cx, cy);
    // An active point reaches 18·ps and an inactive one 9·ps. The strict < keeps the lower index
    // on a tie.
    const float reach = (p.active ? 18.f : 9.f) * ps();
    const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    if (d <= reach * reach && (best < 0 || d < bestD))
    {
      best = i;
      bestD = d;
    }
  }
  return best;
}

IRECT MorphPadControl::editButtonRect() const
{
  const IRECT& r = GetRECT();
  // These sizes are fixed pixels and do not scale with ps: a 52×20 box.
  return IRECT(r.L + 6, r.T + 6, r.L + 58, r.T + 26);
}

IRECT MorphPadControl::lockButtonRect(int i) const
{
  const IRECT& r = GetRECT();
  // Lock buttons step 52 px apart: i 0 spans 64..110, and i 1 spans 116..162.
  const float dx = 52.f * static_cast<float>(i);
  return IRECT(r.L + 64 + dx, r.T + 6, r.L + 110 + dx, r.T + 26);
}

IRECT MorphPadControl::contrastSliderRect() const
{
  const IRECT& r = GetRECT();
  return IRECT(r.L + 6, r.T + 32, r.L + 174, r.T + 52);
}

void MorphPadControl::OnResize()
{
  const IRECT& r = GetRECT();
  const float h = r.H();
  // A pad with no height leaves the engine as it was, and the division below never sees zero.
  if (h <= 0.f)
    return;
  const float a = r.W() / h;
  if (a > 0.f)
    engine.edit({.aspect = a});
  // Radii as a fraction of the pad's height. For example, with ps 1 and h 300, the snap radius is
  // 0.06 and the centre snap radius 0.05.
  engine.edit({.snapRadius = std::max(0.0, 18.0 * engine.pointScale() / h),
               .centreSnapRadius = std::max(0.0, 15.0 * engine.pointScale() / h)});
}

void MorphPadControl::SetValueFromDelegate(double value, int valIdx)
{
  // During a position drag the host's values are ignored, so they cannot pull the marker from
  // under the pointer.
  if (drag == Drag::position || valIdx < 0 || valIdx >= NVals())
    return;
  if (value != GetValue(valIdx))
  {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

void MorphPadControl::OnEndAnimation()
{
  // Clears the state of both animations, whichever one ran.
  flashActionIndex = -1;
  flashAmount = 0.f;
  pulseAmount = 0.f;
  IControl::OnEndAnimation();
  SetDirty(false);
}

void MorphPadControl::flashAction(int action)
{
  flashActionIndex = action;
  flashAmount = 1.f;
  pulseAmount = 0.f;
  pulseTarget = 0;
  // The flash drops any pulse, and its amount falls linearly from 1 to 0 over the run.
  SetAnimation(flashAnimation, 140.);
}

void MorphPadControl::startPulseAnimation()
{
  flashActionIndex = -1;
  flashAmount = 0.f;
  // The flash is cleared so that the pulse is never drawn beside a stale flash.
  SetAnimation(pulseAnimation, 900.);
}

void MorphPadControl::flashAnimation(IControl* caller)
{
  auto* pad = static_cast<MorphPadControl*>(caller);
  const double t = pad->GetAnimationProgress();
  if (t >= 1.)
  {
    // Progress 1 ends through OnEndAnimation, which zeroes every amount.
    pad->OnEndAnimation();
    return;
  }
  pad->flashAmount = static_cast<float>(1. - t);
  pad->SetDirty(false);
}

void MorphPadControl::pulseAnimation(IControl* caller)
{
  auto* pad = static_cast<MorphPadControl*>(caller);
  const double t = pad->GetAnimationProgress();
  if (t >= 1.)
  {
    pad->OnEndAnimation();
    return;
  }
  // Two bumps under a falling envelope: the peak at t 0.25 is 0.75, the value at t 0.5 is 0, and
  // the peak at t 0.75 is 0.25.
  pad->pulseAmount = static_cast<float>((1. - t) * (0.5 - 0.5 * std::cos(4. * std::numbers::pi * t)));
  pad->SetDirty(false);
}

} // namespace zarvo::morph
