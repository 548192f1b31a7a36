// What plays, what a host reads and saves, and what a MORPH off from elsewhere than the window leaves
// playing do not depend on the window: the morph field's values at its cursor reach the parameters
// whether the window is open, was opened and closed, or never opened. What plays is measured from the
// audio path: the values it applies (Vemlor::playedValue) and its output.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/plugin_it/hosted_field.h"

namespace vemlor::plugin_it {
namespace {

using namespace zarvo;
using namespace hosted_field;

// What moved the field's sound before MORPH goes off.
enum class Start
{
  kNewInstance,    // nothing: the points a new instance is seeded with, at the starting cursor
  kRandomized,     // the randomizer gave the points new sounds
  kReopened,       // a session saved by an instance whose window never opened, reopened
  kLane,           // an X/Y lane moved the cursor: blocks only, the last with no main-thread call after it
  kHostControl,    // the host's controller moved it (and its next block)
  kMidiController, // controllers mapped to X and Y moved it in the blocks
  // Rows of a cutoff that follows notes, with notes played, join here.
};

enum class Habit
{
  kOrdinary,
  kArdour,   // its own copy of the values; its run loop ticks only while the window is open
  kQtractor, // answers every restart with getState and setState, then writes back the values it reads
};

enum class Window
{
  kNeverOpened,
  kOpenedAndClosed,
  kOpen,
};

constexpr int kXCC = 21;
constexpr int kYCC = 22;
// Where the cursor moves to, away from where a new instance starts.
constexpr double kToX = 0.62;
constexpr double kToY = 0.3;

OffHost offHost(Habit habit, Window window)
{
  if (habit == Habit::kArdour)
    return window == Window::kOpen ? OffHost::kArdourWindowOpen : OffHost::kArdour;
  return OffHost::kOrdinary;
}

// One instance through a row's steps; every instance of a row processes the same blocks.
struct RowRun : HostedField
{
  RowRun(Habit habit, Window window)
    : HostedField(offHost(habit, window))
    , habit(habit)
    , window(window)
  {
    if (plugin)
    {
      plug->ccMediator().mapper().addMapping(kXCC, par_morph_x);
      plug->ccMediator().mapper().addMapping(kYCC, par_morph_y);
    }
  }

  // One block with whatever was written or queued for it, and no main-thread call.
  void block() { EXPECT_TRUE((ardour ? ardour->block(kOffBlock) : plugin->process(kOffBlock)).clean()); }
  void start()
  {
    ASSERT_TRUE(plugin->startProcessing({})) << plugin->lastError();
    if (habit == Habit::kQtractor)
      plugin->setHabit(HostHabit::kReloadAndWriteBackOnRestart);
    pass();
  }
  // The window as the row has it, over the same blocks and ticks in every case.
  void useWindow()
  {
    if (window != Window::kNeverOpened)
    {
      plug->editorUI().currentTab = 0;
      plug->OpenWindow(nullptr);
      ASSERT_NE(plug->GetUI(), nullptr);
    }
    pass(5);
    if (window == Window::kOpenedAndClosed)
      plug->CloseWindow();
    pass();
  }
  void moveCursor(Start start)
  {
    const auto ccId = [](int cc) { return static_cast<ParamID>(IPluginVST3ProcessorBase::kMidiCCParamStartId + cc); };
    switch (start)
    {
    case Start::kLane:
    {
      const double x = plug->GetParam(par_morph_x)->GetNormalized();
      const double y = plug->GetParam(par_morph_y)->GetNormalized();
      for (int step = 1; step <= 4; ++step)
      {
        const double at = step / 4.0;
        if (ardour)
        {
          ardour->write(paramId(par_morph_x), x + (kToX - x) * at);
          ardour->write(paramId(par_morph_y), y + (kToY - y) * at);
        }
        else
        {
          plugin->addParameterChange(paramId(par_morph_x), 0, x + (kToX - x) * at);
          plugin->addParameterChange(paramId(par_morph_y), 0, y + (kToY - y) * at);
        }
        block();
      }
      return;
    }
    case Start::kHostControl:
      hostWrites(par_morph_x, kToX);
      hostWrites(par_morph_y, kToY);
      block();
      return;
    case Start::kMidiController:
      plugin->addParameterChange(ccId(kXCC), 0, kToX);
      plugin->addParameterChange(ccId(kYCC), 0, kToY);
      // A controller takes effect at its tick inside the block: the next block blends there.
      block();
      block();
      return;
    default: return;
    }
  }
  // MORPH off as the row says, then blocks and ticks.
  void morphOff(OffWay way)
  {
    switch (way)
    {
    case OffWay::kControllerWrite: writeMorph(0.0); break;
    case OffWay::kAutomation:
      if (ardour)
        ardour->write(paramId(par_morph_active), 0.0);
      else
        plugin->addParameterChange(paramId(par_morph_active), 0, 0.0);
      break;
    case OffWay::kMidiController:
      plugin->addParameterChange(IPluginVST3ProcessorBase::kMidiCCParamStartId + kMorphCC, 0, 0.0);
      break;
    }
    block();
    pass(8);
  }
  // Noise through the next blocks, with idle ticks between them.
  Stereo render(const Stereo& input)
  {
    const size_t n = input[0].size();
    Stereo out{std::vector<double>(n), std::vector<double>(n)};
    for (size_t from = 0; from < n; from += kOffBlock)
    {
      const auto frames = static_cast<int32>(std::min<size_t>(kOffBlock, n - from));
      for (int32 c = 0; c < 2; ++c)
        std::copy_n(input[static_cast<size_t>(c)].begin() + static_cast<long>(from), frames, plugin->input(0, c));
      EXPECT_TRUE((ardour ? ardour->block(frames) : plugin->process(frames)).clean());
      for (int32 c = 0; c < 2; ++c)
        std::copy_n(plugin->output(0, c), frames, out[static_cast<size_t>(c)].begin() + static_cast<long>(from));
      idle(kOffIdleMs);
    }
    return out;
  }
  std::vector<uint8_t> save() { return plugin->saveState().value_or(std::vector<uint8_t>{}); }

  const Habit habit;
  const Window window;
};

// The played values but MORPH's own switch, which the off changes.
std::vector<float> playedButTheSwitch(const Vemlor& plug)
{
  std::vector<float> played = playedNormalized(plug);
  played[par_morph_active] = 0.f;
  return played;
}

// The names of the parameters whose played values differ.
std::string differing(const std::vector<float>& a, const std::vector<float>& b)
{
  std::string names;
  for (int i = 0; i < kNumParams; ++i)
  {
    if (a[static_cast<size_t>(i)] != b[static_cast<size_t>(i)])
      names += (names.empty() ? "" : ", ") + std::string(paramTable()[i].GetName());
  }
  return names;
}

// A state saved by a new instance whose window never opened, after a few blocks and ticks.
std::vector<uint8_t> savedByAnInstanceNeverShown()
{
  RowRun saver(Habit::kOrdinary, Window::kNeverOpened);
  EXPECT_TRUE(saver.plugin) << saver.error;
  if (!saver.plugin)
    return {};
  saver.start();
  return saver.save();
}

TEST(WindowIndependence, AMorphOffElsewherePlaysOnWhatPlayedAndTheHostReadsAndSavesItWhateverTheWindow)
{
  const NamedRow<Start> starts[] = {
    {"a new instance", Start::kNewInstance},
    {"after randomize", Start::kRandomized},
    {"a reopened session", Start::kReopened},
    {"the cursor moved by an X/Y lane", Start::kLane},
    {"the cursor moved by the host's controller", Start::kHostControl},
    {"the cursor moved by mapped MIDI controllers", Start::kMidiController},
  };
  const NamedRow<OffWay> offs[] = {
    {"MORPH off through the controller", OffWay::kControllerWrite},
    {"MORPH off through a block alone", OffWay::kAutomation},
    {"MORPH off from a mapped controller", OffWay::kMidiController},
    // A note switch off joins the ways here, with the rows of a cutoff that follows notes.
  };
  const NamedRow<Habit> habits[] = {
    {"an ordinary host", Habit::kOrdinary},
    {"Ardour", Habit::kArdour},
    {"qtractor's write-back", Habit::kQtractor},
  };
  const NamedRow<Window> windows[] = {
    {"the window never opened", Window::kNeverOpened},
    {"the window opened and closed", Window::kOpenedAndClosed},
    {"the window open", Window::kOpen},
  };
  const Stereo noise = noiseSignal(0.1, 82);
  const std::vector<uint8_t> reopened = savedByAnInstanceNeverShown();
  ASSERT_FALSE(reopened.empty());

  for (const NamedRow<Start>& start : starts)
  {
    for (const NamedRow<OffWay>& off : offs)
    {
      for (const NamedRow<Habit>& habit : habits)
      {
        SCOPED_TRACE(std::string(start.name) + ", " + off.name + ", " + habit.name);
        // One run per window, all on the same field: the first is the instance the row names, the
        // others take its state at the start, as a session reopened.
        std::vector<std::unique_ptr<RowRun>> runs;
        std::vector<uint8_t> initial;
        for (const NamedRow<Window>& window : windows)
        {
          runs.push_back(std::make_unique<RowRun>(habit.value, window.value));
          RowRun& r = *runs.back();
          ASSERT_TRUE(r.plugin) << r.error;
          if (initial.empty())
          {
            if (start.value == Start::kReopened)
            {
              ASSERT_TRUE(r.plugin->setState(reopened));
            }
            if (start.value == Start::kRandomized)
              r.plug->randomize();
            initial = r.plugin->getState().value_or(std::vector<uint8_t>{});
          }
          else
          {
            ASSERT_TRUE(r.plugin->setState(initial));
          }
          ASSERT_TRUE(r.plug->morphController().morphOn());
        }
        std::vector<std::vector<float>> played;
        for (auto& r : runs)
        {
          ASSERT_NO_FATAL_FAILURE(r->start());
          ASSERT_NO_FATAL_FAILURE(r->useWindow());
          r->moveCursor(start.value);
          played.push_back(playedButTheSwitch(*r->plug));
        }
        for (auto& r : runs)
          r->morphOff(off.value);

        std::vector<Stereo> heard;
        for (size_t k = 0; k < runs.size(); ++k)
        {
          RowRun& r = *runs[k];
          SCOPED_TRACE(windows[k].name);
          ASSERT_FALSE(r.plug->morphController().morphOn());
          EXPECT_EQ(differing(playedButTheSwitch(*r.plug), played[k]), "") << "every value that played plays on";
          EXPECT_EQ(r.shownOtherwise(), "") << "the host reads what plays";
          heard.push_back(r.render(noise));

          RowRun reopenedRun(Habit::kOrdinary, Window::kNeverOpened);
          ASSERT_TRUE(reopenedRun.plugin->setState(r.save()));
          ASSERT_NO_FATAL_FAILURE(reopenedRun.start());
          EXPECT_EQ(differing(playedNormalized(*reopenedRun.plug), playedNormalized(*r.plug)), "")
            << "a save reopens on what plays";
        }
        for (size_t k = 0; k + 1 < runs.size(); ++k)
        {
          EXPECT_LE(maxDifference(heard[k], heard.back()), 1e-3)
            << windows[k].name << ": the output with the window open";
        }
      }
    }
  }
}

// qtractor answers a restart (an oversampling change from the host) with getState and setState of the
// bytes it got, while its engine's blocks run on: an X/Y lane moves the cursor between the two calls, so
// the field's values and the cursor the plug-in holds are no longer those bytes. The write-back is still
// the state the plug-in holds: the history, the identity and what plays stay, and the host reads it.
TEST(WindowIndependence, AStateWrittenBackAsTheHostGotItStaysHeldThoughBlocksMovedTheCursorMeanwhile)
{
  const NamedRow<Window> windows[] = {
    {"the window never opened", Window::kNeverOpened},
    {"the window open", Window::kOpen},
  };
  for (const NamedRow<Window>& window : windows)
  {
    SCOPED_TRACE(window.name);
    RowRun f(Habit::kQtractor, window.value);
    ASSERT_TRUE(f.plugin) << f.error;
    ASSERT_NO_FATAL_FAILURE(f.start());
    ASSERT_NO_FATAL_FAILURE(f.useWindow());
    // Something to keep: an undo step of new sounds for the points.
    f.plug->randomize();
    f.pass();
    const size_t undo = f.presets().undoStack().size();
    ASSERT_GT(undo, 0u);
    const PatchIdentity identity = f.presets().patchIdentity();

    f.plugin->betweenReloadReads = [&] {
      for (int step = 1; step <= 2; ++step)
      {
        f.plugin->addParameterChange(paramId(par_morph_x), 0, kToX * step / 2.0);
        f.block();
      }
    };
    const plugkit::IParam& oversampling = *f.plug->GetParam(par_oversampling);
    f.hostWrites(par_oversampling, oversampling.ToNormalized(oversampling.Value() == 2.0 ? 1.0 : 2.0));
    f.pass();
    f.plugin->betweenReloadReads = nullptr;
    f.pass();

    EXPECT_EQ(f.presets().undoStack().size(), undo) << "the history";
    EXPECT_EQ(f.presets().patchIdentity(), identity);
    EXPECT_TRUE(f.plug->morphController().morphOn());
    EXPECT_EQ(static_cast<float>(f.plug->GetParam(par_morph_x)->GetNormalized()), static_cast<float>(kToX))
      << "the cursor the lane moved";
    EXPECT_EQ(f.shownOtherwise(), "") << "the host reads what plays";
  }
}

} // namespace
} // namespace vemlor::plugin_it
