// The one object a VST3 host sees: audio processor and edit controller at once, joining the
// framework's host-API base, processor core and graphics delegate to the VST3 interfaces.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "IGfx/IGfxEditorDelegate.h"
#include "IPlugin/IPluginAPIBase.h"
#include "IPlugin/VST3/IPluginVST3_ControllerBase.h"
#include "IPlugin/VST3/IPluginVST3_ProcessorBase.h"
#include "IPlugin/VST3/IPluginVST3_Restarts.h"
#include "IPlugin/VST3/IPluginVST3_RunLoop.h"
#include "IPlugin/VST3/sdk/singlecomponenteffect.h"

#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace plugkit {

class IPluginVST3View;

// Every VST3 call is a main-thread call (the thread that created the plug-in) except process,
// setupProcessing, setActive and the latency and tail queries. process runs on whichever thread the
// host calls it, as the audio thread for the block: a host's engine threads, and in Ardour also its
// main thread (the plug-in analysis, a bounce) and a new thread of its own (a freeze, which first
// calls setActive and setupProcessing from there); set-up and activation may come on any thread but
// never during a block; the queries run on any thread. What the host is told from where is decided
// in one place (IPluginVST3Restarts). The binding brings the graphics delegate
// to the plug-in base: the two share the editor delegate, so the framework core below knows nothing
// of graphics.
class IPluginVST3 : public IPluginAPIBase,
                    public gfx::IGEditorDelegate,
                    public IPluginVST3ProcessorBase,
                    public IPluginVST3ControllerBase,
                    public Steinberg::Vst::SingleComponentEffect,
                    public Steinberg::Vst::IMidiMapping,
                    public Steinberg::Vst::ChannelContext::IInfoListener,
                    public Steinberg::Vst::IProcessContextRequirements
{
public:
  // Main thread: the idle timer runs from here on, polled from host calls until a run loop is known.
  IPluginVST3(const InstanceInfo& info, const Config& config);
  ~IPluginVST3() override;

  // Main thread: the host is told (restartComponent) when the value differs from the one it last
  // heard; called from another thread, the value is stored and the host told at the next idle tick.
  // A tail change sends no restart: hosts read the tail when they activate the plug-in.
  void SetLatency(int samples) override;
  // Main thread: the millisecond clock that decides when idle work polled from host calls is due
  // (a monotonic one unless a test drives its own).
  void SetIdleClock(std::function<uint64_t()> clock);
  // Any thread: whether this is the host's main thread (the one that created the plug-in) outside
  // process, where the host may be called.
  bool OnMainThread() const;

  // Main thread: what the host said about the track.
  void GetTrackColor(int& r, int& g, int& b) override;
  void GetTrackName(TextString& name) override;
  int GetTrackIndex() override;
  void GetTrackNamespace(TextString& name) override;
  int GetTrackNamespaceIndex() override;

  // Main thread: edits and changes towards the host.
  bool EditorResize(int width, int height) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParameterDetailsChange() override;
  int InformHostOfParameterValuesChange() override;
  void InformHostOfPresetChange() override;
  void DirtyParametersFromUI() override;
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;

  // Main thread: what the editor needs of the host while it opens (see IGEditorDelegate).
  Steinberg::Vst::IComponentHandler* GetHostComponentHandler() const override { return componentHandler; }
  Steinberg::IPlugView* GetOpenPlugView() const override;
  Steinberg::Linux::IRunLoop* GetHostRunLoop() const override;
  float GetHostScreenScale() const override;
  // Main thread: the editor view's life. The idle timer runs on the view frame's loop while a view
  // is attached and the host offered no loop of its own.
  void OnViewAttached(IPluginVST3View& view);
  void OnViewRemoved(IPluginVST3View& view);
  void OnViewDestroyed(IPluginVST3View* view);

  //---IPluginBase
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  //---IEditController: the host's handler; it re-reads every value at the next idle tick.
  Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
  Steinberg::tresult PLUGIN_API terminate() override;

  //---IComponent, IAudioProcessor
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) override;
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
  // Any thread (see the class comment): the thread and block size count for IPluginVST3Restarts.
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
  // The thread the host processes on (see the class comment), never two at once.
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  // Any thread.
  Steinberg::uint32 PLUGIN_API getLatencySamples() override;
  Steinberg::uint32 PLUGIN_API getTailSamples() override;
  // The plug-in's state chunk followed by a little-endian 32-bit bypass word.
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

  //---IEditController, IUnitInfo
  Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                 Steinberg::Vst::ParameterInfo& info) override;
  Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID tag) override;
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag,
                                                   Steinberg::Vst::ParamValue value) override;
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
  Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
  Steinberg::int32 PLUGIN_API getProgramListCount() override;
  Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32 listIndex,
                                                   Steinberg::Vst::ProgramListInfo& info) override;
  Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                               Steinberg::Vst::String128 name) override;

  //---IMidiMapping: controllers 0..127, channel pressure and pitch bend of bus 0, channel 1.
  Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                            Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                            Steinberg::Vst::ParamID& id) override;

  //---ChannelContext::IInfoListener
  Steinberg::tresult PLUGIN_API setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

  //---IProcessContextRequirements: the transport fields the process call reads.
  Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override { return kProcessContextNeeds; }

  OBJ_METHODS(IPluginVST3, SingleComponentEffect)
  DEFINE_INTERFACES
  DEF_INTERFACE(Steinberg::Vst::IMidiMapping)
  DEF_INTERFACE(Steinberg::Vst::ChannelContext::IInfoListener)
  DEF_INTERFACE(Steinberg::Vst::IProcessContextRequirements)
  END_DEFINE_INTERFACES(SingleComponentEffect)
  REFCOUNT_METHODS(SingleComponentEffect)

private:
  // Adds the audio buses of one side of a channel configuration.
  void AddAudioBuses(ERoute direction, int configIdx);
  // Main thread: runs the idle timer when it is due and no run loop drives it (none, or the host's
  // own loop while it stands still after a view was removed).
  void PollIdle();
  // Main thread: the idle work is the editor's handling of the timer call (what it does may reach the
  // host, which may close the editor there).
  void OnTimer(Timer& timer) override;
  // Main thread: the idle work, called by the host's loop or polled from a host call.
  void RunIdle(Timer& timer, bool fromLoop);
  // The editor's handling of one host call (HandlingScope): this delegate on the main thread; none on
  // another thread, where the editor is never touched.
  gfx::IGEditorDelegate* HostCallHandler() { return OnMainThread() ? this : nullptr; }
  // Main thread: the idle timer runs on this loop from now on (none: polled from host calls).
  void AttachTimer(IRunLoop* loop);
  // Main thread: the idle timer leaves the host's run loop.
  void DetachRunLoop();
  // Main thread: tells the host to re-read every value when the values it last read may be stale,
  // and the latency it has not heard yet.
  void OnBindingIdle() override;
  // Main thread: restarts the host's view of one value when it differs from what the host last heard.
  void AnnounceIfChanged(int value, std::atomic<int>& heard, Steinberg::int32 restartFlag);
  // Main thread: asks the host to re-read every value when `stale` objects held an old one, unless it
  // is handling a restart; either way the host counts as knowing every value.
  void AskHostToRereadValues(int stale);
  // Main thread: how many parameters hold a value the host has not set or heard; all count as heard.
  int TakeHostNews();
  // Main thread: the parameter object takes the value the parameter plays for this normalised value,
  // which is returned.
  double TakeValueInUse(int paramIdx, double normalizedValue);
  // Main thread: the host answered the edit the plug-in is reporting with another value. The parameter
  // and its object take it; the edit's own report to the plug-in follows. False for a value that is
  // not a number.
  bool TakeHostsAnswer(int paramIdx, Steinberg::Vst::ParamValue value);
  // Main thread: the host put the value of the editor's edit back after answering it with another;
  // the parameter and its object hold the edit's value again, exactly as the edit left them.
  void RestoreEditInFlight();
  // Main thread: whether the host's write is its echo of the edit the plug-in is reporting.
  bool IsEchoOfEditInFlight(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value) const;
  // Any thread: what the host reads of a framework parameter (see getParamNormalized).
  double ValueForHostRead(int paramIdx);
  // The bypass word that follows the chunk in the component state, little-endian.
  using BypassWord = std::array<Steinberg::uint8, 4>;
  // Main thread: the host's latest bypass switch through the controller; without one since the last
  // restore, the processor's bypass.
  BypassWord CurrentBypassWord() const;
  // Main thread: the host switched bypass through the controller.
  void NoteHostBypassSwitch(bool on);
  // Main thread: whether the stream's bytes are exactly what getState would write now, or what it last
  // wrote with nothing changed since but what plays moving by itself (blocks, the morph field).
  bool HoldsState(const IByteChunk& stream) const;
  // Main thread: a change of the state that is not what plays moving by itself (a host's write, an
  // edit, a restore, the plug-in's own changes it tells the host of).
  void NoteStateChange() { ++mStateChanges; }
  // Main thread: the parameter objects the host reads take what plays (the bypass object the bypass
  // word). Returns how many held another value the host must be told of, which count as heard from
  // then on; values the plug-in keeps from the host are not counted.
  int CatchUpWithWhatPlays();
  // Main thread: asks the host once to re-read every value when `behind` objects held an old one and
  // the host does not read them after a restore anyway. Values it has not heard stay news.
  void AskHostToRereadHeldValues(int behind);
  // Main thread: every restart request goes through here, to go out when mRestarts allows.
  void RestartComponent(Steinberg::int32 flags);
  // Main thread: setState as the host asked for it, with restarts handled as above.
  Steinberg::tresult RestoreHostState(Steinberg::IBStream* state);

  // Main thread: the bytes getState last wrote, and the count of state changes then.
  std::vector<Steinberg::uint8> mGivenState;
  uint64_t mGivenAtChange = 0;
  uint64_t mStateChanges = 0;
  // The host's last bypass switch through the controller since the last restore (main thread).
  std::optional<bool> mHostBypassSwitch;
  // While a state the host set is restored: how many objects the restore changed; -1 otherwise.
  int mStaleInHostState = -1;
  // The edit being reported through performEdit while that call lasts (paramIdx -1: none): its
  // normalised value, the parameter's plain value then, and whether the parameter holds an answer of
  // the host's instead.
  struct EditInFlight
  {
    int paramIdx = -1;
    double value = 0.0;
    double plain = 0.0;
    bool answered = false;
  };
  EditInFlight mEditInFlight;
  // The parameter of the editor's edit under way (-1: none): only the editor's edits take the host's
  // answer as their own value.
  int mEditorEdit = -1;
  // The latency the host last heard, through a restart or its own query (any thread).
  std::atomic<int> mHostLatency{0};
  // When the host hears each restart.
  IPluginVST3Restarts mRestarts;
  // The host's main thread: the one that created the plug-in.
  const std::thread::id mMainThread = std::this_thread::get_id();

  std::function<uint64_t()> mIdleClock = MonotonicMs;
  std::unique_ptr<IPluginVST3RunLoop> mRunLoop;
  // The loop of an attached view's frame, when the host gave none at initialize.
  std::unique_ptr<IPluginVST3RunLoop> mViewRunLoop;
  // The host's own loop has not called the timer since a view was removed, and when a host call last
  // ran the idle meanwhile (main thread).
  bool mQuietLoop = false;
  std::optional<uint64_t> mQuietLoopPollMs;
  // The latest view made by createView, until it is destroyed.
  IPluginVST3View* mView = nullptr;
};

} // namespace plugkit
