// A plug-in built in this process and hosted by the test host, so that a test can act as its editor.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "product/Vemlor.h"
#include "tests/plugin_it/support.h"

namespace vemlor::plugin_it {

// Hosted by the test host with a run loop the test pumps. Without one, as Ardour hosts a plug-in
// whose editor is closed, idle work runs from the host's calls, on a clock that every look moves on by
// a millisecond: a host that makes many calls in a row (reading every value) runs the idle among them.
// The host names itself `hostName` to the plug-in.
struct OwnInstance
{
  explicit OwnInstance(bool hostRunLoop = true, const std::string& hostName = testhost::HostApplication::kName)
    : hostRunLoop(hostRunLoop)
    , host(hostRunLoop, hostName)
  {
    auto* created = new Vemlor(plugkit::InstanceInfo{});
    if (!hostRunLoop)
      created->SetIdleClock([this] { return ++idleClockMs; });
    plug = created;
    plugin = Plugin::adopt(static_cast<Steinberg::Vst::IComponent*>(created), host, error);
  }
  ~OwnInstance()
  {
    if (plugin)
    {
      EXPECT_TRUE(plugin->teardown().clean());
    }
  }

  zarvo::PresetManager& presets() { return *plug->presetManager(); }
  zarvo::ParamEditResult asEdit(const std::function<bool()>& change)
  {
    return plug->paramEdits()->run(plugkit::EParamSource::kPresetRecall, change);
  }
  // Idle time passes: the run loop turns, or the host makes its next call after that time.
  void idle(uint64_t ms)
  {
    if (hostRunLoop)
    {
      host.pump(ms);
      return;
    }
    idleClockMs += ms;
    plugin->controller()->getParamNormalized(0);
  }
  // The editor drags a control from its value to `to`, in the steps a control sends, gesture and all.
  void editorDrag(int param, double to)
  {
    const double from = plug->GetParam(param)->GetNormalized();
    plug->BeginInformHostOfParamChangeFromUI(param);
    for (int step = 1; step <= 16; ++step)
      plug->SendParameterValueFromUI(param, from + (to - from) * step / 16.0);
    plug->EndInformHostOfParamChangeFromUI(param);
  }
  std::vector<uint8_t> state() { return plugin->getState().value_or(std::vector<uint8_t>{}); }
  bool setChunk(const Chunk& chunk) { return plugin->setState(componentState(chunk)); }
  Chunk chunk() { return parseChunk(state()).value().chunk; }
  Patch values() const
  {
    Patch patch{};
    for (int i = 0; i < zarvo::kNumParams; ++i)
      patch[static_cast<size_t>(i)] = plug->GetParam(i)->Value();
    return patch;
  }

  // Morphing off and another factory preset loaded, under the host's habit: every editor gesture
  // then ends an undo step, and the strip has an entry to mark as modified.
  bool startOnAFactoryPresetWithMorphOff(testhost::HostHabit habit);

  const bool hostRunLoop;
  uint64_t idleClockMs = 0;
  testhost::Host host;
  Vemlor* plug = nullptr; // the hosted plug-in's object
  std::unique_ptr<Plugin> plugin;
  std::string error;
};

// The normalised value the blocks play of each parameter, as a host keeps values (single precision):
// what the audio path applies where it reads the parameter (Vemlor::playedValue), else the parameter.
inline std::vector<float> playedNormalized(const Vemlor& plug)
{
  std::vector<float> values;
  for (int i = 0; i < zarvo::kNumParams; ++i)
  {
    const plugkit::IParam& p = *plug.GetParam(i);
    values.push_back(static_cast<float>(p.ToNormalized(plug.playedValue(i).value_or(p.Value()))));
  }
  return values;
}

// The names of the parameters a host shows otherwise than the blocks play them; `shown` is what the
// host shows of a parameter, and `leaveOut` one it shows its own way (-1: none).
inline std::string shownOtherwise(const Vemlor& plug, const std::function<float(int)>& shown, int leaveOut = -1)
{
  const std::vector<float> played = playedNormalized(plug);
  std::string names;
  for (int i = 0; i < zarvo::kNumParams; ++i)
  {
    if (i != leaveOut && shown(i) != played[static_cast<size_t>(i)])
      names += (names.empty() ? "" : ", ") + std::string(plug.GetParam(i)->GetName());
  }
  return names;
}

// A factory preset's sound other than the patch now loaded.
inline int anotherFactoryEntry(OwnInstance& instance, int step = 7)
{
  zarvo::PresetManager& pm = instance.presets();
  return (std::max(pm.currentIndex(), 0) + step) % pm.factoryCount();
}

inline bool OwnInstance::startOnAFactoryPresetWithMorphOff(testhost::HostHabit habit)
{
  Chunk start = chunk();
  start.param(zarvo::par_morph_active) = 0.0;
  if (!setChunk(start))
    return false;
  presets().navigateTo(anotherFactoryEntry(*this));
  plugin->setHabit(habit);
  idle(20);
  return presets().currentIndex() >= 0 && !plug->morphController().morphOn();
}

} // namespace vemlor::plugin_it
