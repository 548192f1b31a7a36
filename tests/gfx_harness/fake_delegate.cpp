/*
 * Stands in for the plug-in behind a headless editor. Calls from the editor are logged as short
 * strings in call order, and edits are forwarded to the fake component handler when one is set. An
 * optional host answer can replace an edited value and push it back to the controls.
 * Parameter-change notices may arrive from another thread, so they are kept under a mutex with an
 * atomic count.
 */
#include "tests/gfx_harness/fake_delegate.h"

#include <fmt/format.h>

#include "IPlugin/IPluginParameter.h"

namespace plugkit::gfx::test {

FakeDelegate::FakeDelegate(int nParams)
  : IGEditorDelegate(nParams)
{}

void FakeDelegate::UseHeadlessEditor(HeadlessPlatform& platform, DrawRecorder& recorder, int w, int h, float scale)
{
  // The platform and recorder are captured by reference, so they must outlive every editor this
  // function makes.
  SetMakeGraphicsFunc([this, &platform, &recorder, w, h, scale]() -> std::unique_ptr<IGfx> {
    return std::make_unique<HeadlessGfx>(*this, platform, recorder, w, h, 60, scale);
  });
}

void FakeDelegate::BeginInformHostOfParamChangeFromUI(int paramIdx)
{
  log.push_back(fmt::format("begin {}", paramIdx));
  // The handler is optional; without one, begin and end are only logged.
  if (handler)
    handler->beginEdit(static_cast<Steinberg::Vst::ParamID>(paramIdx));
}

void FakeDelegate::EndInformHostOfParamChangeFromUI(int paramIdx)
{
  log.push_back(fmt::format("end {}", paramIdx));
  if (handler)
    handler->endEdit(static_cast<Steinberg::Vst::ParamID>(paramIdx));
}

void FakeDelegate::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  // {:g} prints the value compactly, for example 0.5 as "send 5 0.5".
  log.push_back(fmt::format("send {} {:g}", paramIdx, normalizedValue));
  IParam* param = GetParam(paramIdx);
  if (param)
    param->SetNormalized(normalizedValue);
  // The host sees the editor's value before any host answer is applied.
  if (handler)
    handler->performEdit(static_cast<Steinberg::Vst::ParamID>(paramIdx), normalizedValue);
  // The plug-in takes a host's answer and sends it to the controls.
  if (param && hostsAnswer && hostsAnswer(normalizedValue) != normalizedValue)
  {
    param->SetNormalized(hostsAnswer(normalizedValue));
    SendParameterValueFromDelegate(paramIdx, param->GetNormalized(), true);
  }
}

bool FakeDelegate::EditorResizeFromUI(int viewWidth, int viewHeight, bool)
{
  log.push_back(fmt::format("resize {} {}", viewWidth, viewHeight));
  // The needsPlatformResize flag is ignored, and the test's answer is returned as is.
  return resizeAnswer;
}

void FakeDelegate::SendMidiMsgFromUI(const IMidiMsg& msg)
{
  log.push_back(fmt::format("midi {} {} {}", msg.mStatus, msg.mData1, msg.mData2));
}

void FakeDelegate::SendArbitraryMsgFromUI(int msgTag, int ctrlTag, int dataSize, const void*)
{
  // Only the size of the payload is logged, not its bytes.
  log.push_back(fmt::format("msg {} {} {}", msgTag, ctrlTag, dataSize));
}

void FakeDelegate::OnParamChangeUI(int paramIdx, EParamSource source)
{
  // This may run off the main thread, so the log grows under the lock.
  std::lock_guard<std::mutex> lock(mParamChangeLock);
  mParamChangesUI.push_back(fmt::format("{} source {}", paramIdx, static_cast<int>(source)));
  // The count is atomic, so NParamChangesUI can read it without taking the lock.
  ++mNParamChangesUI;
}

std::vector<std::string> FakeDelegate::ParamChangesUI() const
{
  std::lock_guard<std::mutex> lock(mParamChangeLock);
  // A copy is returned, so callers never hold a reference into the guarded vector.
  return mParamChangesUI;
}

void FakeDelegate::OnMidiMsgUI(const IMidiMsg& msg) { midiUI.push_back(msg); }

void FakeDelegate::OnUIOpen() { log.push_back("open"); }

void FakeDelegate::OnUIClose() { log.push_back("close"); }

} // namespace plugkit::gfx::test
