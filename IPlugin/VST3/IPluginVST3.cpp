#include "IPlugin/VST3/IPluginVST3.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "IPlugin/IPluginThreadRole.h"
#include "IPlugin/VST3/IPluginVST3_Parameter.h"
#include "IPlugin/VST3/IPluginVST3_Strings.h"
#include "IPlugin/VST3/IPluginVST3View.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace plugkit {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The speaker arrangement every bus of nChans channels gets.
SpeakerArrangement ArrangementForChannels(int nChans)
{
  switch (nChans)
  {
  case 1: return 0x80000; // mono
  case 2: return 0x3;     // stereo
  case 3: return 0x7;
  case 4: return 0xF00000; // first-order ambisonics
  case 5: return 0x37;
  case 6: return 0x3F;
  case 7: return 0xF7;
  case 8: return 0x63F;
  case 9: return 0x7C000F00000; // second-order ambisonics
  case 10: return 0x300063F;
  case 16: return 0x3FFC000F00000; // third-order ambisonics
  default: return 0;
  }
}

constexpr ProgramListID kPresetListId = IPluginVST3ProcessorBase::kPresetParamId;
constexpr int kStateReadSize = 128;

} // namespace

IPluginVST3::IPluginVST3(const InstanceInfo&, const Config& config)
  : IPluginAPIBase(config, kAPIVST3)
  , IGEditorDelegate(config.nParams)
  , IPluginVST3ProcessorBase(config, *this)
{
  BindParameters(parameters);
  mHostLatency.store(GetLatency(), std::memory_order_relaxed);
  CreateTimer();
}

IPluginVST3::~IPluginVST3() { DetachRunLoop(); }

void IPluginVST3::SetLatency(int samples)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  IPluginProcessor::SetLatency(samples);
  AnnounceIfChanged(GetLatency(), mHostLatency, kLatencyChanged);
}

void IPluginVST3::SetIdleClock(std::function<uint64_t()> clock)
{
  mIdleClock = clock ? std::move(clock) : std::function<uint64_t()>(MonotonicMs);
}

bool IPluginVST3::OnMainThread() const { return std::this_thread::get_id() == mMainThread && !IsAudioThread(); }

void IPluginVST3::AnnounceIfChanged(int value, std::atomic<int>& heard, int32 restartFlag)
{
  // Off the main thread (or before the host gave its handler) the idle tick tells the host later.
  if (!componentHandler || !OnMainThread() || heard.load(std::memory_order_relaxed) == value)
    return;
  heard.store(value, std::memory_order_relaxed);
  RestartComponent(restartFlag);
}

void IPluginVST3::RestartComponent(int32 flags)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  mRestarts.Ask(flags, componentHandler);
}

void IPluginVST3::GetTrackColor(int& r, int& g, int& b)
{
  const uint32_t color = GetChannelColor();
  r = static_cast<int>((color >> 16) & 0xFF);
  g = static_cast<int>((color >> 8) & 0xFF);
  b = static_cast<int>(color & 0xFF);
}

void IPluginVST3::GetTrackName(TextString& name) { name = GetChannelName(); }

int IPluginVST3::GetTrackIndex() { return GetChannelIndex(); }

void IPluginVST3::GetTrackNamespace(TextString& name) { name = GetChannelNamespace(); }

int IPluginVST3::GetTrackNamespaceIndex() { return GetChannelNamespaceIndex(); }

bool IPluginVST3::EditorResize(int width, int height)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (!HasUI())
    return true;
  // The host frame is asked once the editor view exists; until then only the size is kept.
  SetEditorSize(width, height);
  if (mView)
    mView->ResizeHostFrame();
  return true;
}

void IPluginVST3::BeginInformHostOfParamChange(int paramIdx)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  beginEdit(static_cast<ParamID>(paramIdx));
}

void IPluginVST3::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  NoteStateChange();
  // The controller's own parameter holds what the host is told, whatever changed it (the editor, a
  // mapped MIDI controller drained on idle, the plug-in itself): getParamNormalized answers the same.
  const double inUse = TakeValueInUse(paramIdx, normalizedValue);
  HostValues().Heard(paramIdx, inUse);
  // What the host read before is no value of its own any more: writing it is a change.
  HostValues().ForgetRead(paramIdx);
  const IParam* param = GetParam(paramIdx);
  const double plain = param ? param->Value() : 0.0;
  const EditInFlight outer = std::exchange(mEditInFlight, EditInFlight{paramIdx, inUse, plain, false});
  performEdit(static_cast<ParamID>(paramIdx), inUse);
  mEditInFlight = outer;
}

bool IPluginVST3::TakeHostsAnswer(int paramIdx, ParamValue value)
{
  IParam* param = GetParam(paramIdx);
  if (!param || std::isnan(value))
    return false;
  const double unit = HostUnitValue(value);
  param->SetNormalized(unit);
  HostValues().Heard(paramIdx, TakeValueInUse(paramIdx, unit));
  return true;
}

void IPluginVST3::RestoreEditInFlight()
{
  const int paramIdx = mEditInFlight.paramIdx;
  if (IParam* param = GetParam(paramIdx))
    param->Set(mEditInFlight.plain);
  if (Parameter* object = getParameterObject(static_cast<ParamID>(paramIdx)))
    object->setNormalized(mEditInFlight.value);
  HostValues().Heard(paramIdx, mEditInFlight.value);
}

bool IPluginVST3::IsEchoOfEditInFlight(ParamID tag, ParamValue value) const
{
  // A host may keep the value it was told in single precision and echo that.
  return mEditInFlight.paramIdx >= 0 && tag == static_cast<ParamID>(mEditInFlight.paramIdx) &&
         SameForHost(value, mEditInFlight.value);
}

void IPluginVST3::EndInformHostOfParamChange(int paramIdx)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  endEdit(static_cast<ParamID>(paramIdx));
}

void IPluginVST3::InformHostOfParameterDetailsChange()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (componentHandler)
    RestartComponent(kParamTitlesChanged);
}

int IPluginVST3::InformHostOfParameterValuesChange()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  NoteStateChange();
  const int stale = UpdateParams(*this);
  // Restoring a state the host set: the restore decides once it is complete.
  if (mStaleInHostState >= 0)
  {
    mStaleInHostState += stale;
    return stale;
  }
  // Values the host wrote itself, through the controller or a block, are no news to it.
  const int news = TakeHostNews();
  // A host that holds its lock across restores may not tick its loop at all while the plug-in's window
  // is closed, so the next block of its engine may tell it.
  if (news > 0 && componentHandler)
    mRestarts.AnnounceValues(componentHandler);
  return news;
}

int IPluginVST3::TakeHostNews()
{
  int news = 0;
  for (int i = 0; i < NParams(); ++i)
    news += HostValues().TakeNews(i, GetParam(i)->GetNormalized()) ? 1 : 0;
  return news;
}

void IPluginVST3::AskHostToRereadValues(int stale)
{
  TakeHostNews();
  // A host that holds its lock across a restore reads every value itself after it, those a new
  // instance had still to announce too.
  if (mRestarts.HostLocksAcrossRestore())
  {
    mRestarts.DropValuesRequest();
    return;
  }
  // A host restoring state while it handles a restart reads the values as part of that: asking
  // again would start the next round of the same restart.
  if (stale > 0 && !mRestarts.Sending())
    RestartComponent(kParamValuesChanged);
}

void IPluginVST3::AskHostToRereadHeldValues(int behind)
{
  // A host that holds its lock across a restore reads every value itself after it; one restoring
  // state while it handles a restart reads them as part of that.
  if (behind > 0 && !mRestarts.HostLocksAcrossRestore() && !mRestarts.Sending())
    RestartComponent(kParamValuesChanged);
}

double IPluginVST3::TakeValueInUse(int paramIdx, double normalizedValue)
{
  // A stepped parameter plays its step, not the normalised value near it that reached it.
  if (const IParam* param = GetParam(paramIdx))
    normalizedValue = param->ToNormalized(param->FromNormalized(normalizedValue));
  if (Parameter* object = getParameterObject(static_cast<ParamID>(paramIdx)))
    object->setNormalized(normalizedValue);
  return normalizedValue;
}

void IPluginVST3::InformHostOfPresetChange() {}

void IPluginVST3::DirtyParametersFromUI()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  startGroupEdit();
  for (int i = 0; i < NParams(); ++i)
  {
    if (Parameter* object = getParameterObject(static_cast<ParamID>(i)))
      object->setNormalized(GetParam(i)->GetNormalized());
  }
  IPluginAPIBase::DirtyParametersFromUI();
  finishGroupEdit();
}

void IPluginVST3::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  NoteStateChange();
  TakeValueInUse(paramIdx, normalizedValue);
  const int outer = std::exchange(mEditorEdit, paramIdx);
  IPluginAPIBase::SendParameterValueFromUI(paramIdx, normalizedValue);
  mEditorEdit = outer;
}

tresult PLUGIN_API IPluginVST3::initialize(FUnknown* context)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  const tresult result = SingleComponentEffect::initialize(context);
  if (result != kResultOk)
    return result;

  int inConfig = 0;
  int outConfig = 0;
  MaxNBuses(kInput, &inConfig);
  const int nOutBuses = MaxNBuses(kOutput, &outConfig);
  AddAudioBuses(kInput, inConfig);
  AddAudioBuses(kOutput, outConfig);
  if (GetPlugType() == kPlugTypeMidiEffect && nOutBuses == 0)
    addAudioOutput(STR16("Dummy Output"), 0, kMain, 0);
  if (DoesMIDIIn())
    addEventInput(STR16("MIDI Input"), 1, kMain, BusInfo::kDefaultActive)->setActive(true);
  if (DoesMIDIOut())
    addEventOutput(STR16("MIDI Output"), 1, kMain, BusInfo::kDefaultActive)->setActive(true);

  Initialize(*this, *this, GetPlugType() == kPlugTypeInstrument, DoesMIDIIn());
  // A host reads the values its parameter objects hold now.
  TakeHostNews();

  if (GetHost() == kHostUninit && context)
  {
    IHostApplication* app = nullptr;
    if (context->queryInterface(IHostApplication::iid, reinterpret_cast<void**>(&app)) == kResultOk && app)
    {
      String128 name{};
      if (app->getName(name) == kResultOk)
        SetHost(UTF16ToUTF8(name, 128).c_str(), 0);
      app->release();
    }
  }

  if (IPtr<Linux::IRunLoop> hostLoop = IPluginVST3RunLoop::QueryRunLoop(context))
  {
    mRunLoop = std::make_unique<IPluginVST3RunLoop>(hostLoop);
    AttachTimer(mRunLoop.get());
  }

  mRestarts.SetHostLocksAcrossRestore(IsArdourBased(GetHost()));
  OnHostIdentified();
  OnParamReset(EParamSource::kReset);
  return kResultOk;
}

tresult PLUGIN_API IPluginVST3::terminate()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  DetachRunLoop();
  Uninitialize();
  return SingleComponentEffect::terminate();
}

void IPluginVST3::AddAudioBuses(ERoute direction, int configIdx)
{
  const IOConfig* config = GetIOConfig(configIdx);
  if (!config)
    return;
  const int nBuses = config->NBuses(direction);
  for (int b = 0; b < nBuses; ++b)
  {
    TextString name;
    GetBusName(direction, b, nBuses, name);
    String128 name16{};
    UTF8ToUTF16(name.Get(), name16, 128);
    const SpeakerArrangement arrangement = ArrangementForChannels(config->NChansOnBus(direction, b));
    const BusType type = b == 0 ? kMain : kAux;
    const int32 flags = b == 0 ? BusInfo::kDefaultActive : 0;
    AudioBus* bus = direction == kInput ? addAudioInput(name16, arrangement, type, flags)
                                        : addAudioOutput(name16, arrangement, type, flags);
    // A default-active bus is active until the host says otherwise.
    bus->setActive(b == 0);
  }
}

tresult PLUGIN_API IPluginVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // Ardour and Mixbus map their own ports onto the buses as declared: agree, and keep the buses.
  if (IsArdourBased(GetHost()))
    return kResultTrue;
  SetChannelConnections(kInput, 0, MaxNChannels(kInput), false);
  SetChannelConnections(kOutput, 0, MaxNChannels(kOutput), false);
  if (numIns < 0 || numOuts < 0 || numIns > MaxNBuses(kInput) || numOuts > MaxNBuses(kOutput))
    return kResultFalse;
  if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
    return kResultFalse;

  std::vector<int> inChans;
  std::vector<int> outChans;
  for (int32 i = 0; i < numIns; ++i)
    inChans.push_back(std::popcount(static_cast<uint64>(inputs[i])));
  for (int32 i = 0; i < numOuts; ++i)
    outChans.push_back(std::popcount(static_cast<uint64>(outputs[i])));
  const int configIdx = GetIOConfigWithChanCounts(inChans, outChans);
  if (configIdx < 0)
    return kResultFalse;

  removeAudioBusses();
  AddAudioBuses(kInput, configIdx);
  AddAudioBuses(kOutput, configIdx);
  return kResultTrue;
}

tresult PLUGIN_API IPluginVST3::setActive(TBool state)
{
  HandlingScope handling(HostCallHandler());
  SetActive(state != 0);
  // Some hosts switch activation from a worker thread; idle work then waits for the main thread.
  PollIdle();
  return kResultOk;
}

tresult PLUGIN_API IPluginVST3::setupProcessing(ProcessSetup& setup)
{
  const bool taken = SetupProcessing(setup, processSetup);
  // Which thread asked, and the blocks the plug-in is set up for now, decide where a restart may go
  // out from a block (a freeze sets up its own from its thread).
  mRestarts.SetUpBy(ThreadToken(), processSetup.maxSamplesPerBlock);
  return taken ? kResultOk : kResultFalse;
}

tresult PLUGIN_API IPluginVST3::setProcessing(TBool state)
{
  SetProcessing(state != 0);
  return kResultOk;
}

tresult PLUGIN_API IPluginVST3::process(ProcessData& data)
{
  {
    AudioThreadScope audioThread;
    Process(data, processSetup, audioInputs, audioOutputs);
  }
  // A latency the block's own values changed (oversampling automated in it) is news from its end.
  if (componentHandler && GetLatency() != mHostLatency.load(std::memory_order_relaxed))
    mRestarts.LatencyChangedInBlock();
  mRestarts.BlockEnded();
  mRestarts.AfterBlock(componentHandler);
  return kResultOk;
}

tresult PLUGIN_API IPluginVST3::canProcessSampleSize(int32 symbolicSampleSize)
{
  return CanProcessSampleSize(symbolicSampleSize) ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API IPluginVST3::getLatencySamples()
{
  const int latency = GetLatency();
  mHostLatency.store(latency, std::memory_order_relaxed);
  return static_cast<uint32>(std::max(latency, 0));
}

uint32 PLUGIN_API IPluginVST3::getTailSamples()
{
  const int tail = GetTailSize();
  return tail == INT_MAX ? kInfiniteTail : static_cast<uint32>(std::max(tail, 0));
}

tresult PLUGIN_API IPluginVST3::getState(IBStream* state)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  HandlingScope handling(HostCallHandler());
  PollIdle();
  StoreWhatPlays();
  if (!state)
    return kInvalidArgument;
  IByteChunk chunk(IByteChunk::kDefaultGrowStep);
  if (!SerializeState(chunk))
    return kResultFalse;
  const BypassWord bypassBytes = CurrentBypassWord();
  int32 written = 0;
  // A stream that took less than everything would hold a state that cannot be restored.
  if (chunk.Size() > 0 &&
      (state->write(chunk.GetData(), chunk.Size(), &written) != kResultOk || written != chunk.Size()))
    return kResultFalse;
  written = 0;
  if (state->write(const_cast<uint8*>(bypassBytes.data()), 4, &written) != kResultOk || written != 4)
    return kResultFalse;
  mGivenState.assign(chunk.GetData(), chunk.GetData() + chunk.Size());
  mGivenState.insert(mGivenState.end(), bypassBytes.begin(), bypassBytes.end());
  mGivenAtChange = mStateChanges;
  return kResultOk;
}

IPluginVST3::BypassWord IPluginVST3::CurrentBypassWord() const
{
  // Blocks only carry bypass values the host showed when it gathered them. So a switch has either not
  // reached the processor yet (a host that reloads on a restart reads the state before its next
  // block), or the newest block that carried a bypass value carried the switch and the processor
  // plays it. Either way the word is the switch; the processor's own flag is not read for it, since
  // a block gathered before the switch may be changing it right now.
  const bool bypassed = mHostBypassSwitch.value_or(GetBypassed());
  return {bypassed ? uint8{1} : uint8{0}, 0, 0, 0};
}

void IPluginVST3::NoteHostBypassSwitch(bool on) { mHostBypassSwitch = on; }

bool IPluginVST3::HoldsState(const IByteChunk& stream) const
{
  // Exactly what getState would write now: any other byte, the bypass word included, is a real load.
  const BypassWord bypass = CurrentBypassWord();
  IByteChunk current(IByteChunk::kDefaultGrowStep);
  if (!SerializeState(current))
    return false;
  if (current.PutBytes(bypass.data(), static_cast<int>(bypass.size())) == 0)
    return false;
  const auto same = [&stream](const uint8* data, size_t size) {
    return size == static_cast<size_t>(stream.Size()) && std::memcmp(data, stream.GetData(), size) == 0;
  };
  if (same(current.GetData(), static_cast<size_t>(current.Size())))
    return true;
  // What the host last got, written back while blocks moved what plays (qtractor's engine runs between
  // its getState and setState): still the state the plug-in holds.
  return mGivenAtChange == mStateChanges && !mGivenState.empty() && same(mGivenState.data(), mGivenState.size());
}

int IPluginVST3::CatchUpWithWhatPlays()
{
  int behind = 0;
  for (int i = 0; i < NParams(); ++i)
  {
    Parameter* object = getParameterObject(static_cast<ParamID>(i));
    const double plays = GetParam(i)->GetNormalized();
    if (!object || object->getNormalized() == plays)
      continue;
    object->setNormalized(plays);
    // A value the plug-in keeps from the host is no news to announce, only what it reads.
    if (KeepsValueFromHost(i))
      continue;
    HostValues().Heard(i, plays);
    ++behind;
  }
  const BypassWord bypass = CurrentBypassWord();
  if (IPluginVST3BypassParameter* shown = GetBypassParameter();
      shown && (shown->getNormalized() > 0.5) != (bypass[0] != 0))
  {
    shown->setNormalized(bypass[0] != 0 ? 1.0 : 0.0);
    ++behind;
  }
  return behind;
}

tresult PLUGIN_API IPluginVST3::setState(IBStream* state)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // A restored editor size is asked of the host, which may close the editor there.
  HandlingScope handling(HostCallHandler());
  const bool outer = mRestarts.EnterSetState();
  const tresult result = RestoreHostState(state);
  mRestarts.LeaveSetState(outer);
  return result;
}

tresult IPluginVST3::RestoreHostState(IBStream* state)
{
  PollIdle();
  StoreWhatPlays();
  if (!state)
    return kInvalidArgument;

  // The whole rest of the stream, bypass word included, read in small pieces.
  IByteChunk chunk(IByteChunk::kDefaultGrowStep);
  uint8 buffer[kStateReadSize];
  for (;;)
  {
    int32 nRead = 0;
    const tresult result = state->read(buffer, kStateReadSize, &nRead);
    if (nRead <= 0)
      break;
    nRead = std::min(nRead, kStateReadSize);
    if (result != kResultOk)
    {
      // This host reports failure on the last piece it still delivers.
      if (GetHost() == kHostWaveLab && chunk.PutBytes(buffer, nRead) == 0)
        return kResultFalse;
      break;
    }
    if (chunk.PutBytes(buffer, nRead) == 0)
      return kResultFalse;
  }

  // The state the plug-in holds (qtractor writes back the state it has just read after every restart)
  // changes nothing a user has: no restore, so the undo history, the identity and a morph session
  // stay. The controller's objects take what plays; only a host whose controller was behind what
  // plays (a write or a mapped controller that only blocks carried) is told to read the values, or it
  // would take its older ones back.
  if (HoldsState(chunk))
  {
    AskHostToRereadHeldValues(CatchUpWithWhatPlays());
    return kResultOk;
  }

  // Positions are counted from where the stream stood when the restore began. Changes the restore
  // reports meanwhile are counted, not sent: the host hears once, below.
  NoteStateChange();
  mStaleInHostState = 0;
  const int pos = UnserializeState(chunk, 0);
  if (pos < 0)
  {
    // The reader has announced its parameters either way: the host's objects must follow them.
    const int stale = std::exchange(mStaleInHostState, -1) + UpdateParams(*this);
    AskHostToRereadValues(stale);
    return kResultFalse;
  }
  int32_t bypass = 0;
  chunk.Get(bypass, pos); // a stream without the word leaves bypass off
  // What plays matches what the host shows: a host that shows the restored bypass never resends it.
  // The state's word replaces any switch the host made before.
  SetBypassed(bypass > 0);
  mHostBypassSwitch.reset();
  int stale = UpdateParams(*this, static_cast<double>(bypass));
  OnRestoreState();
  stale += std::exchange(mStaleInHostState, -1) + UpdateParams(*this);
  // At once: a host with no run loop and no later call would otherwise keep showing the old values.
  AskHostToRereadValues(stale);
  return kResultOk;
}

tresult PLUGIN_API IPluginVST3::setComponentHandler(IComponentHandler* handler)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  const tresult result = SingleComponentEffect::setComponentHandler(handler);
  if (handler)
  {
    mRestarts.HandlerGiven();
    // A new host reads the latency when it activates the plug-in: only later changes are news.
    mHostLatency.store(GetLatency(), std::memory_order_relaxed);
  }
  return result;
}

void IPluginVST3::OnBindingIdle()
{
  if (componentHandler && mRestarts.TakeValuesUnannounced())
  {
    TakeHostNews();
    mRestarts.AnnounceValues(componentHandler);
  }
  // What waited for a host's restart call to return, when more came than one round sends, or for
  // this tick.
  mRestarts.Flush(componentHandler);
  AnnounceIfChanged(GetLatency(), mHostLatency, kLatencyChanged);
}

tresult PLUGIN_API IPluginVST3::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
  if (paramIndex < 0 || paramIndex >= getParameterCount())
    return kInvalidArgument;
  return SingleComponentEffect::getParameterInfo(paramIndex, info);
}

ParamValue PLUGIN_API IPluginVST3::getParamNormalized(ParamID tag)
{
  // Whatever the host reads finds what plays in the parameters.
  if (OnMainThread())
    StoreWhatPlays();
  if (tag >= static_cast<ParamID>(NParams()))
  {
    HandlingScope handling(HostCallHandler());
    PollIdle();
    return SingleComponentEffect::getParamNormalized(tag);
  }
  const int paramIdx = static_cast<int>(tag);
  const double read = ValueForHostRead(paramIdx);
  HostValues().Read(paramIdx, read);
  return read;
}

double IPluginVST3::ValueForHostRead(int paramIdx)
{
  // Read while the host takes in an announcement of the values, or from another thread than the main
  // one: what plays, from the parameter's atomic value (no lock, no allocation there). The host's own
  // writes reach the parameters with the blocks that carry them, and the controller's objects only
  // later; values the plug-in keeps from the host never reach the objects until a restore.
  if (mRestarts.ReadsWhatPlays() || std::this_thread::get_id() != mMainThread)
    return GetParam(paramIdx)->GetNormalized();
  HandlingScope handling(HostCallHandler());
  PollIdle();
  // A value the plug-in keeps from the host (never told of it, as an edit) is still what the host
  // reads: a host that writes back what it read (qtractor after every restart) changes nothing.
  if (OnMainThread() && KeepsValueFromHost(paramIdx))
    return GetParam(paramIdx)->GetNormalized();
  return SingleComponentEffect::getParamNormalized(static_cast<ParamID>(paramIdx));
}

tresult PLUGIN_API IPluginVST3::setParamNormalized(ParamID tag, ParamValue value)
{
  HandlingScope handling(HostCallHandler());
  // What the write lands on is what plays.
  if (OnMainThread())
    StoreWhatPlays();
  if (mEditInFlight.paramIdx >= 0 && tag == static_cast<ParamID>(mEditInFlight.paramIdx))
  {
    const bool editors = mEditInFlight.paramIdx == mEditorEdit;
    // JUCE-based hosts write an edit back while they handle its performEdit. The echo is the edit the
    // plug-in is reporting, not a host change: the edit stays the editor's (its undo step, the
    // modified mark), and the parameter keeps the value it already plays.
    if (IsEchoOfEditInFlight(tag, value))
    {
      // Unless the host answered with another value first (an automation lane that answers, then
      // re-applies the touch): its last write counts, and that is the edit's own value again.
      if (!std::exchange(mEditInFlight.answered, false))
        return kResultOk;
      if (editors)
      {
        RestoreEditInFlight();
        return kResultOk;
      }
      value = mEditInFlight.value;
    }
    else
    {
      mEditInFlight.answered = true;
      // A host may answer the edit with a value of its own instead (an automation lane that has the
      // last word, a host that quantises): that value is the edit's, and the editor's edit reports it.
      if (editors)
        return TakeHostsAnswer(mEditInFlight.paramIdx, value) ? kResultOk : kResultFalse;
    }
  }
  const bool taken = SetParamNormalized(*this, HostValues(), tag, value);
  if (taken)
    NoteStateChange();
  if (taken && tag == kBypassParamId)
    NoteHostBypassSwitch(value > 0.5);
  if (taken && tag < static_cast<ParamID>(NParams()))
    HostValues().Heard(static_cast<int>(tag), GetParam(static_cast<int>(tag))->GetNormalized());
  // Idle work after the value is in: a restart it sends must not make the host read the old one.
  PollIdle();
  return taken ? kResultOk : kResultFalse;
}

IPlugView* PLUGIN_API IPluginVST3::createView(FIDString name)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (!name || !HasUI() || std::strcmp(name, ViewType::kEditor) != 0)
    return nullptr;
  mView = new IPluginVST3View(*this);
  return mView;
}

IPlugView* IPluginVST3::GetOpenPlugView() const { return mView; }

Linux::IRunLoop* IPluginVST3::GetHostRunLoop() const
{
  if (mRunLoop)
    return mRunLoop->HostRunLoop();
  return mView ? mView->FrameRunLoop() : nullptr;
}

float IPluginVST3::GetHostScreenScale() const { return mView && mView->HostGaveScale() ? mView->ScreenScale() : 0.f; }

void IPluginVST3::OnViewAttached(IPluginVST3View& view)
{
  mView = &view;
  if (mRunLoop || mViewRunLoop || !view.FrameRunLoop())
    return;
  mViewRunLoop = std::make_unique<IPluginVST3RunLoop>(view.FrameRunLoop());
  AttachTimer(mViewRunLoop.get());
}

void IPluginVST3::OnViewRemoved(IPluginVST3View&)
{
  // A host may stop turning the loop it offered once its last plug-in window has closed (qtractor
  // does): until that loop calls the timer again, host calls run the idle.
  mQuietLoop = mRunLoop != nullptr;
  if (!mViewRunLoop)
    return;
  AttachTimer(nullptr);
  mViewRunLoop.reset();
  // A restart held for the loop's next tick would otherwise wait for the host's next call.
  mRestarts.Flush(componentHandler);
}

void IPluginVST3::OnViewDestroyed(IPluginVST3View* view)
{
  if (mView == view)
    mView = nullptr;
}

tresult PLUGIN_API IPluginVST3::setComponentState(IBStream*) { return kResultOk; }

tresult PLUGIN_API IPluginVST3::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
  if (unitIndex < 0 || unitIndex >= getUnitCount())
    return kInvalidArgument;
  return SingleComponentEffect::getUnitInfo(unitIndex, info);
}

int32 PLUGIN_API IPluginVST3::getProgramListCount() { return 0; }

tresult PLUGIN_API IPluginVST3::getProgramListInfo(int32, ProgramListInfo&) { return kResultFalse; }

tresult PLUGIN_API IPluginVST3::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
  if (listId != kPresetListId || NPresets() < 1 || !name)
    return kResultFalse;
  UTF8ToUTF16(GetPresetName(programIndex), name, 128);
  return kResultOk;
}

tresult PLUGIN_API IPluginVST3::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                            CtrlNumber midiControllerNumber, ParamID& id)
{
  // Only ids with a parameter object behind them are handed out.
  if (!DoesMIDIIn() || busIndex != 0 || channel != 0 || midiControllerNumber < 0 ||
      midiControllerNumber >= kMidiCCParamsPerChannel)
    return kResultFalse;
  id = kMidiCCParamStartId + static_cast<ParamID>(kMidiCCParamsPerChannel * channel + midiControllerNumber);
  return kResultOk;
}

tresult PLUGIN_API IPluginVST3::setChannelContextInfos(IAttributeList* list)
{
  return SetChannelContextInfos(list) ? kResultOk : kResultFalse;
}

void IPluginVST3::PollIdle()
{
  // Hosts call some of these operations from their own worker or audio threads too; idle work
  // belongs to the thread that created the plug-in, the host's main thread.
  if (std::this_thread::get_id() != mMainThread)
    return;
  Timer* timer = GetTimer();
  if (!timer)
    return;
  if (!timer->IsAttached())
  {
    timer->PollIfDue(mIdleClock());
    return;
  }
  if (!mQuietLoop)
    return;
  const uint64_t now = mIdleClock();
  if (mQuietLoopPollMs && now - *mQuietLoopPollMs < timer->GetIntervalMs())
    return;
  mQuietLoopPollMs = now;
  RunIdle(*timer, false);
}

void IPluginVST3::OnTimer(Timer& timer)
{
  // An attached timer is called by the host's loop, which turns again if it had stopped; a detached
  // one is polled from a host call.
  if (timer.IsAttached())
  {
    mQuietLoop = false;
    mQuietLoopPollMs.reset();
  }
  RunIdle(timer, timer.IsAttached());
}

void IPluginVST3::RunIdle(Timer& timer, bool fromLoop)
{
  HandlingScope handling(this);
  const bool outer = mRestarts.EnterIdle(fromLoop);
  IPluginAPIBase::OnTimer(timer);
  mRestarts.LeaveIdle(outer);
}

void IPluginVST3::AttachTimer(IRunLoop* loop)
{
  if (Timer* timer = GetTimer())
    timer->AttachRunLoop(loop);
  // A new loop has yet to show that it calls the timer.
  mRestarts.TimerMoved();
}

void IPluginVST3::DetachRunLoop()
{
  AttachTimer(nullptr);
  mRunLoop.reset();
  mViewRunLoop.reset();
}

} // namespace plugkit
