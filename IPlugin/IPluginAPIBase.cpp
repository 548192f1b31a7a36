/*
 * Forwards between the plug-in base and a host binding. Names from the config are cut to a fixed
 * length. Editor edits reach the parameter, then the host, then the plug-in. Editor MIDI and
 * system-exclusive messages go into queues for the audio thread. The idle timer drains the queues
 * from the processor back to the editor on each tick, then runs the binding's and the plug-in's
 * idle work. Host queries get neutral default answers.
 */
#include "IPlugin/IPluginAPIBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "IPlugin/IPluginThreadRole.h"

namespace plugkit {

namespace {

// A null text becomes empty, and a longer name keeps only its first kMaxNameLength characters: a
// 200-character name keeps 128.
std::string CutName(const char* text)
{
  return std::string(text ? text : "").substr(0, IPluginAPIBase::kMaxNameLength);
}

} // namespace

IPluginAPIBase::IPluginAPIBase(const Config& config, EAPI plugAPI)
  : IPluginBase(config)
  , mPluginName(CutName(config.pluginName))
  , mProductName(CutName(config.productName))
  , mMakerName(CutName(config.makerName))
  , mMakerID(config.makerId)
  , mPlugAPI(plugAPI)
  , mHasUI(config.hasEditor)
  , mHostResize(config.hostMayResize)
  , mBundleID(config.bundleId ? config.bundleId : "")
  , mAppGroupID(config.appGroupId ? config.appGroupId : "")
{
  SetEditorSize(config.editorWidth, config.editorHeight);
  SetSizeConstraints(config.minWidth, config.maxWidth, config.minHeight, config.maxHeight);
}

// The timer's callback calls OnTimer on this object. The queues are declared after mTimer, so
// without the reset here they would be destroyed before it.
IPluginAPIBase::~IPluginAPIBase()
{
  if (mTimer)
    mTimer->Stop();
  mTimer.reset();
}

// With no parameters any data matches. The start is computed in 64 bits so a large startPos cannot
// overflow: 3 parameters from startPos 2 begin at byte 16 and need 40 bytes.
bool IPluginAPIBase::CompareState(const uint8_t* data, int dataSize, int startPos) const
{
  if (NParams() == 0)
    return true;
  const int64_t begin = int64_t{startPos} * 8;
  if (!data || startPos < 0 || begin + int64_t{NParams()} * 8 > dataSize)
    return false;
  for (int i = 0; i < NParams(); ++i)
  {
    double stored = 0.0;
    // memcpy reads values that need not be aligned in the chunk.
    std::memcpy(&stored, data + begin + int64_t{i} * 8, sizeof(stored)); // little-endian, as chunks are
    const float current = static_cast<float>(GetParam(i)->Value());
    // The negated comparison also counts a NaN on either side as different.
    if (!(std::fabs(current - static_cast<float>(stored)) < 1e-5f))
      return false;
  }
  return true;
}

bool IPluginAPIBase::OnHostRequestingAboutBox() { return false; }

bool IPluginAPIBase::OnHostRequestingProductHelp() { return false; }

void IPluginAPIBase::OnHostIdentified() {}

// Only a count from 1 to NParams() - 1 yields anything, and then the first count indices: 10
// parameters and count 3 give 0, 1, 2, while count 10 gives none.
void IPluginAPIBase::OnHostRequestingImportantParameters(int count, std::vector<int>& results)
{
  if (count < 1 || count >= NParams())
    return;
  for (int i = 0; i < count; ++i)
    results.push_back(i);
}

// Only the size whose width and height sum to zero, such as (0, 0), is accepted.
bool IPluginAPIBase::OnHostRequestingSupportedViewConfiguration(int width, int height) { return width + height == 0; }

void IPluginAPIBase::OnHostSelectedViewConfiguration(int, int) {}

bool IPluginAPIBase::GetMidiNoteText(int, TextString& text) const
{
  text.Set("");
  return false;
}

void* IPluginAPIBase::GetAAXViewInterface() { return nullptr; }

void IPluginAPIBase::OnIdle() {}

void IPluginAPIBase::GetTrackColor(int& r, int& g, int& b) { r = g = b = 0; }

void IPluginAPIBase::GetTrackName(TextString&) {}

int IPluginAPIBase::GetTrackIndex() { return 0; }

void IPluginAPIBase::GetTrackNamespace(TextString&) {}

int IPluginAPIBase::GetTrackNamespaceIndex() { return 0; }

// An unknown index is dropped. The queue holds plain values, so a normalized value is converted
// before it is pushed.
void IPluginAPIBase::SendParameterValueFromAPI(int paramIdx, double value, bool normalized)
{
  const IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  mParamChangeFromProcessor.Push({paramIdx, normalized ? param->FromNormalized(value) : value});
}

void IPluginAPIBase::HostSpecificInit() {}

bool IPluginAPIBase::EditorResize(int, int) { return false; }

void IPluginAPIBase::BeginInformHostOfParamChange(int) {}

void IPluginAPIBase::EndInformHostOfParamChange(int) {}

void IPluginAPIBase::InformHostOfParamChange(int, double) {}

void IPluginAPIBase::TransmitMidiMsgFromProcessor(const IMidiMsg&) {}

void IPluginAPIBase::TransmitSysExDataFromProcessor(const SysExData&) {}

// The plain value is noted before the host hears of the edit. A value the host stores during
// InformHostOfParamChange then shows as a difference. The plug-in hears of the change either way.
bool IPluginAPIBase::SetParameterValue(int paramIdx, double normalizedValue)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  IParam* param = GetParam(paramIdx);
  if (!param)
    return false;
  param->SetNormalized(normalizedValue);
  const double sent = param->Value();
  InformHostOfParamChange(paramIdx, normalizedValue);
  // The binding stores a value the host answered with meanwhile; the edit reports whichever stands.
  const bool kept = param->Value() == sent;
  OnParamChange(paramIdx, EParamSource::kUI, -1);
  return kept;
}

// When the host replaced the value, the editor is sent the parameter's value now instead of the
// one it sent.
void IPluginAPIBase::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (!GetParam(paramIdx))
    return;
  if (SetParameterValue(paramIdx, normalizedValue))
    IEditorDelegate::SendParameterValueFromUI(paramIdx, normalizedValue);
  else
    SendParameterValueFromDelegate(paramIdx, GetParam(paramIdx)->GetNormalized(), true); // the editor shows the host's
}

void IPluginAPIBase::BeginInformHostOfParamChangeFromUI(int paramIdx)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  BeginInformHostOfParamChange(paramIdx);
}

void IPluginAPIBase::EndInformHostOfParamChangeFromUI(int paramIdx)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  EndInformHostOfParamChange(paramIdx);
}

// Each value is reported without a begin or end edit around it.
void IPluginAPIBase::DirtyParametersFromUI()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  for (int i = 0; i < NParams(); ++i)
    InformHostOfParamChange(i, GetParam(i)->GetNormalized());
}

bool IPluginAPIBase::EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // A resize needing no platform step succeeds without asking the host.
  return needsPlatformResize ? EditorResize(viewWidth, viewHeight) : true;
}

void IPluginAPIBase::SendMidiMsgFromUI(const IMidiMsg& msg) { DeferMidiMsg(msg); }

void IPluginAPIBase::SendSysexMsgFromUI(const ISysEx& msg) { DeferSysexMsg(msg); }

void IPluginAPIBase::SendArbitraryMsgFromUI(int msgTag, int ctrlTag, int dataSize, const void* pData)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  OnMessage(msgTag, ctrlTag, dataSize, pData);
}

void IPluginAPIBase::DeferMidiMsg(const IMidiMsg& msg)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  mMidiMsgsFromEditor.Push(msg);
}

void IPluginAPIBase::DeferSysexMsg(const ISysEx& msg)
{
  // A message of size zero or without data is still queued, with its offset and size but no bytes
  // copied.
  PLUGKIT_ASSERT_MAIN_THREAD();
  // A message the cell cannot hold whole is dropped: a cut system-exclusive message is a different one.
  if (msg.mSize < 0 || msg.mSize > SysExData::kMaxSize)
    return;
  SysExData data;
  data.mOffset = msg.mOffset;
  data.mSize = msg.mSize;
  if (msg.mData && msg.mSize > 0)
    std::memcpy(data.mData, msg.mData, static_cast<size_t>(msg.mSize));
  mSysExDataFromEditor.Push(data);
}

// The identity is set first so HostSpecificInit and OnHostIdentified can read it.
void IPluginAPIBase::SetHost(const char* name, int32_t version)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  mHostName = name ? name : "";
  SetHostIdentity(LookUpHost(mHostName.c_str()), version);
  HostSpecificInit();
  OnHostIdentified();
}

void IPluginAPIBase::CreateTimer()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // The old timer goes before the new one is made, so two never run at once.
  mTimer.reset();
  mTimer = Timer::Create([this](Timer& timer) { OnTimer(timer); }, kIdleTimerIntervalMs);
}

// Only the MIDI and system-exclusive queues are drained here; parameter changes from the processor
// are left to others.
void IPluginAPIBase::OnTimer(Timer&)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // At most one queue's worth each: a producer that keeps pushing cannot hold the main thread here.
  IMidiMsg msg;
  for (int i = 0; i < MidiQueue::kCapacity && mMidiMsgsFromProcessor.Pop(msg); ++i)
    SendMidiMsgFromDelegate(msg);
  SysExData data;
  for (int i = 0; i < SysExQueue::kCapacity && mSysExDataFromProcessor.Pop(data); ++i)
    SendSysexMsgFromDelegate(ISysEx{data.mOffset, data.mData, data.mSize});
  OnBindingIdle();
  OnIdle();
}

const char* IPluginAPIBase::GetAPIStr() const
{
  // Format codes hosts and tools share; a code outside them has no name.
  static constexpr const char* kNames[] = {"VST2", "VST3", "AU", "AUv3", "AAX", "APP", "WAM", "WEB", "CLAP"};
  // The enum's value indexes the table.
  const int code = static_cast<int>(mPlugAPI);
  return code >= 0 && code < static_cast<int>(std::size(kNames)) ? kNames[code] : "";
}

const char* IPluginAPIBase::GetArchStr()
{
#if defined(__x86_64__)
  return "x86-64";
#elif defined(__aarch64__)
  return "arm64";
#else
  return "";
#endif
}

void IPluginAPIBase::GetBuildInfoStr(TextString& text, const char* date, const char* time) const
{
  TextString version;
  GetPluginVersionStr(version);
  // "%.5s" keeps hours and minutes of the time text, so "14:03:59" prints "14:03". A null date or
  // time prints as empty.
  text.SetFormatted(256, "%s %s (%s), built on %s at %.5s ", version.Get(), GetAPIStr(), GetArchStr(), date ? date : "",
                    time ? time : "");
}

} // namespace plugkit
