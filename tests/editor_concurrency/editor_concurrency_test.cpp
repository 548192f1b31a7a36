// The product's editor open in the test host while a host thread automates every parameter every
// block and now and then freezes the track (the plug-in set up again at another rate and block size
// from a thread of its own, blocks there, then set back), and the main thread meanwhile steps
// presets, opens the browser, undoes and redoes, switches the morph field, drags on the pad, restores
// a state and closes and reopens the editor, with real pointer and key input. Built and run under
// ThreadSanitizer (build-tsan), where any data race between the threads fails the program.
// VEMLOR_CONCURRENCY_ROUNDS sets the length of the run in rounds of every kind of action (a reopen
// each), not in time, so a loaded machine that runs it slower still does all of it;
// VEMLOR_CONCURRENCY_CEILING_SECONDS ends a run that has not done them by then, which then fails.
#include "tests/editor_e2e/e2e_fixture.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vemlor::e2e {
namespace {

namespace fs = std::filesystem;
using Steinberg::Vst::ParamID;

int runRounds()
{
  const char* text = std::getenv("VEMLOR_CONCURRENCY_ROUNDS");
  const int rounds = text ? std::atoi(text) : 0;
  return rounds > 0 ? rounds : 10;
}

double ceilingSeconds()
{
  const char* text = std::getenv("VEMLOR_CONCURRENCY_CEILING_SECONDS");
  const double seconds = text ? std::atof(text) : 0.0;
  return seconds > 0.0 ? seconds : 600.0;
}

// The host's side: every block, a change for every parameter (each sweeping at a rate of its own,
// so switches and stepped parameters change now and then), then the block on the audio thread. Every
// kFreezeEvery blocks a freeze as Ardour makes one, its engine stopped meanwhile: from a new thread,
// under the host's lock, setActive(false), setupProcessing for the bounce's blocks at another rate,
// setActive(true), a few blocks there, and the same calls back to the engine's set-up.
class Automation
{
public:
  Automation(testhost::Plugin& plugin, std::vector<ParamID> ids)
    : mPlugin(plugin)
    , mIds(std::move(ids))
    , mThread([this] { run(); })
  {}
  ~Automation() { stop(); }
  Automation(const Automation&) = delete;
  Automation& operator=(const Automation&) = delete;

  void stop()
  {
    mQuit = true;
    if (mThread.joinable())
      mThread.join();
  }
  int64_t blocks() const { return mBlocks.load(); }
  int freezes() const { return mFreezes.load(); }

private:
  static constexpr int kBlock = 128;
  // Often: the tool sees a set-up race only where the main thread's idle work falls between a
  // set-up and what the thread learned from the main thread last (at one freeze in 64 blocks a
  // one-minute run missed the race of the sample rate; at one in 4 each run found it).
  static constexpr int64_t kFreezeEvery = 4;
  static constexpr int kFreezeBlocks = 2;
  static constexpr int kBounceBlock = 8192;
  static constexpr double kFreezeRate = 96000.0;

  void run()
  {
    for (int64_t block = 0; !mQuit; ++block)
    {
      addChanges(block);
      mPlugin.process(kBlock);
      mBlocks = block + 1;
      if (block % kFreezeEvery == kFreezeEvery - 1)
        freeze(block);
    }
  }

  void addChanges(int64_t block)
  {
    for (size_t i = 0; i < mIds.size(); ++i)
    {
      const double rate = 0.002 * static_cast<double>(i % 7 + 1);
      const double value = 0.5 + 0.5 * std::sin(rate * static_cast<double>(block) + static_cast<double>(i));
      mPlugin.addParameterChange(mIds[i], static_cast<int>(i) % kBlock, value);
    }
  }

  void freeze(int64_t block)
  {
    using testhost::ProcessOn;
    const testhost::ProcessConfig engine = mPlugin.config();
    EXPECT_TRUE(mPlugin.setUpAgain(ProcessOn::kSideThreadUnderLock, kBounceBlock, kFreezeRate));
    for (int i = 0; i < kFreezeBlocks; ++i)
    {
      addChanges(block);
      EXPECT_EQ(mPlugin.process(kBlock, ProcessOn::kSideThreadUnderLock).result, Steinberg::kResultOk);
    }
    EXPECT_TRUE(mPlugin.setUpAgain(ProcessOn::kSideThreadUnderLock, engine.maxBlockSize, engine.sampleRate));
    mPlugin.endSideThread();
    ++mFreezes;
  }

  testhost::Plugin& mPlugin;
  std::vector<ParamID> mIds;
  std::atomic<bool> mQuit{false};
  std::atomic<int64_t> mBlocks{0};
  std::atomic<int> mFreezes{0};
  std::thread mThread;
};

// A data folder of the test's own, with a few user presets for the browser to list.
class DataFolder
{
public:
  DataFolder()
  {
    mRoot = x11test::MakeTempDir("editor_concurrency");
    const fs::path presets = fs::path(mRoot) / "Vemlor" / "Presets";
    for (const char* name : {"Bass/Round", "Bass/Deep", "Lead/Saw", "Init"})
    {
      fs::create_directories((presets / name).parent_path());
      std::ofstream(presets / (std::string(name) + ".fxp"), std::ios::binary) << "CcnK";
    }
    const char* saved = std::getenv("XDG_DATA_HOME");
    mSaved = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("XDG_DATA_HOME", mRoot.c_str(), 1);
  }
  ~DataFolder()
  {
    if (mSaved)
      ::setenv("XDG_DATA_HOME", mSaved->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    std::error_code ec;
    fs::remove_all(mRoot, ec);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

private:
  std::string mRoot;
  std::optional<std::string> mSaved;
};

TEST(EditorConcurrency, MainThreadWorksTheEditorWhileTheHostAutomatesEveryParameterAndFreezes)
{
  REQUIRE_X_DISPLAY();
  const DataFolder data;
  EditorSession s;
  ASSERT_TRUE(s) << s.session.error;
  ASSERT_TRUE(s.restartProcessing()) << s.session.plugin->lastError();
  ASSERT_TRUE(s.open());
  expandStripOf(s);
  const std::vector<uint8_t> saved = s.state();
  ASSERT_FALSE(saved.empty());

  std::vector<ParamID> ids;
  for (const auto& [id, info] : s.session.parameters())
    ids.push_back(id);
  ASSERT_GE(ids.size(), static_cast<size_t>(zarvo::kNumParams)); // with the controller's MIDI parameters

  std::mt19937 random(7);
  auto at = [&](float from, float to) { return std::uniform_real_distribution<float>(from, to)(random); };
  constexpr int kKinds = 9;
  const int rounds = runRounds();
  const auto start = std::chrono::steady_clock::now();
  const auto ceiling = start + std::chrono::duration<double>(ceilingSeconds());
  int actions = 0, reopened = 0;
  bool pastCeiling = false;
  {
    Automation host(*s.session.plugin, ids);
    // Done when every round has run and the host's thread has frozen and kept processing alongside.
    const auto done = [&] {
      return actions >= kKinds * rounds && reopened >= rounds && host.freezes() >= 1 && host.blocks() > actions;
    };
    for (; !done(); ++actions)
    {
      if (std::chrono::steady_clock::now() >= ceiling)
      {
        pastCeiling = true;
        break;
      }
      const auto click = [&](const Rect& r) { return s.input().click(r.cx(), r.cy()); };
      switch (actions % kKinds)
      {
      case 0: EXPECT_TRUE(click(stripZone(kZoneNext))); break;
      case 1: EXPECT_TRUE(click(stripZone(kZonePrevious))); break;
      case 2: EXPECT_TRUE(click(stripZone(kZoneUndo))); break;
      case 3: EXPECT_TRUE(click(stripZone(kZoneRedo))); break;
      case 4: EXPECT_TRUE(click(kMorphToggle)); break;
      case 5:
        // On the pad when the morph page shows; elsewhere it drags whatever lies there.
        EXPECT_TRUE(
          s.input().drag(at(kMorphPad.l + 20.f, kMorphPad.r - 20.f), at(kMorphPad.t + 20.f, kMorphPad.b - 20.f),
                         at(kMorphPad.l + 20.f, kMorphPad.r - 20.f), at(kMorphPad.t + 20.f, kMorphPad.b - 20.f), 4));
        break;
      case 6:
        // The browser opens (reading the preset folders again) and closes.
        EXPECT_TRUE(click(stripZone(kZoneName)));
        s.settle(2);
        EXPECT_TRUE(s.input().key("Escape"));
        break;
      case 7: EXPECT_TRUE(s.setState(saved)); break;
      case 8:
        ASSERT_TRUE(s.close());
        s.settle(2);
        ASSERT_TRUE(s.open());
        ++reopened;
        break;
      }
      s.settle(1);
    }
    host.stop();
    EXPECT_FALSE(pastCeiling) << "the run reached its ceiling of " << ceilingSeconds() << " s before its " << rounds
                              << " rounds were done";
    EXPECT_GT(host.blocks(), actions) << "the host thread kept processing";
    EXPECT_GE(host.freezes(), 1);
    std::printf("%d actions on the main thread (%d reopenings), %lld blocks and %d freezes on the host's, in %.0f s\n",
                actions, reopened, static_cast<long long>(host.blocks()), host.freezes(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  EXPECT_GE(actions, kKinds * rounds) << "every kind of action ran in every round";
  EXPECT_GE(reopened, rounds);
  // Still a working instance: its state reads back and restores.
  EXPECT_TRUE(s.setState(s.state()));
  s.screenshot("editor_concurrency_end");
}

} // namespace
} // namespace vemlor::e2e
