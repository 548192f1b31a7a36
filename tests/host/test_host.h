// The test host: loads a VST3 bundle, creates its single-component plug-in, processes blocks on
// an audio thread while counting allocations and watching the floating-point mode, moves state
// through memory streams, opens views, and tears everything down checking reference counts.
#pragma once

#include "IPlugin/VST3/sdk/hosting/eventlist.h"
#include "IPlugin/VST3/sdk/hosting/module.h"
#include "IPlugin/VST3/sdk/hosting/parameterchanges.h"
#include "IPlugin/VST3/sdk/hosting/processdata.h"
#include "tests/host/audio_thread.h"
#include "tests/host/host_services.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vemlor::testhost {

struct FactoryInfo
{
  std::string vendor;
  std::string url;
  std::string email;
  int32 flags = 0;
};

struct ClassInfo
{
  std::array<uint8_t, 16> cid{};
  int32 cardinality = 0;
  std::string category;
  std::string name;
  uint32 classFlags = 0;
  std::string subCategories;
  std::string vendor;
  std::string version;
  std::string sdkVersion;
  std::string unicodeName; // the name as the Unicode class info gives it, when the factory has one
};

// A loaded module and what its factory describes. Plug-ins made from it must be gone before it is.
class Bundle
{
public:
  // With a host context, the factory is handed it first, as hosts hand theirs (IPluginFactory3).
  static std::unique_ptr<Bundle> open(const std::string& path, std::string& error,
                                      Steinberg::FUnknown* hostContext = nullptr);

  const FactoryInfo& factoryInfo() const { return factory; }
  // The factory's answer to the host context; none when no context was given or it has no IPluginFactory3.
  std::optional<Steinberg::tresult> hostContextAnswer() const { return contextAnswer; }
  const std::vector<ClassInfo>& classes() const { return classList; }
  // The first class of a category ("Audio Module Class"), or none.
  const ClassInfo* findClass(const std::string& category) const;
  Steinberg::IPluginFactory* pluginFactory() const { return module->getFactory(); }
  const std::string& libraryPath() const { return module->getLibraryPath(); }

  // Releases the factory, exits and closes the module.
  Steinberg::Vst::HostModule::UnloadReport close();
  // Whether the library is still mapped in the process (another load holds it, or it refused to go).
  bool libraryMapped() const;
  ~Bundle();

private:
  std::unique_ptr<Steinberg::Vst::HostModule> module;
  FactoryInfo factory;
  std::vector<ClassInfo> classList;
  std::optional<Steinberg::tresult> contextAnswer;
};

struct ProcessConfig
{
  double sampleRate = 48000.0;
  int32 maxBlockSize = 512;
  int32 sampleSize = Steinberg::Vst::kSample32;
  int32 processMode = Steinberg::Vst::kRealtime;
};

// What one process call did.
struct BlockReport
{
  tresult result = Steinberg::kResultOk;
  std::size_t allocations = 0; // heap allocations on the audio thread inside process
  uint32 fpModeBefore = 0;     // MXCSR before and after process
  uint32 fpModeAfter = 0;
  bool fpModeKept() const { return fpModeBefore == fpModeAfter; }
  bool clean() const { return result == Steinberg::kResultOk && allocations == 0 && fpModeKept(); }
};

// What teardown found; clean when the plug-in gave back every reference it was given or took.
struct TeardownReport
{
  tresult terminateResult = Steinberg::kResultOk;
  uint32 componentReferencesLeft = 0; // after the host's last release: 0 when destroyed
  std::vector<std::string> hostReferencesHeld;
  bool clean() const
  {
    return terminateResult == Steinberg::kResultOk && componentReferencesLeft == 0 && hostReferencesHeld.empty();
  }
};

// Habits of real hosts beyond what the VST3 interfaces require, one at a time.
enum class HostHabit
{
  // After a restore it sends the bypass it shows with the next block; nothing else unasked.
  kPolite,
  // As JUCE-based hosts: inside performEdit it writes the value back through setParamNormalized,
  // first as a float, then as it came unless the controller already answers that float.
  kEchoEdits,
  // As a host whose automation lane or quantiser has the last word: inside performEdit it writes
  // back a value of its own, hostsAnswer(value), in the same two writes as kEchoEdits.
  kAnswerEdits,
  // As an automation lane that answers an edit and then re-applies the touch: inside performEdit it
  // writes hostsAnswer(value) as a float, then the value it was told in the two writes of kEchoEdits.
  // Its lane ends on the plug-in's value.
  kAnswerThenEchoEdits,
  // It answers every restartComponent with getState and then setState of those bytes.
  kReloadOnRestart,
  // As qtractor: kReloadOnRestart, then it reads every automatable value and writes back, as a float
  // through the controller and as a point for the next block, each that differs from its own copy,
  // which takes it. Its copy of a stepped value is in whole steps (the fraction read, truncated), so
  // it writes back every stepped value but at the first and last steps. It fills its copy when it takes
  // on the habit, and again from what it reads at each save (saveState).
  kReloadAndWriteBackOnRestart,
  // kReloadAndWriteBackOnRestart with its run loop turning once (an idle tick) between its reads and
  // the block that carries what it wrote back, as qtractor's 20 ms idle timer beats a period of 1024
  // samples.
  kReloadAndWriteBackTickBetween,
  // As pedalboard: after a restore it shows the bypass the plug-in answers, and never sends it.
  kRestoreWithoutBypass,
  // As Ardour: it answers a request to re-read values (restartComponent with kParamValuesChanged) at
  // once, inside the call, by reading every parameter through getParamNormalized; also the one a
  // restore sends from inside setState.
  kReadValuesOnRestart,
  // As Ardour 7's preset loading: it holds a lock of its own across setState, setComponentState and
  // its reading of every value after them (valuesReadInRestore), and its restartComponent takes the same
  // lock on the main thread, so a restart asked for in there would freeze the host
  // (ComponentHandler::frozenRestarts counts them; a host named Ardour fails the test at once).
  kLockAcrossSetState,
};

// The thread a block runs on, as Ardour runs them.
enum class ProcessOn
{
  // The host's engine threads, taking turns (one unless replaceEngineThreads): the default.
  kEngine,
  // The main thread, holding the lock the host's restart handling takes (Ardour's plug-in analysis of
  // a copy of the plug-in, a bounce).
  kMainUnderLock,
  // Another thread, kept until endSideThread, under that lock while the engine is stopped (a freeze,
  // which sets the plug-in up from there first: setUpAgain).
  kSideThreadUnderLock,
  // Another thread, kept until endSideThread, without the lock (Ardour 8's offline processing of
  // region effects on its disk threads).
  kSideThread,
};

// How the host's engine threads take turns at the instance's blocks (Ardour's process thread and its
// DSP threads: any of them may run the instance in a cycle).
enum class EngineTurns
{
  kInOrder,
  kAtRandom,
};

// Whether the habit writes back what it reads after a restart (as qtractor).
bool writesBack(HostHabit habit);

// The value a kAnswerEdits host writes back for an edit: the edit's value rounded to tenths.
Steinberg::Vst::ParamValue hostsAnswer(Steinberg::Vst::ParamValue edit);

// One plug-in instance. The controller is the component itself (single component).
class Plugin
{
public:
  // Creates the class, initialises it with the host's context and gives it the component handler.
  static std::unique_ptr<Plugin> create(Bundle& bundle, const ClassInfo& info, Host& host, std::string& error);
  // The same for a component built in this process; takes over the caller's one reference.
  static std::unique_ptr<Plugin> adopt(Steinberg::Vst::IComponent* component, Host& host, std::string& error);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  Steinberg::Vst::IComponent* component() { return componentPtr; }
  Steinberg::Vst::IAudioProcessor* processor() { return processorPtr; }
  Steinberg::Vst::IEditController* controller() { return controllerPtr; }
  // The process-context fields the plug-in asked for, or none when it offers no requirements interface.
  std::optional<Steinberg::uint32> processContextRequirements() const { return contextRequirements; }

  // Main thread: set-up, bus activation, setActive and setProcessing; false names no error itself,
  // lastError() does.
  bool startProcessing(const ProcessConfig& config);
  void stopProcessing();
  bool isProcessing() const { return processing; }
  const ProcessConfig& config() const { return processConfig; }
  const std::string& lastError() const { return error; }

  // Audio of the audio buses in 64-bit samples whatever the processing sample size; valid while
  // processing, maxBlockSize samples per channel.
  int32 busCount(Steinberg::Vst::BusDirection dir) const { return data.busCount(dir); }
  int32 channelCount(Steinberg::Vst::BusDirection dir, int32 bus) const { return data.channelCount(dir, bus); }
  double* input(int32 bus, int32 channel);
  const double* output(int32 bus, int32 channel) const;

  // Changes and events for the next block (main thread).
  void addParameterChange(Steinberg::Vst::ParamID id, int32 sampleOffset, Steinberg::Vst::ParamValue value);
  void addEvent(const Steinberg::Vst::Event& event);
  Steinberg::Vst::ProcessContext& processContext() { return context; }

  // Processes numSamples (up to maxBlockSize) on the audio thread, or where `on` says; then clears the
  // input changes and events and advances the transport.
  BlockReport process(int32 numSamples, ProcessOn on = ProcessOn::kEngine);
  // The side thread's work is over (a freeze ends); the next block there runs on a new thread.
  void endSideThread() { sideThread.reset(); }
  // Main thread: the engine's blocks run on `threads` new threads from now on, taking turns as `turns`
  // says (at random: drawn from `seed`); the threads it had end, as in an engine restart. One thread
  // from the start of processing until then.
  void replaceEngineThreads(int threads, EngineTurns turns = EngineTurns::kInOrder, uint32 seed = 0);
  // Main thread: the plug-in set up again from the thread `on` names (kEngine: the engine's next one),
  // as Ardour's freeze sets a track's plug-ins to its bounce block from its own thread and back at its
  // end: processing and activation off, setupProcessing for blocks of up to maxBlockSize samples at
  // sampleRate (0: the configuration's), both on again, the latency read as at activation. Nothing
  // when the plug-in is already set up for that size and rate. The host's blocks stay within
  // config().maxBlockSize; the transport runs at the new rate. False when a call failed.
  bool setUpAgain(ProcessOn on, int32 maxBlockSize, double sampleRate = 0.0);
  Steinberg::Vst::ParameterChanges& outputParameterChanges() { return outputChanges; }
  Steinberg::Vst::EventList& outputEvents() { return outEvents; }

  // Totals over every block since creation.
  std::size_t totalAllocations() const { return allocationsTotal; }
  int32 fpModeChanges() const { return fpModeChangeCount; }
  int64_t blocksProcessed() const { return blocks; }
  double secondsInProcess() const { return processSeconds; }

  // Component state through memory streams (main thread).
  std::optional<std::vector<uint8_t>> getState();
  bool setState(const std::vector<uint8_t>& bytes);
  // The state as the host saves its session: as qtractor (kReloadAndWriteBackOnRestart and its
  // variant), every value read into the host's copy first; otherwise getState.
  std::optional<std::vector<uint8_t>> saveState();
  // The values a host writing back (as qtractor) wrote back at its restarts since the last clear.
  struct WriteBack
  {
    Steinberg::Vst::ParamID id = 0;
    float value = 0.f;
  };
  const std::vector<WriteBack>& writtenBack() const { return writeBacks; }
  void clearWrittenBack() { writeBacks.clear(); }

  // The value of each parameter the host read at the end of its last restore under kLockAcrossSetState.
  const std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue>& valuesReadInRestore() const
  {
    return valuesRead;
  }

  // Runs before each value the host reads under its lock after a restore (kLockAcrossSetState), as
  // time passes while a host reads: a test moves the plug-in's idle clock on there.
  std::function<void()> beforeEachReadUnderLock;

  // Runs between the getState and the setState of a reloading habit's answer to a restart, as blocks
  // of a running engine may (qtractor reads and writes the state on its main thread meanwhile).
  std::function<void()> betweenReloadReads;

  // Main thread: the host takes on a habit from now on (kPolite at creation).
  void setHabit(HostHabit habit);
  HostHabit habit() const { return hostHabit; }

  // Main thread: from now on every block also carries the bypass the host shows when process gathers
  // it, as hosts that send their bypass parameter with each block; with any habit. False when the
  // plug-in flags no bypass parameter.
  bool sendBypassEveryBlock();
  // Main thread: the user switches the host's bypass: the host sets the controller's bypass parameter
  // and then shows the value, which the blocks gathered from then on carry when bypass goes every block.
  Steinberg::tresult switchBypass(Steinberg::Vst::ParamValue value);

  // The controller's view by name with one reference for the caller, or none.
  Steinberg::IPlugView* createView(const char* name = "editor");
  // Gives the view the host frame and attaches it to an X11 parent window.
  bool attachView(Steinberg::IPlugView* view, void* parent);
  bool removeView(Steinberg::IPlugView* view);
  // The host's release of a view; returns what is left (0 when destroyed).
  uint32 releaseView(Steinberg::IPlugView* view);

  // Stops processing, terminates and releases the plug-in (main thread); later calls report the same.
  TeardownReport teardown();
  // The same, as a host that goes on to unload the module before its loops turn again: what is
  // registered with them stays (teardown lets go of it, so a test host can unload safely).
  TeardownReport teardownLeavingLoops();

private:
  Plugin(Host& host)
    : host(host)
  {}
  static void processOnAudioThread(void* self);
  // kReloadAndWriteBackOnRestart: every automatable value read into the host's copy; with writeBack,
  // each that differs from the copy written back too.
  void readValuesIntoCopy(bool writeBack);
  static void setUpOnItsThread(void* self);
  // Runs job(this) where `on` says and waits for it, under the host's lock when `on` says so.
  void runOn(ProcessOn on, void (*job)(void*));
  TeardownReport finish(bool dropRegistrations);
  void advanceTransport(int32 numSamples);

  Host& host;
  HostHabit hostHabit = HostHabit::kPolite;
  // The bypass value a polite host resends with the next block after a restore (-1: none). Set on
  // the main thread and taken by whichever thread calls process, which may automate meanwhile.
  std::atomic<double> bypassToResend{-1.0};
  std::atomic<Steinberg::Vst::ParamID> bypassResendId{0};
  // The bypass the host shows, sent with every block once sendBypassEveryBlock is on (-1: not sent).
  // Set on the main thread, gathered by whichever thread calls process.
  std::atomic<double> bypassShown{-1.0};
  Steinberg::Vst::IComponent* componentPtr = nullptr;
  Steinberg::Vst::IAudioProcessor* processorPtr = nullptr;
  Steinberg::Vst::IEditController* controllerPtr = nullptr;
  std::optional<Steinberg::uint32> contextRequirements;
  std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue> valuesRead;
  // kReloadAndWriteBackOnRestart: the host's copy of each automatable value (a stepped one in whole
  // steps of its fraction), and what it wrote back.
  struct CopiedValue
  {
    Steinberg::Vst::ParamID id = 0;
    int32 stepCount = 0;
    float value = 0.f;
  };
  std::vector<CopiedValue> hostCopy;
  std::vector<WriteBack> writeBacks;
  // kReloadAndWriteBackTickBetween: the host's loops turn before the next block.
  bool tickBeforeNextBlock = false;
  bool initialized = false;
  bool processing = false;
  std::optional<TeardownReport> teardownReport;
  std::string error;

  ProcessConfig processConfig;
  Steinberg::Vst::HostProcessData data;
  Steinberg::Vst::ParameterChanges inputChanges{64, 64};
  Steinberg::Vst::ParameterChanges outputChanges{64, 64};
  Steinberg::Vst::EventList inEvents{512};
  Steinberg::Vst::EventList outEvents{512};
  Steinberg::Vst::ProcessContext context{};
  std::vector<std::vector<double>> inputAudio; // flattened per bus: bus offset + channel
  std::vector<std::vector<double>> outputAudio;
  std::vector<int32> inputBusOffset;
  std::vector<int32> outputBusOffset;
  std::vector<std::unique_ptr<AudioThread>> engineThreads;
  EngineTurns engineTurns = EngineTurns::kInOrder;
  std::mt19937 engineDraw;
  std::size_t engineTurn = 0;
  std::unique_ptr<AudioThread> sideThread;
  int32 setUpBlock = 0;   // the block size the plug-in was last set up for
  double setUpRate = 0.0; // and the sample rate
  tresult setUpResult = Steinberg::kResultOk;
  BlockReport pending;

  std::size_t allocationsTotal = 0;
  int32 fpModeChangeCount = 0;
  int64_t blocks = 0;
  double processSeconds = 0;
};

// Events for addEvent.
Steinberg::Vst::Event noteOnEvent(int32 sampleOffset, Steinberg::int16 pitch, float velocity,
                                  Steinberg::int16 channel = 0);
Steinberg::Vst::Event noteOffEvent(int32 sampleOffset, Steinberg::int16 pitch, Steinberg::int16 channel = 0);

} // namespace vemlor::testhost
