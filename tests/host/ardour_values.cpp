/*
 * Keeps three vectors indexed by parameter id: the host's values, a flag for the next process
 * block, and a flag for a write the controller has not yet been given. write sets both flags,
 * block sends and clears the first, and read sends and clears the second. take, fed by restarts
 * and by load, sets only the first, and an edit the plug-in performs clears the second. For
 * example, write(3, 0.5) then block sends id 3 at 0.5, and the next read(3) calls
 * setParamNormalized(3, 0.5) once, while a later read calls nothing.
 */
#include "tests/host/ardour_values.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace vemlor::testhost {

using namespace Steinberg;
using namespace Steinberg::Vst;

ArdourValues::ArdourValues(Host& host, Plugin& plugin, ParamID firstHostId)
  : host(host)
  , plugin(plugin)
{
  IEditController& controller = *plugin.controller();
  for (int32 i = 0; i < controller.getParameterCount(); ++i)
  {
    ParameterInfo info{};
    // Failed lookups and ids at or above firstHostId are skipped. The vector grows to the largest
    // id seen plus one, so an id never declared stays at 0.
    if (controller.getParameterInfo(i, info) != kResultOk || info.id >= firstHostId)
      continue;
    if (values.size() <= info.id)
      values.resize(info.id + 1, 0.f);
    values[info.id] = static_cast<float>(info.defaultNormalizedValue);
  }
  forNextBlock.assign(values.size(), false);
  controllerBehind.assign(values.size(), false);
  listen();
}

void ArdourValues::listen()
{
  const auto onRestart = [this](int32 flags) {
    if (flags & kParamValuesChanged)
      takeValues();
  };
  // Both threads get the same answer, and it acts only on kParamValuesChanged.
  host.handler().whileRestarting = onRestart;
  host.handler().whileRestartingOffMainThread = onRestart;
  // The controller has the edit and the plug-in plays it already: only the copy takes it.
  host.handler().whilePerformingEdit = [this](ParamID id, ParamValue value) {
    if (id >= values.size())
      return;
    values[id] = static_cast<float>(value);
    controllerBehind[id] = false;
  };
}

ArdourValues::~ArdourValues()
{
  host.handler().whileRestarting = nullptr;
  host.handler().whileRestartingOffMainThread = nullptr;
  host.handler().whilePerformingEdit = nullptr;
}

void ArdourValues::write(ParamID id, double normalized)
{
  values.at(id) = static_cast<float>(normalized);
  forNextBlock.at(id) = true;
  controllerBehind.at(id) = true;
}

bool ArdourValues::load(const std::vector<uint8_t>& state)
{
  const HostHabit outer = plugin.habit();
  plugin.setHabit(HostHabit::kLockAcrossSetState);
  const bool loaded = plugin.setState(state);
  // Habits answer restarts their own way: this host's answer comes back with the outer one.
  plugin.setHabit(outer);
  // Reinstalled even when setState failed, so later restarts and edits still reach this copy.
  listen();
  if (!loaded)
    return false;
  for (const auto& [id, value] : plugin.valuesReadInRestore())
  {
    if (id < values.size())
      take(id, static_cast<float>(value));
  }
  return true;
}

float ArdourValues::read(ParamID id)
{
  if (controllerBehind.at(id))
  {
    controllerBehind[id] = false;
    plugin.controller()->setParamNormalized(id, values[id]);
  }
  return values[id];
}

BlockReport ArdourValues::block(int32 numSamples, ProcessOn on)
{
  for (std::size_t id = 0; id < values.size(); ++id)
  {
    if (!forNextBlock[id])
      continue;
    forNextBlock[id] = false;
    // Every pending change goes in at sample offset 0 of the block.
    plugin.addParameterChange(static_cast<ParamID>(id), 0, values[id]);
  }
  return plugin.process(numSamples, on);
}

void ArdourValues::takeValues()
{
  for (std::size_t id = 0; id < values.size(); ++id)
  {
    const auto param = static_cast<ParamID>(id);
    take(param, static_cast<float>(plugin.controller()->getParamNormalized(param)));
  }
}

void ArdourValues::take(ParamID id, float value)
{
  // Exact float comparison: a value that reads back unchanged is not sent again.
  if (value == values[id])
    return;
  values[id] = value;
  forNextBlock[id] = true;
}

} // namespace vemlor::testhost
