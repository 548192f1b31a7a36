/*
 * Shows a floating label next to a point. ShowBubble measures the string, pads it and places the
 * body beside or above the point, turning it round when it would leave mMaxBounds. Expand then
 * unhides it and starts the fade-in. Animation steps in Animate move mBlend's weight through the
 * states Collapsed, Expanding, Shown, Collapsing and back to Collapsed. The end-of-animation
 * action set in the constructor re-arms a kHoldMs hold while the bubble is shown, and each hold
 * that runs out checks whether the caller is still captured.
 */
#include "IGfx/Controls/IBubbleControl.h"

#include <algorithm>

#include "IGfx/IGfx.h"

namespace plugkit::gfx {

IBubbleControl::IBubbleControl(const IText& text, const IColor& fillColor, const IColor& strokeColor, float roundness)
  : IBubbleControlBase(IRECT())
  , mRoundness(roundness)
  , mFillColor(fillColor)
  , mStrokeColor(strokeColor)
{
  mText = text;
  // The bubble starts invisible, hidden and transparent to the mouse; ShowBubble is what brings it
  // up.
  mBlend.mWeight = 0.f;
  mHide = true;
  mIgnoreMouse = true;
  SetActionFunction([](IControl* c) { static_cast<IBubbleControl*>(c)->StartAnimation(kFadeMs); });
  SetAnimationEndActionFunction([](IControl* c) { static_cast<IBubbleControl*>(c)->OnAnimationEnd(); });
}

void IBubbleControl::StartAnimation(double ms)
{
  SetAnimation([](IControl* a) { static_cast<IBubbleControl*>(a)->Animate(); }, ms);
}

void IBubbleControl::Animate()
{
  // p runs from 0 to 1 over the animation period and goes past 1 once the period has run out; for
  // example, kExpanding at p 0.5 with opacity 0.95 gives weight 0.475.
  const double p = GetAnimationProgress();
  if (p <= 1.)
  {
    switch (mState)
    {
    case kExpanding: mBlend.mWeight = static_cast<float>(p) * mOpacity; break;
    case kShown: mBlend.mWeight = mOpacity; break;
    case kCollapsing: mBlend.mWeight = static_cast<float>(1. - p) * mOpacity; break;
    default: break;
    }
    return;
  }
  switch (mState)
  {
  case kExpanding:
    mBlend.mWeight = mOpacity;
    mState = kShown;
    OnEndAnimation();
    break;
  case kShown:
    // Still held: look again after another fade period; otherwise fade out.
    if (!(mGraphics && mGraphics->ControlIsCaptured(mCaller)))
    {
      mBlend.mWeight = mOpacity;
      mState = kCollapsing;
    }
    SetDirty(true);
    break;
  case kCollapsing:
    // Back at rest: invisible, hidden, and with the touch id recorded by ShowBubble cleared.
    mBlend.mWeight = 0.f;
    Hide(true);
    mState = kCollapsed;
    mTouchId = 0;
    SetDirty(false);
    OnEndAnimation();
    break;
  default: OnEndAnimation(); break;
  }
}

void IBubbleControl::OnAnimationEnd()
{
  // The hold is re-armed only from kShown, so the end of the collapse animation starts nothing.
  if (mState == kShown && HoldsWhenShown())
    StartAnimation(kHoldMs);
}

void IBubbleControl::ShowBubble(IControl* caller, float x, float y, const char* str, EDirection dir,
                                const IRECT& minimumContentBounds, uint64_t touchId)
{
  // The limits are taken from the graphics bounds once, while they still have zero width.
  if (mMaxBounds.W() == 0.f && mGraphics)
    mMaxBounds = mGraphics->GetBounds();
  mDirection = dir;
  mTouchId = touchId;
  mStr.Set(str ? str : "");
  mArrowAt = -1.f;

  IRECT content;
  MeasureText(mStr.Get(), content);
  // The minimum size only grows the measured rectangle and keeps its top left; for example, text
  // 40x12 with a minimum of 60x10 gives 60x12.
  if (!minimumContentBounds.Empty())
  {
    content.R = content.L + std::max(content.W(), minimumContentBounds.W());
    content.B = content.T + std::max(content.H(), minimumContentBounds.H());
  }
  const float sidePad = mHorizontalPadding + mDropShadowSize;
  // The negative left and top with positive right and bottom grow the rectangle: padding 5 and
  // shadow 10 turn 60x12 into 90x32.
  content = content.GetPadded(-sidePad, -mDropShadowSize, sidePad, mDropShadowSize);
  const float w = content.W();
  const float h = content.H();
  // Without a caller, a zero-size rectangle at the point stands in for its extent when the bubble
  // is turned round.
  const IRECT callerRect = caller ? caller->GetRECT() : IRECT(x, y, x, y);

  IRECT bubble;
  if (dir == EDirection::Horizontal)
  {
    // To the right of the point, centred on y; if it would pass the right limit less the side
    // padding, it moves so its right edge meets the caller's left edge and the arrow goes to the
    // east side.
    bubble = IRECT(x, y - h / 2.f, x + w, y + h / 2.f);
    if (bubble.R > mMaxBounds.R - sidePad)
    {
      bubble = bubble.GetTranslated(callerRect.L - bubble.R, 0.f);
      mArrowDir = kEast;
    }
    else
      mArrowDir = kWest;
  }
  else
  {
    // Centred above the point with the arrow below; if the top passes the upper limit, it drops by
    // its own height plus the caller's height and the arrow points up.
    bubble = IRECT(x - w / 2.f, y - h, x + w / 2.f, y);
    mArrowDir = kSouth;
    if (bubble.T < mMaxBounds.T)
    {
      bubble = bubble.GetTranslated(0.f, h + callerRect.H());
      mArrowDir = kNorth;
    }
  }

  MoveBubble(bubble);
  Expand(caller);
}

void IBubbleControl::MoveBubble(const IRECT& bounds)
{
  mBubbleBounds = bounds;
  // The union keeps the area the bubble leaves in the redrawn rectangle.
  SetTargetAndDrawRECTs(mRECT.Union(mBubbleBounds));
  ClearMouseIsOver();
  OnResize();
}

void IBubbleControl::Expand(IControl* caller)
{
  // Only a collapsed bubble starts the fade-in; one that is already expanding or shown just takes
  // the new place and text.
  if (mState == kCollapsed)
  {
    Hide(false);
    mState = kExpanding;
    SetDirty(true);
  }
  if (caller != mCaller)
  {
    SetTargetAndDrawRECTs(mBubbleBounds);
    if (mGraphics)
      mGraphics->SetAllControlsDirty();
  }
  mCaller = caller;
}

void IBubbleControl::Draw(IGfx& g)
{
  // The body is inset by the shadow size, and the shadow is drawn in that margin.
  const IRECT r = mBubbleBounds.GetPadded(-mDropShadowSize);
  g.DrawFastDropShadow(r, mBubbleBounds, 2.f, mRoundness, 10.f, &mBlend);
  DrawBubble(g, r);
  DrawContent(g, r);
}

void IBubbleControl::DrawContent(IGfx& g, const IRECT& r) { g.DrawText(mText, mStr.Get(), r, &mBlend); }

void IBubbleControl::MeasureText(const char* str, IRECT& r)
{
  if (mGraphics)
    mGraphics->MeasureText(mText, str, r);
}

float IBubbleControl::ArrowPosition(const IRECT& body) const
{
  const bool vertical = mArrowDir == kNorth || mArrowDir == kSouth;
  // from and to keep the arrow's base clear of the rounded corners: with the body spanning 0 to
  // 100, roundness 5 and arrow 10, the tip stays between 10 and 90.
  const float from = (vertical ? body.L : body.T) + mRoundness + mArrowSize / 2.f;
  const float to = (vertical ? body.R : body.B) - mRoundness - mArrowSize / 2.f;
  if (mArrowAt < 0.f || to < from)
    return vertical ? body.MW() : body.MH();
  return std::clamp(mArrowAt, from, to);
}

void IBubbleControl::DrawBubble(IGfx& g, const IRECT& r)
{
  const float c = mRoundness;
  const float a = mArrowSize;
  const float h = a / 2.f;
  // Along the side that carries the arrow.
  const float at = ArrowPosition(r);

  g.PathClear();
  // The outline runs clockwise from the top-left corner, and each arrow is spliced in between the
  // corner arcs of its side, with a base of width a and its tip a outside the side.
  g.PathMoveTo(r.L, r.T + c);
  g.PathArc(r.L + c, r.T + c, c, 270.f, 360.f);
  if (mArrowDir == kNorth)
  {
    g.PathLineTo(at - h, r.T);
    g.PathLineTo(at, r.T - a);
    g.PathLineTo(at + h, r.T);
  }
  g.PathArc(r.R - c, r.T + c, c, 0.f, 90.f);
  if (mArrowDir == kEast)
  {
    g.PathLineTo(r.R, at - h);
    g.PathLineTo(r.R + a, at);
    g.PathLineTo(r.R, at + h);
  }
  g.PathArc(r.R - c, r.B - c, c, 90.f, 180.f);
  if (mArrowDir == kSouth)
  {
    g.PathLineTo(at + h, r.B);
    g.PathLineTo(at, r.B + a);
    g.PathLineTo(at - h, r.B);
  }
  g.PathArc(r.L + c, r.B - c, c, 180.f, 270.f);
  if (mArrowDir == kWest)
  {
    g.PathLineTo(r.L, at + h);
    g.PathLineTo(r.L - a, at);
    g.PathLineTo(r.L, at - h);
  }
  g.PathClose();
  g.PathFill(mFillColor, IFillOptions(EFillRule::Winding, true), &mBlend);
  g.PathStroke(mStrokeColor, mStrokeWidth, IStrokeOptions(), &mBlend);
}

//------------------------------------------------------------------------------------------------
// The context's making form

void IGfx::AttachBubbleControl(const IText& text)
{
  // White fill, black outline and roundness 5.
  AttachBubbleControl(new IBubbleControl(text, COLOR_WHITE, COLOR_BLACK, 5.f));
}

} // namespace plugkit::gfx
