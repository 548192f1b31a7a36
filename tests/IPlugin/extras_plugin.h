// A small plug-in whose parameters a test sets up itself, for the plug-in base extras and bank tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

#include "IPlugin/IPluginAPIBase.h"

namespace plugkit::test {

// Builds the Config every test here starts from. The channel layout, name and version 1.3.0 stay
// fixed, and the version test relies on them; each test chooses the state-chunk flag and the
// parameter and preset counts.
inline Config ExtrasConfig(bool stateChunks, int nParams, int nPresets, int32_t uniqueId = MakeFourCC("Vmlr"))
{
  Config config;
  config.nParams = nParams;
  config.nPresets = nPresets;
  config.channelIOStr = "1-1 2-2";
  config.pluginName = "Vemlor";
  config.version = MakeVersion(1, 3, 0);
  config.uniqueId = uniqueId;
  config.stateChunks = stateChunks;
  return config;
}

// Test plug-in that appends the name of each overridden base hook to calls, in call order, so a
// test can see whether a restore or a preset change reached the hooks.
class ExtrasPlugin : public IPluginAPIBase
{
public:
  // initParams runs after the base constructor, so the config.nParams parameters already exist for
  // it to initialise.
  ExtrasPlugin(const Config& config, const std::function<void(ExtrasPlugin&)>& initParams, EAPI api = kAPIVST3)
    : IPluginAPIBase(config, api)
  {
    initParams(*this);
  }

  void OnRestoreState() override { calls.push_back("restore"); }
  void InformHostOfPresetChange() override { calls.push_back("presetChange"); }

  // Current value of every parameter in index order, so one EXPECT_EQ can compare the whole live
  // state.
  std::vector<double> Values() const
  {
    std::vector<double> values;
    for (int i = 0; i < NParams(); ++i)
      values.push_back(GetParam(i)->Value());
    return values;
  }

  std::vector<std::string> calls;
};

// The bank tests' plug-in: 0 "level" a double 0..1, 1 "steps" an int 0..4; three slots.
inline void LevelAndSteps(ExtrasPlugin& plug)
{
  plug.GetParam(0)->InitDouble("level", 0.5, 0.0, 1.0, 0.001);
  plug.GetParam(1)->InitInt("steps", 1, 0, 4);
}

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder for one test, removed afterwards.
class TempDir
{
public:
  TempDir()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "plugkit-extras-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the pattern must be
    // a writable buffer that still ends in those six characters.
    mPath = ::mkdtemp(pattern.data());
  }
  ~TempDir()
  {
    // The error_code overload keeps remove_all from throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }

  std::string PathOf(const std::string& name) const { return (mPath / name).string(); }

  std::string Write(const std::string& name, const Bytes& bytes) const
  {
    const std::string path = PathOf(name);
    // The stream is a temporary, so it closes and flushes at the end of this statement, before the
    // path is returned.
    std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static Bytes Read(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    // Reads every byte until end of file into a Bytes.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  const std::filesystem::path& Path() const { return mPath; }

private:
  std::filesystem::path mPath;
};

} // namespace plugkit::test
