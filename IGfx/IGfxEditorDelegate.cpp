/*
 * Implements the editor delegate. The host's open makes a graphics context through the stored make
 * function, and a close remembers its size and draw scale so that the next context and the saved
 * state reuse them. Host calls that reach the editor run inside a HandlingScope, which counts
 * nesting depth. A close at nonzero depth parks the context, and the outermost scope's destructor
 * closes and destroys it. Audio-thread parameter values wait in one atomic slot per parameter
 * until ApplyPendingParameterValues drains them on the main thread.
 */
#include "IGfx/IGfxEditorDelegate.h"

#include <cmath>
#include <limits>

#include "IGfx/IControl.h"
#include "IGfx/IGfx.h"
#include "IPlugin/IPluginThreadRole.h"

namespace plugkit::gfx {

namespace {

// NaN never compares equal, so slots are tested with std::isnan; every real value, zero included,
// counts as pending.
constexpr double kNoPendingValue = std::numeric_limits<double>::quiet_NaN();

} // namespace

IGEditorDelegate::IGEditorDelegate(int nParams)
  : mPendingValues(std::make_unique<std::atomic<double>[]>(static_cast<size_t>(nParams > 0 ? nParams : 0)))
{
  // The slot array is already sized from nParams, clamped to zero, before CreateParams runs; the
  // loop then marks each slot empty.
  CreateParams(nParams);
  for (int i = 0; i < NParams(); ++i)
    mPendingValues[static_cast<size_t>(i)].store(kNoPendingValue, std::memory_order_relaxed);
}

IGEditorDelegate::~IGEditorDelegate()
{
  // The open context goes first, then any contexts still parked, which are destroyed without
  // CloseWindow being called on them.
  mGraphics.reset();
  mClosedDuringHandling.clear();
}

IGEditorDelegate::HandlingScope::HandlingScope(IGEditorDelegate* dlg)
  : mDelegate(dlg)
{
  if (mDelegate)
    ++mDelegate->mHandlingDepth;
}

IGEditorDelegate::HandlingScope::~HandlingScope()
{
  // Only the outermost scope drains the list: at depth 2 this just decrements to 1 and returns.
  if (!mDelegate || mDelegate->mHandlingDepth > 1)
  {
    if (mDelegate)
      --mDelegate->mHandlingDepth;
    return;
  }
  // Still counted as handling while the closed contexts go: what their teardown tells the host (the
  // end of a press) may make it close the editor it opened meanwhile, which then waits its turn here.
  std::vector<std::unique_ptr<IGfx>>& closed = mDelegate->mClosedDuringHandling;
  while (!closed.empty())
  {
    // Taken out of the vector before its CloseWindow, so a close that parks another context during
    // this teardown cannot invalidate it; the loop then picks that one up too.
    std::unique_ptr<IGfx> graphics = std::move(closed.front());
    closed.erase(closed.begin());
    graphics->CloseWindow();
    graphics.reset();
  }
  // Decremented only after the list is empty, so closes during the teardown still park instead of
  // closing immediately.
  --mDelegate->mHandlingDepth;
}

bool IGEditorDelegate::IsClosedDuringHandling(const IGfx* graphics) const
{
  for (const std::unique_ptr<IGfx>& closed : mClosedDuringHandling)
    if (closed.get() == graphics)
      return true;
  return false;
}

std::unique_ptr<IGfx> IGEditorDelegate::CreateGraphics() { return mMakeGraphicsFunc ? mMakeGraphicsFunc() : nullptr; }

void IGEditorDelegate::LayoutUI(IGfx* graphics)
{
  if (mLayoutFunc)
    mLayoutFunc(graphics);
}

void* IGEditorDelegate::OpenWindow(void* parent)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (!mGraphics)
  {
    mGraphics = CreateGraphics();
    // All three remembered values must be nonzero; a delegate never closed or restored keeps the
    // size the make function chose.
    if (mGraphics && mLastWidth != 0 && mLastHeight != 0 && mLastScale != 0.f)
      mGraphics->Resize(mLastWidth, mLastHeight, mLastScale, true);
  }
  if (!mGraphics)
    return nullptr;
  // While set, a CloseWindow reached from inside this open returns without effect.
  mOpening = true;
  void* view = mGraphics->OpenWindow(parent);
  mOpening = false;
  return view;
}

void IGEditorDelegate::CloseWindow()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // A host may close from inside an open or from inside a close; the plug-in hears of every other
  // close, an editor open or not.
  if (mOpening || mClosing)
    return;
  // Guards against a re-entrant close from OnUIClose or from the context's own teardown.
  mClosing = true;
  OnUIClose();
  if (mGraphics)
  {
    mLastWidth = mGraphics->Width();
    mLastHeight = mGraphics->Height();
    mLastScale = mGraphics->GetDrawScale();
    // Out of use before its teardown: nothing reaches a closing editor through the delegate.
    std::unique_ptr<IGfx> graphics = std::move(mGraphics);
    // With no handling under way the context closes now and is destroyed when the local pointer
    // leaves scope.
    if (mHandlingDepth > 0)
      mClosedDuringHandling.push_back(std::move(graphics));
    else
      graphics->CloseWindow();
  }
  mClosing = false;
}

void IGEditorDelegate::OnParentWindowResize(int width, int height)
{
  HandlingScope handling(this);
  if (!mGraphics)
    return;
  // A host confirming the size it was asked for changes nothing.
  const float scale = mGraphics->GetPlatformWindowScale() * mGraphics->GetDrawScale();
  // Example: window scale 2 and draw scale 1.5 give 3, so a host size of 900×600 becomes 300×200
  // at draw scale 1.5; fractions are truncated.
  mGraphics->Resize(static_cast<int>(static_cast<float>(width) / scale),
                    static_cast<int>(static_cast<float>(height) / scale), mGraphics->GetDrawScale(), false);
}

void IGEditorDelegate::SetScreenScale(float scale)
{
  HandlingScope handling(this);
  if (mGraphics)
    mGraphics->SetScreenScale(scale);
}

bool IGEditorDelegate::OnKeyDown(const IKeyPress& key)
{
  HandlingScope handling(this);
  if (!mGraphics)
    return false;
  float x = 0.f;
  float y = 0.f;
  // Key presses carry no position, so the current mouse location stands in for it.
  mGraphics->GetMouseLocation(x, y);
  return mGraphics->OnKeyDown(x, y, key);
}

bool IGEditorDelegate::OnKeyUp(const IKeyPress& key)
{
  HandlingScope handling(this);
  if (!mGraphics)
    return false;
  float x = 0.f;
  float y = 0.f;
  mGraphics->GetMouseLocation(x, y);
  return mGraphics->OnKeyUp(x, y, key);
}

void IGEditorDelegate::SendControlValueFromDelegate(int ctrlTag, double normalizedValue)
{
  if (!mGraphics)
    return;
  if (IControl* control = mGraphics->GetControlWithTag(ctrlTag))
    control->SetValueFromDelegate(normalizedValue, 0);
}

void IGEditorDelegate::SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* pData)
{
  if (!mGraphics)
    return;
  if (IControl* control = mGraphics->GetControlWithTag(ctrlTag))
    control->OnMsgFromDelegate(msgTag, dataSize, pData);
}

void IGEditorDelegate::SendMidiMsgFromDelegate(const IMidiMsg& msg)
{
  if (mGraphics)
  {
    mGraphics->ForStandardControlsFunc([&msg](IControl* c) {
      if (c->GetWantsMidi())
        c->OnMidi(msg);
    });
  }
  // Runs even with no editor open.
  OnMidiMsgUI(msg);
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  const IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  const double normalizedValue = normalized ? value : param->ToNormalized(value);
  if (IsAudioThread())
  {
    // The editor may be built or torn down meanwhile: only post the value for the main thread.
    mPendingValues[static_cast<size_t>(paramIdx)].store(normalizedValue, std::memory_order_release);
    // Stored after the slot with release, so the main thread's acquiring exchange of the flag also
    // sees the slot's value.
    mHasPendingValues.store(true, std::memory_order_release);
  }
  else
  {
    // A newer value supersedes one still waiting from the audio thread.
    mPendingValues[static_cast<size_t>(paramIdx)].store(kNoPendingValue, std::memory_order_relaxed);
    if (mGraphics)
      SendNormalizedValueToControls(paramIdx, normalizedValue);
  }
  OnParamChangeUI(paramIdx, EParamSource::kDelegate);
}

void IGEditorDelegate::ApplyPendingParameterValues()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // Clearing the flag before the loop means a value posted during the loop sets it again and is
  // handled at the next check.
  if (!mHasPendingValues.exchange(false, std::memory_order_acq_rel))
    return;
  for (int i = 0; i < NParams(); ++i)
  {
    // Emptying each slot as it is read applies a value at most once; with no editor the values are
    // dropped.
    const double v = mPendingValues[static_cast<size_t>(i)].exchange(kNoPendingValue, std::memory_order_acq_rel);
    if (!std::isnan(v) && mGraphics)
      SendNormalizedValueToControls(i, v);
  }
}

void IGEditorDelegate::SendNormalizedValueToControls(int paramIdx, double normalized)
{
  mGraphics->ForStandardControlsFunc([paramIdx, normalized](IControl* c) {
    // A control may link several values; each one whose parameter index matches receives the
    // value.
    for (int i = 0; i < c->NVals(); ++i)
    {
      if (c->GetParamIdx(i) == paramIdx)
        c->SetValueFromDelegate(normalized, i);
    }
  });
}

bool IGEditorDelegate::SerializeEditorState(IByteChunk& chunk) const
{
  // A closed editor writes the remembered values, all zeros if it was never opened or restored.
  const int32_t w = mGraphics ? mGraphics->Width() : mLastWidth;
  const int32_t h = mGraphics ? mGraphics->Height() : mLastHeight;
  const float scale = mGraphics ? mGraphics->GetDrawScale() : mLastScale;
  bool ok = chunk.Put(w) > 0;
  ok = ok && chunk.Put(h) > 0;
  ok = ok && chunk.Put(scale) > 0;
  return ok;
}

int IGEditorDelegate::UnserializeEditorState(const IByteChunk& chunk, int startPos)
{
  int32_t w = 0;
  int32_t h = 0;
  float scale = 0.f;
  // A negative start skips every read; each read runs only if the one before it left a valid
  // position.
  int pos = startPos < 0 ? -1 : chunk.Get(w, startPos);
  if (pos >= 0)
    pos = chunk.Get(h, pos);
  if (pos >= 0)
    pos = chunk.Get(scale, pos);
  // A stored scale that is not a number counts as none.
  if (!std::isfinite(scale))
    scale = 0.f;

  if (pos < 0)
  {
    // A closed editor keeps what was read but zeroes the scale, so the next open will not resize.
    if (!mGraphics)
    {
      mLastWidth = w;
      mLastHeight = h;
      mLastScale = 0.f;
    }
    return -1;
  }
  if (mGraphics)
  {
    // A stored zero in any field leaves the open editor's size unchanged.
    if (w != 0 && h != 0 && scale != 0.f)
      mGraphics->Resize(w, h, scale, true);
  }
  else
  {
    mLastWidth = w;
    mLastHeight = h;
    mLastScale = scale;
  }
  return pos;
}

} // namespace plugkit::gfx
