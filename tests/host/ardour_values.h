// Ardour's own copy of a plug-in's values, as its VST3 hosting keeps it: it starts from the declared
// defaults and learns the plug-in's values only from a restore it makes or when told they changed
// (restartComponent with kParamValuesChanged, on whichever thread the call comes), when it reads
// every value and takes each that differs into its copy and into the next block. A value it writes
// goes into its copy and the next block; the controller gets it only at its next read of that value.
// Its preset loading restores under its lock and reads every value there the same way.
// An edit the plug-in reports (performEdit) goes into its copy.
#pragma once

#include "tests/host/test_host.h"

#include "pluginterfaces/vst/vsttypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vemlor::testhost {

class ArdourValues
{
public:
  // Main thread: every parameter below `firstHostId` (the plug-in's own), at its declared default.
  // Answers the plug-in's requests to re-read values from now on.
  ArdourValues(Host& host, Plugin& plugin, Steinberg::Vst::ParamID firstHostId);
  ~ArdourValues();
  ArdourValues(const ArdourValues&) = delete;
  ArdourValues& operator=(const ArdourValues&) = delete;

  // Main thread: the user or a script sets a value: the copy and the next block.
  void write(Steinberg::Vst::ParamID id, double normalized);
  // Main thread: the host reads a value to show it, and first gives the controller its last write.
  float read(Steinberg::Vst::ParamID id);
  // What the host shows, without a call into the plug-in.
  float shown(Steinberg::Vst::ParamID id) const { return values.at(id); }
  std::size_t count() const { return values.size(); }
  // Main thread: a preset loaded (setState under the host's lock, then every value read there); false
  // when the plug-in refused the state.
  bool load(const std::vector<uint8_t>& state);
  // Main thread: a block with the values written or taken since the last one.
  BlockReport block(int32 numSamples, ProcessOn on = ProcessOn::kEngine);

private:
  // Main thread: the host answers the plug-in's restarts from now on.
  void listen();
  // Any thread, inside the plug-in's restart call: every value read, those that differ taken.
  void takeValues();
  // A value read from the plug-in: taken into the copy and the next block when it differs.
  void take(Steinberg::Vst::ParamID id, float value);

  Host& host;
  Plugin& plugin;
  std::vector<float> values;
  std::vector<bool> forNextBlock;
  std::vector<bool> controllerBehind;
};

} // namespace vemlor::testhost
