// A plug-in built in this process and hosted by the test host, so that a test can act as its editor.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "product/Vemlor.h"
#include "tests/plugin_it/support.h"

namespace vemlor::plugin_it {

// Hosted by the test host with a run loop the test pumps.
struct OwnInstance
{
  OwnInstance()
  {
    auto* created = new Vemlor(plugkit::InstanceInfo{});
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

  testhost::Host host{true};
  Vemlor* plug = nullptr; // the hosted plug-in's object
  std::unique_ptr<Plugin> plugin;
  std::string error;
};

// A factory preset's sound other than the patch now loaded.
inline int anotherFactoryEntry(OwnInstance& instance, int step = 7)
{
  zarvo::PresetManager& pm = instance.presets();
  return (std::max(pm.currentIndex(), 0) + step) % pm.factoryCount();
}

} // namespace vemlor::plugin_it
