/*
 * Implements the shared behaviour of every control: each control keeps a list of value slots, each
 * a parameter index plus a value, and user input, host updates, defaults and mouse snapping all
 * write through SetValue and then SetDirty. SetDirty clamps the touched slots to 0..1 and marks
 * the control for redraw. When asked to trigger the action, it also sends linked values to the
 * delegate, updates peer controls through the graphics object and calls the action function.
 * Animations are timed by the graphics clock, or a steady clock when detached.
 * DefaultAnimationFunc ends an animation once its progress passes 1.
 */
#include "IGfx/IControl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "IGfx/IGfx.h"
#include "IGfx/IGfxEditorDelegate.h"
#include "IPlugin/IPluginParameter.h"

namespace plugkit::gfx {

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
  : mRECT(bounds)
  , mTargetRECT(bounds)
  , mActionFunc(std::move(actionFunc))
{
  // There is always one slot, even for paramIdx -1, so NVals() is 1 and the single-value shortcuts
  // that force valIdx to 0 apply.
  mVals.push_back({paramIdx, 0.});
}

IControl::IControl(const IRECT& bounds, const std::vector<int>& paramIdxs, IActionFunction actionFunc)
  : mRECT(bounds)
  , mTargetRECT(bounds)
  , mActionFunc(std::move(actionFunc))
{
  // An empty list leaves no slots: GetValue then returns 0, and SetDirty only sets the dirty flag.
  for (int idx : paramIdxs)
    mVals.push_back({idx, 0.});
}

IControl::IControl(const IRECT& bounds, IActionFunction actionFunc)
  : IControl(bounds, -1, std::move(actionFunc))
{}

IControl::~IControl() = default;

// Context menu callback from the Steinberg interface; forwards the tag and reports success for
// every tag.
Steinberg::tresult PLUGIN_API IControl::executeMenuItem(Steinberg::int32 tag)
{
  OnContextSelection(tag);
  return Steinberg::kResultOk;
}

void IControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // With several slots, the base GetValIdxForPos returns -1, so a right click prompts nothing.
  if (mod.R)
    PromptUserInput(GetValIdxForPos(x, y));
}

void IControl::OnMouseUp(float, float, const IMouseMod&) {}
void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}

// For multi-value controls the index here is -1, which makes SetValueToDefault reset every slot.
void IControl::OnMouseDblClick(float x, float y, const IMouseMod&) { SetValueToDefault(GetValIdxForPos(x, y)); }

void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}
bool IControl::OnKeyDown(float, float, const IKeyPress&) { return false; }
bool IControl::OnKeyUp(float, float, const IKeyPress&) { return false; }

void IControl::OnMouseOver(float, float, const IMouseMod&)
{
  // Redraws only on the transition into hover, not on every move.
  const bool wasOver = mMouseIsOver;
  mMouseIsOver = true;
  if (!wasOver)
    SetDirty(false);
}

void IControl::OnMouseOut()
{
  const bool wasOver = mMouseIsOver;
  mMouseIsOver = false;
  if (wasOver)
    SetDirty(false);
}

void IControl::OnTouchCancelled(float, float, const IMouseMod&) {}

void IControl::OnPressLost()
{
  // exchange clears the pressed flag and redraws only if it was set.
  if (std::exchange(mMouseDown, false))
    SetDirty(false);
}

void IControl::OnDrop(const char*) {}

void IControl::OnDropMultiple(const std::vector<const char*>& paths)
{
  // Only the first dropped path is passed on; an empty list does nothing.
  if (!paths.empty())
    OnDrop(paths.front());
}

void IControl::OnRescale() {}
void IControl::OnResize() {}
void IControl::OnInit() {}
void IControl::OnAttached() {}
void IControl::OnMsgFromDelegate(int, int, const void*) {}
void IControl::OnMidi(const IMidiMsg&) {}

bool IControl::OnGesture(const IGestureInfo& info)
{
  // A gesture type with no registered function returns false, meaning unhandled.
  auto it = mGestureFuncs.find(info.type);
  if (it == mGestureFuncs.end())
    return false;
  mLastGesture = info.type;
  it->second(this, info);
  return true;
}

void IControl::CreateContextMenu(IPopupMenu&) {}

void IControl::OnPopupMenuSelection(IPopupMenu* menu, int valIdx)
{
  if (!menu || valIdx < 0 || valIdx >= NVals() || GetParamIdx(valIdx) < 0 || mDisablePrompt)
    return;
  const IParam* param = GetParam(valIdx);
  const int chosen = menu->GetChosenItemIdx();
  if (!param || chosen < 0)
    return;
  // The chosen item index is treated as a plain parameter value; choosing the third item passes
  // 2.0 to ToNormalized.
  SetValueFromUserInput(param->ToNormalized(static_cast<double>(chosen)), valIdx);
}

void IControl::OnDeleteFromPopupMenu(IPopupMenu&, int) {}
void IControl::OnTextEntryCompletion(const char*, int) {}
void IControl::OnContextSelection(int) {}

void IControl::DrawPTHighlight(IGfx& g)
{
  // A dot of radius 2, inset 5 pixels from the target rect's top-right corner.
  if (mPTisHighlighted)
    g.FillCircle(mPTHighlightColor, mTargetRECT.R - 5.f, mTargetRECT.T + 5.f, 2.f);
}

void IControl::SetParamIdx(int paramIdx, int valIdx)
{
  // Throws, whereas the other setters silently ignore an index out of range.
  if (valIdx < 0 || valIdx >= NVals())
    throw std::out_of_range("IControl::SetParamIdx: value index outside the control's values");
  mVals[static_cast<size_t>(valIdx)].idx = paramIdx;
  SetDirty(false);
}

int IControl::GetValIdxForPos(float, float) const { return NVals() == 1 ? 0 : -1; }

void IControl::SetValueFromDelegate(double value, int valIdx)
{
  if (valIdx < 0 || valIdx >= NVals())
    return;
  // While the control is captured, host values are not applied, so they cannot fight the user's
  // drag; the flag only records whether any of them differed.
  if (mGraphics && mGraphics->ControlIsCaptured(this))
  {
    mMissedDelegateValue = mMissedDelegateValue || value != GetValue(valIdx);
    return;
  }
  if (value != GetValue(valIdx))
  {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

void IControl::SetValueFromUserInput(double value, int valIdx)
{
  if (valIdx < 0 || valIdx >= NVals())
    return;
  // An unchanged value skips SetDirty, so no action runs and nothing is sent.
  if (value != GetValue(valIdx))
  {
    SetValue(value, valIdx);
    SetDirty(true, valIdx);
  }
}

void IControl::SetValueToDefault(int valIdx)
{
  // -1 means every slot; a single-value control always uses slot 0.
  if (NVals() == 1)
    valIdx = 0;
  for (int i = 0; i < NVals(); ++i)
  {
    if (valIdx >= 0 && i != valIdx)
      continue;
    // Slots with no parameter or no delegate keep their current value.
    if (const IParam* param = GetParam(i))
      SetValue(param->GetDefault(true), i);
  }
  SetDirty(true, valIdx);
}

void IControl::SetValue(double value, int valIdx)
{
  if (valIdx >= 0 && valIdx < NVals())
    mVals[static_cast<size_t>(valIdx)].value = value;
}

void IControl::SetPosition(float x, float y)
{
  x = std::max(x, 0.f);
  y = std::max(y, 0.f);
  // Keeps the target rect's offset from the draw rect. Example: draw at (10,10) with target at
  // (12,15), moved to (100,50), puts the target at (102,55).
  const float offsetX = mTargetRECT.L - mRECT.L;
  const float offsetY = mTargetRECT.T - mRECT.T;
  mRECT = IRECT(x, y, x + mRECT.W(), y + mRECT.H());
  mMouseIsOver = false;
  // The target rect is rebuilt after OnResize, so OnResize can change its size, but its position
  // is replaced by the preserved offset.
  OnResize();
  const float tx = x + offsetX;
  const float ty = y + offsetY;
  mTargetRECT = IRECT(tx, ty, tx + mTargetRECT.W(), ty + mTargetRECT.H());
  mMouseIsOver = false;
}

void IControl::SetSize(float w, float h)
{
  w = std::max(w, 0.f);
  h = std::max(h, 0.f);
  // Both rects become equal, which drops any target offset.
  mRECT = mTargetRECT = IRECT(mRECT.L, mRECT.T, mRECT.L + w, mRECT.T + h);
  mMouseIsOver = false;
  OnResize();
}

void IControl::Hide(bool hide)
{
  mHide = hide;
  SetDirty(false);
}

void IControl::SetDisabled(bool disable)
{
  // A disabled control draws with mDisabledWeight as its blend weight.
  mBlend.mWeight = disable ? mDisabledWeight : 1.f;
  mDisabled = disable;
  SetDirty(false);
}

bool IControl::IsHit(float x, float y) const
{
  // Half-open test: points on the left and top edges hit, points on the right and bottom edges do
  // not.
  return x >= mTargetRECT.L && x < mTargetRECT.R && y >= mTargetRECT.T && y < mTargetRECT.B;
}

void IControl::SetDirty(bool triggerAction, int valIdx)
{
  if (NVals() == 1)
    valIdx = 0;
  for (int i = 0; i < NVals(); ++i)
  {
    if (valIdx >= 0 && i != valIdx)
      continue;
    // Clamping happens before any send; a value of 1.3 becomes 1.
    SetValue(std::clamp(GetValue(i), 0., 1.), i);
  }
  mDirty = true;
  if (!triggerAction)
    return;
  for (int i = 0; i < NVals(); ++i)
  {
    // Only slots linked to a parameter are sent, but the action function below still runs once.
    if ((valIdx >= 0 && i != valIdx) || GetParamIdx(i) < 0)
      continue;
    if (mDelegate)
      mDelegate->SendParameterValueFromUI(GetParamIdx(i), GetValue(i));
    if (mGraphics)
      mGraphics->UpdatePeers(this, i);
  }
  if (mActionFunc)
    mActionFunc(this);
}

// An animating control counts as dirty on every frame.
bool IControl::IsDirty() { return mAnimationFunc ? true : mDirty; }

bool IControl::GetWantsGestures() const { return !mGestureFuncs.empty() && !mAnimationFunc; }

void IControl::SnapToMouse(float x, float y, EDirection direction, const IRECT& bounds, int valIdx, double minClip,
                           double maxClip)
{
  x = std::clamp(x, bounds.L, bounds.R);
  y = std::clamp(y, bounds.T, bounds.B);
  // In vertical mode the top maps to 1. Example: with T=0, H=100 and y=25, the value is
  // 1-0.25=0.75.
  double v = direction == EDirection::Vertical ? 1. - (y - bounds.T) / bounds.H() : (x - bounds.L) / bounds.W();
  // Rounds to steps of 0.001, then clips to the range; 0.12345 becomes 0.123.
  v = std::clamp(std::round(v / 0.001) * 0.001, minClip, maxClip);
  for (int i = 0; i < NVals(); ++i)
  {
    if (valIdx < 0 || i == valIdx)
      SetValue(v, i);
  }
  SetDirty(true, valIdx);
}

void IControl::OnEndAnimation()
{
  // The animation is cleared before the end callback runs, so the callback can start a new one
  // without it being wiped.
  mAnimationFunc = nullptr;
  SetDirty(false);
  if (mAnimationEndActionFunc)
    mAnimationEndActionFunc(this);
}

int IControl::GetParamIdx(int valIdx) const
{
  if (valIdx < 0 || valIdx >= NVals())
    return -1;
  return mVals[static_cast<size_t>(valIdx)].idx;
}

double IControl::GetValue(int valIdx) const
{
  if (valIdx < 0 || valIdx >= NVals())
    return 0.;
  return mVals[static_cast<size_t>(valIdx)].value;
}

int IControl::LinkedToParam(int paramIdx) const
{
  for (int i = 0; i < NVals(); ++i)
  {
    // Returns the first slot linked to the parameter.
    if (mVals[static_cast<size_t>(i)].idx == paramIdx)
      return i;
  }
  return -1;
}

const IParam* IControl::GetParam(int valIdx) const
{
  const int idx = GetParamIdx(valIdx);
  if (idx < 0 || !mDelegate)
    return nullptr;
  return mDelegate->GetParam(idx);
}

void IControl::PromptUserInput(int valIdx)
{
  if (valIdx < 0 || mDisablePrompt || !mGraphics)
    return;
  const IParam* param = GetParam(valIdx);
  if (!param)
    return;
  // Parameters with display texts prompt over the whole control; the others get a 40x16 box
  // centred inside it.
  if (param->NDisplayTexts() > 0)
    mGraphics->PromptUserInput(*this, mRECT, valIdx);
  else
    mGraphics->PromptUserInput(*this, mRECT.GetCentredInside(40.f, 16.f), valIdx);
  SetDirty(false);
}

void IControl::PromptUserInput(const IRECT& bounds, int valIdx)
{
  if (valIdx < 0 || mDisablePrompt || !mGraphics || !GetParam(valIdx))
    return;
  mGraphics->PromptUserInput(*this, bounds, valIdx);
}

void IControl::SetAnimation(IAnimationFunction func, double durationMs)
{
  mAnimationFunc = std::move(func);
  // Setting an animation always restarts its clock.
  StartAnimation(durationMs);
}

void IControl::StartAnimation(double durationMs)
{
  mAnimationStartMs = NowMs();
  mAnimationDurationMs = durationMs;
}

double IControl::GetAnimationProgress() const
{
  if (!mAnimationFunc)
    return 0.;
  // Example: started at 1000 ms with a 200 ms duration, at 1100 ms this gives 0.5; past the
  // duration it exceeds 1.
  return (NowMs() - mAnimationStartMs) / mAnimationDurationMs;
}

void IControl::Animate()
{
  if (mAnimationFunc)
    mAnimationFunc(this);
}

IControl* IControl::AttachGestureRecognizer(EGestureType type, IGestureFunc func)
{
  // emplace keeps an existing function for the same type instead of replacing it.
  mGestureFuncs.emplace(type, std::move(func));
  if (mGraphics)
    mGraphics->AttachGestureRecognizer(type);
  return this;
}

void IControl::SetPTParameterHighlight(bool isHighlighted, int colour)
{
  switch (colour)
  {
  case 0: mPTHighlightColor = COLOR_RED; break;
  case 1: mPTHighlightColor = COLOR_BLUE; break;
  case 2: mPTHighlightColor = COLOR_GREEN; break;
  case 3: mPTHighlightColor = COLOR_YELLOW; break;
  // Colour codes outside 0..3 keep the previous highlight colour.
  default: break;
  }
  mPTisHighlighted = isHighlighted;
  SetDirty(false);
}

double IControl::NowMs() const
{
  if (mGraphics)
    return mGraphics->GetTimeMs();
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void DefaultClickActionFunc(IControl* caller)
{
  // Starts the default animation, which ends itself once its progress passes 1.
  caller->SetAnimation(DefaultAnimationFunc, DEFAULT_ANIMATION_DURATION);
}

void DefaultAnimationFunc(IControl* caller)
{
  if (caller->GetAnimationProgress() > 1.)
    caller->OnEndAnimation();
}

namespace {

void ShowValueBubble(IControl* caller, float x, float y, EDirection dir)
{
  // GetParam and GetValue are called without an index, so the bubble describes the default slot.
  const IParam* param = caller->GetParam();
  IGfx* g = caller->GetUI();
  if (!param || !g)
    return;
  TextString str;
  param->GetDisplay(caller->GetValue(), true, str, true);
  const char* label = param->GetLabel();
  // The label is appended after a space only when it is non-empty.
  if (label && label[0])
  {
    str.Append(" ");
    str.Append(label);
  }
  g->ShowBubbleControl(caller, x, y, str.Get(), dir, IRECT(0.f, 0.f, 50.f, 30.f));
}

} // namespace

void ShowBubbleHorizontalActionFunc(IControl* caller)
{
  // Horizontal bubbles anchor at the middle of the right edge; vertical ones at the centre of the
  // top edge.
  ShowValueBubble(caller, caller->GetRECT().R, caller->GetRECT().MH(), EDirection::Horizontal);
}

void ShowBubbleVerticalActionFunc(IControl* caller)
{
  ShowValueBubble(caller, caller->GetRECT().MW(), caller->GetRECT().T, EDirection::Vertical);
}

} // namespace plugkit::gfx
