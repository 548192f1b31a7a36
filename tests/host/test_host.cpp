/*
 * Drives a VST3 plug-in through a host's life for tests. A Bundle loads the module and copies its
 * factory and class descriptions into plain strings; a Plugin is created from one of those
 * classes, or adopted, and keeps its component, processor and controller interfaces until finish
 * releases them. Blocks are staged in 64-bit buffers on the main thread, run on an engine, side or
 * main thread through runOn, and copied back. Host habits hook the component handler's performEdit
 * and restart callbacks, and teardown unhooks them before the plug-in goes. Call order matters:
 * startProcessing before process or setUpAgain, and teardown before the bundle closes.
 */
#include "tests/host/test_host.h"

#include "tests/host/allocation_counter.h"

#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/common/memorystream.h"

#include <dlfcn.h>
#include <link.h>
#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

namespace vemlor::testhost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Copies a fixed char array into a string, stopping at the first NUL or at the array's end when
// there is none.
template <size_t N>
std::string text(const char8 (&chars)[N])
{
  // strnlen bounded by N keeps an unterminated name from reading past its array.
  return std::string(chars, strnlen(chars, N));
}

// Releases an interface pointer the host holds and returns what is left.
template <typename I>
uint32 releaseHeld(I*& pointer)
{
  // A null pointer reports 0 left and is left null.
  uint32 left = 0;
  if (pointer)
    left = pointer->release();
  pointer = nullptr;
  return left;
}

} // namespace

// ---- Bundle

std::unique_ptr<Bundle> Bundle::open(const std::string& path, std::string& error, FUnknown* hostContext)
{
  // Any early return drops the bundle, and the module with it.
  std::unique_ptr<Bundle> bundle(new Bundle);
  bundle->module = HostModule::load(path, error);
  if (!bundle->module)
    return nullptr;
  IPluginFactory* factory = bundle->module->getFactory();
  PFactoryInfo info;
  if (factory->getFactoryInfo(&info) != kResultOk)
  {
    error = "getFactoryInfo failed";
    return nullptr;
  }
  // The factory's fields are copied out as strings now, so they stay readable after the module is
  // unloaded.
  bundle->factory = {text(info.vendor), text(info.url), text(info.email), info.flags};

  // Both casts come out null when the factory lacks the newer interface, which selects the
  // fallbacks below.
  FUnknownPtr<IPluginFactory2> factory2(factory);
  FUnknownPtr<IPluginFactory3> factory3(factory);
  // contextAnswer stays empty without IPluginFactory3 or without a context.
  if (factory3 && hostContext)
    bundle->contextAnswer = factory3->setHostContext(hostContext);
  for (int32 i = 0; i < factory->countClasses(); ++i)
  {
    ClassInfo c;
    PClassInfo2 info2;
    // The extended info is preferred; when it is absent or fails, the basic info fills only the
    // cid, cardinality, category and name.
    if (factory2 && factory2->getClassInfo2(i, &info2) == kResultOk)
    {
      std::memcpy(c.cid.data(), info2.cid, 16);
      c.cardinality = info2.cardinality;
      c.category = text(info2.category);
      c.name = text(info2.name);
      c.classFlags = info2.classFlags;
      c.subCategories = text(info2.subCategories);
      c.vendor = text(info2.vendor);
      c.version = text(info2.version);
      c.sdkVersion = text(info2.sdkVersion);
    }
    else
    {
      PClassInfo info1;
      if (factory->getClassInfo(i, &info1) != kResultOk)
      {
        // One unreadable class fails the whole open, not just that entry.
        error = "getClassInfo failed for class " + std::to_string(i);
        return nullptr;
      }
      std::memcpy(c.cid.data(), info1.cid, 16);
      c.cardinality = info1.cardinality;
      c.category = text(info1.category);
      c.name = text(info1.name);
    }
    PClassInfoW infoW;
    // unicodeName stays empty unless IPluginFactory3 answers for this class.
    if (factory3 && factory3->getClassInfoUnicode(i, &infoW) == kResultOk)
      c.unicodeName = toUtf8(infoW.name, PClassInfo::kNameSize);
    bundle->classList.push_back(c);
  }
  return bundle;
}

namespace {

// Built with AddressSanitizer, the host keeps the system libraries the bundle brought in (fontconfig,
// the GL driver) loaded after the bundle goes: what they keep for the life of the process is then
// still theirs by name, which LeakSanitizer's list of system libraries passes over. Elsewhere the
// bundle's unloading stays as a host's.
void keepSystemLibrariesLoaded()
{
#ifdef VEMLOR_TESTHOST_UNDER_ASAN
  // Collects only the paths of objects loaded from /usr/lib/ or /lib/.
  std::vector<std::string> loaded;
  dl_iterate_phdr(
    [](dl_phdr_info* info, size_t, void* out) {
      // The main program's entry may carry a null name; it is read as empty so it never matches.
      const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
      if (name.starts_with("/usr/lib/") || name.starts_with("/lib/"))
        static_cast<std::vector<std::string>*>(out)->emplace_back(name);
      return 0;
    },
    &loaded);
  // Outside the walk: it holds the loader's lock.
  for (const std::string& path : loaded)
    dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

} // namespace

HostModule::UnloadReport Bundle::close()
{
  // Runs before unload so the system libraries get their extra references while the bundle still
  // has them loaded.
  keepSystemLibrariesLoaded();
  return module->unload();
}

bool Bundle::libraryMapped() const
{
  // RTLD_NOLOAD returns a handle only for a library that is already loaded, and never loads one.
  void* handle = dlopen(module->getLibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  // Drops the reference that this query took, so the check leaves the count as it was.
  if (handle != nullptr)
    dlclose(handle);
  return handle != nullptr;
}

Bundle::~Bundle()
{
  // Only when a module is still held, so its system libraries are pinned before the module
  // member's destructor unloads it.
  if (module)
    keepSystemLibrariesLoaded();
}

const ClassInfo* Bundle::findClass(const std::string& category) const
{
  // Exact match on the category string; the first class in factory order wins.
  for (const auto& c : classList)
    if (c.category == category)
      return &c;
  return nullptr;
}

// ---- Plugin

std::unique_ptr<Plugin> Plugin::create(Bundle& bundle, const ClassInfo& info, Host& host, std::string& error)
{
  TUID cid;
  // TUID is a plain 16-byte array, so the cid copied at open is copied back into one.
  std::memcpy(cid, info.cid.data(), 16);
  void* object = nullptr;
  // Both a failing result and a null object count as failure.
  if (bundle.pluginFactory()->createInstance(cid, IComponent::iid, &object) != kResultOk || object == nullptr)
  {
    error = "createInstance of \"" + info.name + "\" failed";
    return nullptr;
  }
  return adopt(static_cast<IComponent*>(object), host, error);
}

std::unique_ptr<Plugin> Plugin::adopt(IComponent* component, Host& host, std::string& error)
{
  // From here the Plugin owns the component reference; every failure below destroys it, and its
  // teardown releases that reference. terminate is called only once initialize has succeeded.
  std::unique_ptr<Plugin> plugin(new Plugin(host));
  plugin->componentPtr = component;
  // Each queryInterface that succeeds adds a reference that finish releases.
  if (plugin->componentPtr->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&plugin->processorPtr)) !=
      kResultOk)
  {
    error = "the component has no IAudioProcessor";
    return nullptr;
  }
  if (plugin->componentPtr->initialize(&host.application()) != kResultOk)
  {
    error = "initialize failed";
    return nullptr;
  }
  // Set only after success, so finish calls terminate only on a component that initialize
  // accepted.
  plugin->initialized = true;
  if (plugin->componentPtr->queryInterface(IEditController::iid, reinterpret_cast<void**>(&plugin->controllerPtr)) !=
      kResultOk)
  {
    error = "the component is not its own controller (only single-component plug-ins are hosted)";
    return nullptr;
  }
  // Asked once, between initialize and the first activation, as the SDK has hosts do.
  IProcessContextRequirements* requirements = nullptr;
  if (plugin->componentPtr->queryInterface(IProcessContextRequirements::iid, reinterpret_cast<void**>(&requirements)) ==
        kResultOk &&
      requirements)
  {
    // Left empty when the plug-in offers no requirements interface.
    plugin->contextRequirements = requirements->getProcessContextRequirements();
    // The requirements interface is released at once; only its answer is kept.
    requirements->release();
  }
  // The component handler receives calls from the controller from here until finish clears it.
  plugin->controllerPtr->setComponentHandler(&host.handler());
  // The handler reads latency changes from this processor until finish sets it back to null.
  host.handler().latencyFrom = plugin->processorPtr;
  return plugin;
}

Plugin::~Plugin() { teardown(); }

bool Plugin::startProcessing(const ProcessConfig& config)
{
  // Starting again first stops a running session, so processing is never switched on twice.
  stopProcessing();
  error.clear();
  // Zero or negative sizes and rates fail before the plug-in is called.
  if (config.maxBlockSize <= 0 || config.sampleRate <= 0)
  {
    error = "bad process configuration";
    return false;
  }
  if (processorPtr->canProcessSampleSize(config.sampleSize) != kResultTrue)
  {
    error = "the plug-in cannot process this sample size";
    return false;
  }
  ProcessSetup setup{config.processMode, config.sampleSize, config.maxBlockSize, config.sampleRate};
  if (processorPtr->setupProcessing(setup) != kResultOk)
  {
    error = "setupProcessing failed";
    return false;
  }
  // Every bus of both media types and both directions is switched on, before the process data
  // reads their layout.
  for (MediaType type : {kAudio, kEvent})
    for (BusDirection dir : {kInput, kOutput})
      for (int32 b = 0; b < componentPtr->getBusCount(type, dir); ++b)
        componentPtr->activateBus(type, dir, b, true);
  if (!data.prepare(*componentPtr, config.maxBlockSize, config.sampleSize))
  {
    error = "cannot read the audio buses";
    return false;
  }
  data.processMode = config.processMode;

  // Gives every channel its own zeroed maxBlockSize buffer and records where each bus starts. Two
  // buses of 2 and 1 channels give three buffers and offsets 0 and 2.
  auto stage = [&](BusDirection dir, std::vector<std::vector<double>>& audio, std::vector<int32>& offsets) {
    audio.clear();
    offsets.clear();
    for (int32 b = 0; b < data.busCount(dir); ++b)
    {
      offsets.push_back(static_cast<int32>(audio.size()));
      for (int32 c = 0; c < data.channelCount(dir, b); ++c)
        audio.emplace_back(static_cast<size_t>(config.maxBlockSize), 0.0);
    }
  };
  stage(kInput, inputAudio, inputBusOffset);
  stage(kOutput, outputAudio, outputBusOffset);

  // One queue per parameter plus 8 spare, with 64 points each; addParameterChange grows these when
  // a block needs more.
  const int32 queues = controllerPtr->getParameterCount() + 8;
  inputChanges.reserve(queues, 64);
  outputChanges.reserve(queues, 64);

  // Resets the transport to sample zero at 120 BPM in 4/4, playing.
  context = ProcessContext{};
  context.sampleRate = config.sampleRate;
  context.tempo = 120.0;
  context.timeSigNumerator = 4;
  context.timeSigDenominator = 4;
  context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                  ProcessContext::kProjectTimeMusicValid | ProcessContext::kContTimeValid;

  if (componentPtr->setActive(true) != kResultOk)
  {
    error = "setActive failed";
    return false;
  }
  // As hosts do: the latency to compensate is read at activation, then when the plug-in says it changed.
  host.handler().heardLatency.store(processorPtr->getLatencySamples(), std::memory_order_release);
  // kNotImplemented counts as started; any other failure deactivates the component again.
  const tresult started = processorPtr->setProcessing(true);
  if (started != kResultOk && started != kNotImplemented)
  {
    componentPtr->setActive(false);
    error = "setProcessing failed";
    return false;
  }
  // The first start gets one engine thread; later starts keep whatever threads
  // replaceEngineThreads left.
  if (engineThreads.empty())
    replaceEngineThreads(1);
  processConfig = config;
  // Records what the plug-in is set up for now, so setUpAgain can skip a call that would change
  // nothing.
  setUpBlock = config.maxBlockSize;
  setUpRate = config.sampleRate;
  processing = true;
  return true;
}

void Plugin::stopProcessing()
{
  // A no-op when not processing, which lets startProcessing and finish call it freely.
  if (!processing)
    return;
  processorPtr->setProcessing(false);
  componentPtr->setActive(false);
  processing = false;
}

double* Plugin::input(int32 bus, int32 channel)
{
  // Returns null for any bus or channel outside the current layout, including before the first
  // start.
  if (bus < 0 || bus >= static_cast<int32>(inputBusOffset.size()) || channel < 0 ||
      channel >= data.channelCount(kInput, bus))
    return nullptr;
  return inputAudio[static_cast<size_t>(inputBusOffset[static_cast<size_t>(bus)] + channel)].data();
}

const double* Plugin::output(int32 bus, int32 channel) const
{
  if (bus < 0 || bus >= static_cast<int32>(outputBusOffset.size()) || channel < 0 ||
      channel >= data.channelCount(kOutput, bus))
    return nullptr;
  return outputAudio[static_cast<size_t>(outputBusOffset[static_cast<size_t>(bus)] + channel)].data();
}

void Plugin::addParameterChange(ParamID id, int32 sampleOffset, ParamValue value)
{
  int32 index = 0;
  // A null queue means the table is full; it is reserved at twice the queue count and asked once
  // more.
  IParamValueQueue* queue = inputChanges.addParameterData(id, index);
  if (queue == nullptr)
  {
    inputChanges.reserve(inputChanges.maxQueues() * 2, inputChanges.maxPointsPerQueue());
    queue = inputChanges.addParameterData(id, index);
  }
  // A full queue is given twice the points per queue and the point is added again.
  if (queue->addPoint(sampleOffset, value, index) != kResultTrue)
  {
    inputChanges.reserve(inputChanges.maxQueues(), inputChanges.maxPointsPerQueue() * 2);
    queue->addPoint(sampleOffset, value, index);
  }
}

void Plugin::addEvent(const Event& event)
{
  Event copy = event;
  // A full list is given twice its capacity and the event is added again.
  if (inEvents.addEvent(copy) != kResultTrue)
  {
    inEvents.reserve(inEvents.capacity() * 2);
    inEvents.addEvent(copy);
  }
}

void Plugin::processOnAudioThread(void* self)
{
  auto& plugin = *static_cast<Plugin*>(self);
  BlockReport& report = plugin.pending;
  // The mode is read before the clock and the allocation count start, so neither measurement
  // includes the other.
  report.fpModeBefore = _mm_getcsr();
  const auto start = std::chrono::steady_clock::now();
  beginCountingAllocations();
  // Allocations are counted only around the plug-in's own process call.
  report.result = plugin.processorPtr->process(plugin.data);
  report.allocations = endCountingAllocations();
  const auto end = std::chrono::steady_clock::now();
  report.fpModeAfter = _mm_getcsr();
  // Put the mode back so one faulty block does not colour the next.
  if (!report.fpModeKept())
    _mm_setcsr(report.fpModeBefore);
  // Time accumulates across blocks; only the plug-in call is inside the measured span.
  plugin.processSeconds += std::chrono::duration<double>(end - start).count();
}

BlockReport Plugin::process(int32 numSamples, ProcessOn on)
{
  // A block of zero samples is allowed; a negative one, one over maxBlockSize, or any block while
  // stopped returns kInvalidArgument without calling the plug-in.
  if (!processing || numSamples < 0 || numSamples > processConfig.maxBlockSize)
    return {kInvalidArgument};
  // The idle timer's period, which a host's engine period may exceed.
  constexpr uint64 kIdleTickMs = 20;
  // The flag is cleared as it is read, so one write-back buys exactly one pump before the next
  // block.
  if (std::exchange(tickBeforeNextBlock, false))
    host.pump(kIdleTickMs);
  // exchange with -1 takes the resend once; a later block sends nothing until another restore sets
  // it.
  if (const double bypass = bypassToResend.exchange(-1.0, std::memory_order_acquire); bypass >= 0.0)
    addParameterChange(bypassResendId.load(std::memory_order_relaxed), 0, bypass);
  // Unlike the resend, the shown bypass is read without clearing it, so every block carries it at
  // offset 0.
  if (const double bypass = bypassShown.load(std::memory_order_acquire); bypass >= 0.0)
    addParameterChange(bypassResendId.load(std::memory_order_relaxed), 0, bypass);
  // The 32-bit case narrows each double to float on the way in and widens it back on the way out.
  const bool is64 = processConfig.sampleSize == kSample64;
  const auto frames = static_cast<size_t>(numSamples);
  for (int32 b = 0; b < data.busCount(kInput); ++b)
  {
    // Silence flags are cleared on every input bus; the host never marks an input as silent.
    data.inputs[b].silenceFlags = 0;
    for (int32 c = 0; c < data.channelCount(kInput, b); ++c)
    {
      const double* source = input(b, c);
      if (is64)
        std::copy_n(source, frames, data.channel64(kInput, b, c));
      else
        std::transform(source, source + frames, data.channel32(kInput, b, c),
                       [](double x) { return static_cast<float>(x); });
    }
  }
  data.numSamples = numSamples;
  // Output queues and events are emptied before the call, so a test reads only what this block
  // produced.
  outputChanges.clearQueue();
  outEvents.clear();
  data.inputParameterChanges = &inputChanges;
  data.outputParameterChanges = &outputChanges;
  data.inputEvents = &inEvents;
  data.outputEvents = &outEvents;
  data.processContext = &context;

  // Cleared before the run, so the static job fills a fresh report through pending.
  pending = BlockReport{};
  runOn(on, &Plugin::processOnAudioThread);

  for (int32 b = 0; b < data.busCount(kOutput); ++b)
  {
    for (int32 c = 0; c < data.channelCount(kOutput, b); ++c)
    {
      double* target = outputAudio[static_cast<size_t>(outputBusOffset[static_cast<size_t>(b)] + c)].data();
      if (is64)
        std::copy_n(data.channel64(kOutput, b, c), frames, target);
      else
        std::copy_n(data.channel32(kOutput, b, c), frames, target);
    }
  }
  // Input changes and events are emptied only after the call, so each one goes with exactly one
  // block.
  inputChanges.clearQueue();
  inEvents.clear();
  advanceTransport(numSamples);
  allocationsTotal += pending.allocations;
  // Counts blocks whose MXCSR came out different from what it was on entry.
  fpModeChangeCount += pending.fpModeKept() ? 0 : 1;
  ++blocks;
  return pending;
}

void Plugin::runOn(ProcessOn on, void (*job)(void*))
{
  // The handler sees the lock flag for the whole job and false again once runOn returns.
  const bool underLock = on == ProcessOn::kMainUnderLock || on == ProcessOn::kSideThreadUnderLock;
  host.handler().processUnderLock.store(underLock, std::memory_order_release);
  if (on == ProcessOn::kEngine)
  {
    // In order, the current turn is used and then advanced; three threads run blocks on 0, 1, 2, 0
    // and so on. engineThreads is never empty here, since runOn is reached only while processing.
    std::size_t turn = engineTurn;
    if (engineTurns == EngineTurns::kAtRandom)
      turn = std::uniform_int_distribution<std::size_t>(0, engineThreads.size() - 1)(engineDraw);
    else
      engineTurn = (engineTurn + 1) % engineThreads.size();
    engineThreads[turn]->run(job, this);
  }
  else if (on == ProcessOn::kMainUnderLock)
    job(this);
  else
  {
    // The side thread is made on first use and stays until endSideThread or finish resets it.
    if (!sideThread)
      sideThread = std::make_unique<AudioThread>();
    sideThread->run(job, this);
  }
  host.handler().processUnderLock.store(false, std::memory_order_release);
}

void Plugin::replaceEngineThreads(int threads, EngineTurns turns, uint32 seed)
{
  std::vector<std::unique_ptr<AudioThread>> started;
  // threads below 1 still yield one thread.
  for (int i = 0; i < std::max(threads, 1); ++i)
    started.push_back(std::make_unique<AudioThread>());
  // The new threads start before the old ones end, so one may take the system id of a thread that
  // ended earlier (a freeze's), as glibc hands ids out again.
  engineThreads.swap(started);
  // Ending the old threads after the swap means the new ones already exist while the old ones are
  // joined.
  started.clear();
  engineTurns = turns;
  engineDraw.seed(seed);
  // In-order turns start over at the first new thread.
  engineTurn = 0;
}

bool Plugin::setUpAgain(ProcessOn on, int32 maxBlockSize, double sampleRate)
{
  // A rate of 0 or below means the configured rate; !(rate > 0.0) also rejects a NaN.
  const double rate = sampleRate > 0.0 ? sampleRate : processConfig.sampleRate;
  if (!processing || maxBlockSize <= 0 || !(rate > 0.0))
    return false;
  // Same size and rate: true without calling the plug-in.
  if (maxBlockSize == setUpBlock && rate == setUpRate)
    return true;
  setUpBlock = maxBlockSize;
  setUpRate = rate;
  // The transport's rate changes even though blocks stay within the configured maxBlockSize.
  context.sampleRate = rate;
  // The result is handed back through setUpResult, which the job writes on its thread before runOn
  // returns.
  runOn(on, &Plugin::setUpOnItsThread);
  return setUpResult == kResultOk;
}

void Plugin::setUpOnItsThread(void* self)
{
  auto& plugin = *static_cast<Plugin*>(self);
  const ProcessConfig& config = plugin.processConfig;
  ProcessSetup setup{config.processMode, config.sampleSize, plugin.setUpBlock, plugin.setUpRate};
  // The result of switching processing off is not checked; from deactivation on, each step runs
  // only when the one before it succeeded.
  plugin.processorPtr->setProcessing(false);
  tresult result = plugin.componentPtr->setActive(false);
  if (result == kResultOk)
    result = plugin.processorPtr->setupProcessing(setup);
  if (result == kResultOk)
    result = plugin.componentPtr->setActive(true);
  if (result == kResultOk)
  {
    plugin.host.handler().heardLatency.store(plugin.processorPtr->getLatencySamples(), std::memory_order_release);
    const tresult started = plugin.processorPtr->setProcessing(true);
    // As in startProcessing, kNotImplemented counts as success.
    result = started == kNotImplemented ? kResultOk : started;
  }
  plugin.setUpResult = result;
}

void Plugin::advanceTransport(int32 numSamples)
{
  context.projectTimeSamples += numSamples;
  context.continousTimeSamples += numSamples;
  // Quarter notes advance by seconds times beats per second: 512 samples at 48000 Hz and 120 BPM
  // add 512/48000*2 ≈ 0.0213.
  context.projectTimeMusic += numSamples / context.sampleRate * context.tempo / 60.0;
}

namespace {

// The parameter the plug-in flags as its bypass, as hosts find it.
std::optional<ParamID> bypassParameter(IEditController& controller)
{
  // The first parameter flagged kIsBypass wins; parameters whose info read fails are skipped.
  for (int32 i = 0; i < controller.getParameterCount(); ++i)
  {
    ParameterInfo info{};
    if (controller.getParameterInfo(i, info) == kResultTrue && (info.flags & ParameterInfo::kIsBypass))
      return info.id;
  }
  return std::nullopt;
}

} // namespace

std::optional<std::vector<uint8_t>> Plugin::getState()
{
  MemoryStream stream;
  if (componentPtr->getState(&stream) != kResultOk)
    return std::nullopt;
  // The bytes are copied out, so the vector outlives the stream.
  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.getData());
  return std::vector<uint8_t>(bytes, bytes + stream.getSize());
}

bool Plugin::setState(const std::vector<uint8_t>& bytes)
{
  // MemoryStream takes a non-const buffer, so the caller's const bytes are copied first.
  std::vector<uint8_t> copy = bytes;
  MemoryStream stream(copy.data(), static_cast<TSize>(copy.size()));
  ComponentHandler& handler = host.handler();
  // The outer value is kept, so a setState called from inside a restart that already holds the
  // lock leaves it held when it returns.
  const bool outerLock = handler.holdsRestartLock;
  const bool locks = hostHabit == HostHabit::kLockAcrossSetState;
  handler.holdsRestartLock = outerLock || locks;
  const tresult restored = componentPtr->setState(&stream);
  if (restored != kResultOk)
  {
    // The failure path restores the lock flag too, so a failed restore leaves nothing locked.
    handler.holdsRestartLock = outerLock;
    return false;
  }
  // As hosts do, the controller sees the component's state too; for a single component it may ignore it.
  stream.seek(0, IBStream::kIBSeekSet, nullptr);
  controllerPtr->setComponentState(&stream);
  // Still under its lock, such a host reads every value to show.
  if (locks)
  {
    valuesRead.clear();
    for (int32 i = 0; i < controllerPtr->getParameterCount(); ++i)
    {
      ParameterInfo info{};
      if (controllerPtr->getParameterInfo(i, info) != kResultOk)
        continue;
      if (beforeEachReadUnderLock)
        beforeEachReadUnderLock();
      // Each read is stored by id, so a repeated id keeps the last value read.
      valuesRead[info.id] = controllerPtr->getParamNormalized(info.id);
    }
  }
  handler.holdsRestartLock = outerLock;
  // Only the polite habit queues a one-off bypass resend, and only when the plug-in flags a bypass
  // parameter.
  if (hostHabit == HostHabit::kPolite)
  {
    if (const std::optional<ParamID> bypass = bypassParameter(*controllerPtr))
    {
      bypassResendId.store(*bypass, std::memory_order_relaxed);
      bypassToResend.store(controllerPtr->getParamNormalized(*bypass), std::memory_order_release);
    }
  }
  // A host that sends its bypass every block shows, and so sends, the one the plug-in restored.
  if (bypassShown.load(std::memory_order_relaxed) >= 0.0)
    bypassShown.store(controllerPtr->getParamNormalized(bypassResendId.load(std::memory_order_relaxed)),
                      std::memory_order_release);
  return true;
}

std::optional<std::vector<uint8_t>> Plugin::saveState()
{
  // Habits that write back refresh the host copy without writing, so later restarts compare
  // against what was saved.
  if (writesBack(hostHabit))
    readValuesIntoCopy(false);
  return getState();
}

void Plugin::readValuesIntoCopy(bool writeBack)
{
  for (CopiedValue& copied : hostCopy)
  {
    const auto read = static_cast<float>(controllerPtr->getParamNormalized(copied.id));
    // Exact float equality: a value that matches the copy is neither requantised nor written back.
    if (read == copied.value)
      continue;
    // A switch is kept off or on; a value of more steps in whole steps of the fraction.
    copied.value = copied.stepCount == 1 ? (read > 0.5f ? 1.f : 0.f) : copied.stepCount > 1 ? std::trunc(read) : read;
    if (!writeBack)
      continue;
    // What is written back is the value read, not the quantised copy.
    controllerPtr->setParamNormalized(copied.id, read);
    addParameterChange(copied.id, 0, read);
    writeBacks.push_back({copied.id, read});
    // Set only when a write-back happens, so a restart that writes nothing adds no tick.
    tickBeforeNextBlock = hostHabit == HostHabit::kReloadAndWriteBackTickBetween;
  }
}

bool Plugin::sendBypassEveryBlock()
{
  const std::optional<ParamID> bypass = bypassParameter(*controllerPtr);
  // false leaves per-block bypass off.
  if (!bypass)
    return false;
  bypassResendId.store(*bypass, std::memory_order_relaxed);
  bypassShown.store(controllerPtr->getParamNormalized(*bypass), std::memory_order_release);
  return true;
}

tresult Plugin::switchBypass(ParamValue value)
{
  const std::optional<ParamID> bypass = bypassParameter(*controllerPtr);
  if (!bypass)
    return kResultFalse;
  // The controller hears first: a block gathered meanwhile still carries the old value.
  const tresult result = controllerPtr->setParamNormalized(*bypass, value);
  // The shown value changes only once per-block bypass is on; otherwise only the controller hears
  // the switch.
  if (bypassShown.load(std::memory_order_relaxed) >= 0.0)
    bypassShown.store(value, std::memory_order_release);
  return result;
}

bool writesBack(HostHabit habit)
{
  // Only the two write-back habits; plain reload does not.
  return habit == HostHabit::kReloadAndWriteBackOnRestart || habit == HostHabit::kReloadAndWriteBackTickBetween;
}

// Rounds to the nearest tenth: 0.46 becomes 0.5 and 0.44 becomes 0.4.
ParamValue hostsAnswer(ParamValue edit) { return std::round(edit * 10.0) / 10.0; }

void Plugin::setHabit(HostHabit habit)
{
  // Both callbacks are cleared first, so only the new habit's hooks stay installed.
  hostHabit = habit;
  ComponentHandler& handler = host.handler();
  handler.whilePerformingEdit = nullptr;
  handler.whileRestarting = nullptr;
  if (habit == HostHabit::kEchoEdits || habit == HostHabit::kAnswerEdits || habit == HostHabit::kAnswerThenEchoEdits)
  {
    const bool answers = habit == HostHabit::kAnswerEdits;
    const bool answersFirst = habit == HostHabit::kAnswerThenEchoEdits;
    handler.whilePerformingEdit = [this, answers, answersFirst](ParamID id, ParamValue edit) {
      // Only kAnswerThenEchoEdits writes the host's answer before the echo.
      if (answersFirst)
        controllerPtr->setParamNormalized(id, static_cast<float>(hostsAnswer(edit)));
      // Its own float copy of the parameter takes the value and tells the controller; then, unless
      // the controller answers that float, the host writes the value as it is.
      const ParamValue value = answers ? hostsAnswer(edit) : edit;
      controllerPtr->setParamNormalized(id, static_cast<float>(value));
      // The double write happens only when the controller did not keep the float exactly,
      // comparing the value widened back from float.
      if (controllerPtr->getParamNormalized(id) != static_cast<float>(value))
        controllerPtr->setParamNormalized(id, value);
    };
  }
  else if (habit == HostHabit::kReloadOnRestart || writesBack(habit))
  {
    const bool writes = writesBack(habit);
    if (writes)
    {
      // The copy is rebuilt from scratch and holds only parameters that are automatable and not
      // read-only.
      hostCopy.clear();
      for (int32 i = 0; i < controllerPtr->getParameterCount(); ++i)
      {
        ParameterInfo info{};
        if (controllerPtr->getParameterInfo(i, info) == kResultOk && (info.flags & ParameterInfo::kCanAutomate) &&
            !(info.flags & ParameterInfo::kIsReadOnly))
          hostCopy.push_back({info.id, info.stepCount, 0.f});
      }
      // Fills the copy without writing back, so the first restart compares against the values at
      // the moment the habit was taken on.
      readValuesIntoCopy(false);
    }
    handler.whileRestarting = [this, writes](int32) {
      // When getState fails there is no reload, but a write-back habit still reads and writes
      // back.
      if (const std::optional<std::vector<uint8_t>> state = getState())
      {
        if (betweenReloadReads)
          betweenReloadReads();
        setState(*state);
      }
      if (writes)
        readValuesIntoCopy(true);
    };
  }
  else if (habit == HostHabit::kReadValuesOnRestart)
  {
    handler.whileRestarting = [this](int32 flags) {
      // Restarts without kParamValuesChanged are ignored; the values read are thrown away, since
      // the read alone is what this habit does.
      if (!(flags & kParamValuesChanged))
        return;
      for (int32 i = 0; i < controllerPtr->getParameterCount(); ++i)
      {
        ParameterInfo info{};
        if (controllerPtr->getParameterInfo(i, info) == kResultOk)
          controllerPtr->getParamNormalized(info.id);
      }
    };
  }
}

IPlugView* Plugin::createView(const char* name) { return controllerPtr ? controllerPtr->createView(name) : nullptr; }

bool Plugin::attachView(IPlugView* view, void* parent)
{
  // The frame is set before attached, and a refused frame stops before the platform check.
  if (view == nullptr || view->setFrame(&host.frameForView()) != kResultTrue)
    return false;
  return view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) == kResultTrue &&
         view->attached(parent, kPlatformTypeX11EmbedWindowID) == kResultTrue;
}

bool Plugin::removeView(IPlugView* view)
{
  if (view == nullptr)
    return false;
  // The frame is cleared even when removed fails.
  const bool removed = view->removed() == kResultTrue;
  view->setFrame(nullptr);
  return removed;
}

// A null view reports 0 left.
uint32 Plugin::releaseView(IPlugView* view) { return view ? view->release() : 0; }

TeardownReport Plugin::teardown() { return finish(true); }

TeardownReport Plugin::teardownLeavingLoops() { return finish(false); }

TeardownReport Plugin::finish(bool dropRegistrations)
{
  // A second call returns the first report without touching the plug-in again.
  if (teardownReport)
    return *teardownReport;
  TeardownReport report;
  stopProcessing();
  // Threads end before the plug-in is released, so none runs a job on it afterwards.
  engineThreads.clear();
  sideThread.reset();
  // Going back to polite clears the handler callbacks that capture this Plugin.
  if (hostHabit != HostHabit::kPolite)
    setHabit(HostHabit::kPolite);
  if (controllerPtr)
    controllerPtr->setComponentHandler(nullptr);
  host.handler().latencyFrom = nullptr;
  // terminate only when initialize succeeded.
  if (initialized)
    report.terminateResult = componentPtr->terminate();
  releaseHeld(controllerPtr);
  releaseHeld(processorPtr);
  // Released last, after the interfaces queried from it; the count it reports is the component's
  // own.
  report.componentReferencesLeft = releaseHeld(componentPtr);
  // Whatever the host still counts as held after every release is reported.
  report.hostReferencesHeld = host.heldReferences();
  // Registrations left behind would call into the module after it is unloaded.
  if (dropRegistrations)
    for (RunLoop* loop : host.loops())
      loop->dropRegistrations();
  teardownReport = report;
  return report;
}

Event noteOnEvent(int32 sampleOffset, int16 pitch, float velocity, int16 channel)
{
  Event e{};
  e.type = Event::kNoteOnEvent;
  e.sampleOffset = sampleOffset;
  // Tuning 0 and length 0, with note id -1 leaving the note unidentified.
  e.noteOn = {channel, pitch, 0.0f, velocity, 0, -1};
  return e;
}

Event noteOffEvent(int32 sampleOffset, int16 pitch, int16 channel)
{
  Event e{};
  e.type = Event::kNoteOffEvent;
  e.sampleOffset = sampleOffset;
  // Tuning 0, with note id -1 and release velocity 0.
  e.noteOff = {channel, pitch, 0.0f, -1, 0.0f};
  return e;
}

} // namespace vemlor::testhost
