/*
 * Draws a slider with one triangular handle per value, all on a single shared track, and fills the
 * span between each pair of consecutive values. MakeTrackRects gives every value the same thin
 * track rectangle, and GetHandleBounds places each handle along it from its value, with
 * even-indexed handles on one side and odd-indexed ones on the other. OnMouseOver stores the
 * handle under the pointer in mMouseOverHandle. A press or drag then moves only that handle, and
 * SnapToMouse receives the neighbouring values as its limits. A press that lands on no handle
 * changes nothing.
 */
#include "IGfx/Controls/IVRangeSliderControl.h"

#include "IGfx/IGfx.h"

namespace plugkit::gfx {

IVRangeSliderControl::IVRangeSliderControl(const IRECT& bounds, const std::vector<int>& params, const char* label,
                                           const IVStyle& style, EDirection dir, bool, float handleSize,
                                           float trackSize)
  : IVTrackControlBase(bounds, label, style, params, 0, dir)
  , mHandleSize(handleSize)
{
  // mTrackSize belongs to the base class, so it is set here in the body and not in the initializer
  // list.
  mTrackSize = trackSize;
}

void IVRangeSliderControl::Draw(IGfx& g)
{
  DrawBackground(g, mRECT);
  DrawLabel(g);
  DrawWidget(g);
}

void IVRangeSliderControl::MakeTrackRects(const IRECT& bounds)
{
  // The track is inset by the handle size on every side, so handles at values 0 and 1 still fit
  // inside the bounds. It is 2·trackSize thick and centred across the control: bounds 100 wide
  // with handleSize 8 and trackSize 2 give a horizontal track running from 8 to 92, 4 high.
  const IRECT inner = bounds.GetPadded(-mHandleSize);
  const float t = mTrackSize;
  const IRECT track = mDirection == EDirection::Horizontal ? IRECT(inner.L, inner.MH() - t, inner.R, inner.MH() + t)
                                                           : IRECT(inner.MW() - t, inner.T, inner.MW() + t, inner.B);
  for (IRECT& r : mTrackBounds)
    r = track;
}

IRECT IVRangeSliderControl::GetHandleBounds(int chIdx) const
{
  const IRECT& track = mTrackBounds[static_cast<size_t>(chIdx)];
  const float v = static_cast<float>(GetValue(chIdx));
  // When shadows are drawn on any shape but an ellipse, handles move half the shadow offset across
  // the track.
  const float shift = (mStyle.drawShadows && mShape != EVShape::Ellipse) ? mStyle.shadowOffset * 0.5f : 0.f;
  const float s = mHandleSize;
  const float t = mTrackSize;
  const bool even = chIdx % 2 == 0;
  if (mDirection == EDirection::Horizontal)
  {
    // The handle is 2s wide, centred on the value's x. Even handles lie below the track and odd
    // ones above it. For example, track L 8, W 84, value 0.5 and s 8 give x 50 and a handle
    // spanning 42 to 58.
    const float x = track.L + v * track.W();
    const float c = track.MH() + shift;
    return even ? IRECT(x - s, c + t, x + s, c + t + 2.f * s) : IRECT(x - s, c - 2.f * s, x + s, c);
  }
  // Vertical values grow upwards from the track's bottom. Even handles lie left of the track
  // centre and odd ones right of it.
  const float y = track.B - v * track.H();
  const float c = track.MW() + shift;
  return even ? IRECT(c - 2.f * s, y - s, c, y + s) : IRECT(c + t, y - s, c + t + 2.f * s, y + s);
}

void IVRangeSliderControl::DrawWidget(IGfx& g)
{
  // With no values there is nothing to draw, and front() below needs at least one track.
  if (NVals() == 0)
    return;
  const IRECT& track0 = mTrackBounds.front();
  DrawTrackBackground(g, track0, 0);
  // Each pair i, i+1 fills from value i to value i+1 in the X1 colour. Values 0.2 and 0.6 on a
  // horizontal track at L 8, W 84 fill from 24.8 to 58.4.
  for (int i = 0; i + 1 < NVals(); ++i)
  {
    const IRECT& t = mTrackBounds[static_cast<size_t>(i)];
    const float a = static_cast<float>(GetValue(i));
    const float b = static_cast<float>(GetValue(i + 1));
    const IRECT range = mDirection == EDirection::Horizontal ? IRECT(t.L + a * t.W(), t.T, t.L + b * t.W(), t.B)
                                                             : IRECT(t.L, t.B - b * t.H(), t.R, t.B - a * t.H());
    g.FillRect(GetColor(EVColor::X1), range, &mBlend);
  }
  if (mStyle.drawFrame && mDrawTrackFrame)
    g.DrawRect(GetColor(EVColor::FR), track0, &mBlend, mStyle.frameThickness);
  // Here DrawTrack draws the handles. Every track rectangle is the same, so DrawTrack ignores its
  // rect argument.
  for (int i = 0; i < NVals(); ++i)
    DrawTrack(g, mTrackBounds[static_cast<size_t>(i)], i);
}

void IVRangeSliderControl::DrawTrack(IGfx& g, const IRECT&, int chIdx)
{
  const bool even = chIdx % 2 == 0;
  // Even and odd handles get opposite angles, matching the opposite sides GetHandleBounds gives
  // them.
  const float angle = mDirection == EDirection::Horizontal ? (even ? 0.f : 180.f) : (even ? 90.f : 270.f);
  const bool over = chIdx == mMouseOverHandle;
  DrawPressableTriangle(g, GetHandleBounds(chIdx), over && mMouseDown, over, angle, IsDisabled());
}

void IVRangeSliderControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // Resetting first means a pointer off every handle selects none. Where handles overlap, the
  // lowest index wins.
  mMouseOverHandle = -1;
  for (int i = 0; i < NVals(); ++i)
  {
    if (GetHandleBounds(i).Contains(x, y))
    {
      mMouseOverHandle = i;
      break;
    }
  }
  IVTrackControlBase::OnMouseOver(x, y, mod);
}

void IVRangeSliderControl::OnMouseOut()
{
  mMouseOverHandle = -1;
  IVTrackControlBase::OnMouseOut();
}

void IVRangeSliderControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // A press also moves the hovered handle to the pointer straight away.
  mMouseDown = true;
  OnMouseDrag(x, y, 0.f, 0.f, mod);
}

void IVRangeSliderControl::OnMouseUp(float, float, const IMouseMod&)
{
  mMouseDown = false;
  SetDirty(false);
}

void IVRangeSliderControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  const int h = mMouseOverHandle;
  if (h < 0 || h >= NVals())
    return;
  // The limits are the neighbouring values, or 0 and 1 at either end. For handle 1 of values 0.2,
  // 0.5 and 0.8, lo is 0.2 and hi is 0.8.
  const double lo = h == 0 ? 0. : GetValue(h - 1);
  const double hi = h == NVals() - 1 ? 1. : GetValue(h + 1);
  // Over the handle's own track, so the handle stays under the pointer.
  SnapToMouse(x, y, mDirection, mTrackBounds[static_cast<size_t>(h)], h, lo, hi);
}

} // namespace plugkit::gfx
