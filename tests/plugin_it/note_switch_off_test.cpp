// A cutoff that follows notes, a note played, then its note switch off: the pitch that played goes on
// playing, the host reads it and a save reopens on it, whether the window was never opened, opened and
// closed, or is open, and however the off comes (the host's control, a block alone, a mapped MIDI
// controller) in an ordinary host, Ardour or a host that writes back what it reads after a restart.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IPlugin/VST3/IPluginVST3_ProcessorBase.h"
#include "product/audio/relative_mod.h"
#include "product/editor/layout.h"
#include "tests/gfx_harness/draw_recorder.h"
#include "tests/gfx_harness/headless_gfx.h"
#include "tests/gfx_harness/headless_platform.h"
#include "tests/host/ardour_values.h"
#include "tests/plugin_it/own_instance.h"

namespace vemlor::plugin_it {
namespace {

using namespace zarvo;
using plugkit::IPluginVST3ProcessorBase;
using Steinberg::int32;
using Steinberg::Vst::ParamID;
using testhost::HostApplication;
using testhost::HostHabit;

constexpr int32 kOffBlock = 64;
constexpr uint64_t kOffIdleMs = plugkit::IPluginAPIBase::kIdleTimerIntervalMs;
// The controller number mapped to the main note switch.
constexpr int kNoteSwitchCC = 24;
constexpr double kCutoffBefore = 2000.0; // Hz, the main cutoff before the stage followed notes
constexpr Steinberg::int16 kKey = 60;    // 261.63 Hz

enum class Window
{
  kNeverOpened,
  kOpenedAndClosed,
  kOpen,
};

enum class OffWay
{
  kController, // the host's control, and its next block
  kBlockAlone, // only the process data of a block
  kMapped,     // a MIDI controller mapped to the switch, in the process data
};

enum class Habit
{
  kOrdinary,
  kArdour,    // its own copy of the values; no run loop while the plug-in's window is closed
  kWriteBack, // as qtractor: reloads and writes back what it reads after every restart
};

ParamID paramId(int param) { return static_cast<ParamID>(param); }

struct FollowedCutoff : OwnInstance
{
  FollowedCutoff(Habit habit, Window window)
    : OwnInstance(habit != Habit::kArdour || window == Window::kOpen,
                  habit == Habit::kArdour ? HostApplication::kArdour : HostApplication::kName)
  {
    if (!plugin)
      return;
    if (habit == Habit::kArdour)
      ardour = std::make_unique<testhost::ArdourValues>(host, *plugin, IPluginVST3ProcessorBase::kBypassParamId);
    plug->SetMakeGraphicsFunc([this] {
      return std::make_unique<plugkit::gfx::test::HeadlessGfx>(*plug, platform, recorder, ui::kEditorWidth,
                                                               plug->currentUIHeight(), 60, plug->takeEditorScale());
    });
  }

  // Blocks of a steady noise, their output kept, and idle ticks, as time passes with the engine running.
  void pass(int ticks = 3)
  {
    for (int i = 0; i < ticks; ++i)
    {
      for (int32 c = 0; c < 2; ++c)
      {
        double* in = plugin->input(0, c);
        for (int32 n = 0; n < kOffBlock; ++n)
          in[n] = 0.5 * std::sin(0.37 * static_cast<double>(rendered.size() / 2 + static_cast<size_t>(n)) + c);
      }
      EXPECT_TRUE((ardour ? ardour->block(kOffBlock) : plugin->process(kOffBlock)).clean());
      for (int32 n = 0; n < kOffBlock; ++n)
        for (int32 c = 0; c < 2; ++c)
          rendered.push_back(plugin->output(0, c)[n]);
      idle(kOffIdleMs);
    }
  }
  // The cutoff the audio path last handed the main filter (Hz).
  double plays() const
  {
    return plug->audioPath().updater().modApplied()[static_cast<size_t>(modSlotOf(par_main_cutoff_hz))];
  }
  // The value the host shows: Ardour's copy, else what the controller answers.
  double shown(int param)
  {
    if (ardour)
      return ardour->shown(paramId(param));
    return plugin->controller()->getParamNormalized(paramId(param));
  }
  void switchOff(OffWay way)
  {
    const ParamID id = paramId(par_main_midi_note_on);
    switch (way)
    {
    case OffWay::kController:
      if (ardour)
      {
        ardour->write(id, 0.0);
        ardour->read(id);
      }
      else
      {
        plugin->controller()->setParamNormalized(id, 0.0);
        plugin->addParameterChange(id, 0, 0.0);
      }
      break;
    case OffWay::kBlockAlone:
      if (ardour)
        ardour->write(id, 0.0);
      else
        plugin->addParameterChange(id, 0, 0.0);
      break;
    case OffWay::kMapped:
      plugin->addParameterChange(IPluginVST3ProcessorBase::kMidiCCParamStartId + kNoteSwitchCC, 0, 0.0);
      break;
    }
  }

  std::unique_ptr<testhost::ArdourValues> ardour;
  plugkit::gfx::test::HeadlessPlatform platform;
  plugkit::gfx::test::DrawRecorder recorder;
  std::vector<double> rendered; // interleaved stereo
};

TEST(NoteSwitchOff, ThePitchThatPlayedPlaysOnTheHostReadsItAndASaveReopensOnItWindowOrNot)
{
  // One start for every row: a patch with MORPH off and the main filter on its note switch, no glide.
  std::vector<uint8_t> start;
  {
    OwnInstance first;
    ASSERT_TRUE(first.plugin) << first.error;
    Chunk c = first.chunk();
    c.param(par_morph_active) = 0.0;
    c.param(par_main_midi_note_on) = 1.0;
    c.param(par_main_glide_ms) = 0.0;
    for (const int shift : {par_main_note_oct_shift, par_main_note_semi_shift, par_main_note_cent_shift})
      c.param(shift) = 0.0;
    c.param(par_main_cutoff_hz) = kCutoffBefore;
    start = componentState(c);
  }
  const double pitch = 440.0 * std::exp2((kKey - 69) / 12.0);

  const NamedRow<Habit> habits[] = {
    {"an ordinary host", Habit::kOrdinary},
    {"Ardour", Habit::kArdour},
    {"a host that writes back what it reads", Habit::kWriteBack},
  };
  const NamedRow<OffWay> ways[] = {
    {"the host's control", OffWay::kController},
    {"a block alone", OffWay::kBlockAlone},
    {"a mapped MIDI controller", OffWay::kMapped},
  };
  const NamedRow<Window> windows[] = {
    {"the window never opened", Window::kNeverOpened},
    {"the window opened and closed", Window::kOpenedAndClosed},
    {"the window open", Window::kOpen},
  };
  for (const NamedRow<Habit>& h : habits)
  {
    for (const NamedRow<OffWay>& w : ways)
    {
      std::array<std::vector<double>, 3> renders;
      for (const NamedRow<Window>& win : windows)
      {
        SCOPED_TRACE(std::string(h.name) + ", the note switch off by " + w.name + ", " + win.name);
        FollowedCutoff f(h.value, win.value);
        ASSERT_TRUE(f.plugin) << f.error;
        ASSERT_TRUE(f.plugin->setState(start));
        f.plug->ccMediator().mapper().addMapping(kNoteSwitchCC, par_main_midi_note_on);
        if (h.value == Habit::kWriteBack)
          f.plugin->setHabit(HostHabit::kReloadAndWriteBackOnRestart);
        ASSERT_TRUE(f.plugin->startProcessing({})) << f.plugin->lastError();
        if (win.value != Window::kNeverOpened)
        {
          f.plug->OpenWindow(nullptr);
          ASSERT_NE(f.plug->GetUI(), nullptr);
        }
        f.pass(5);
        if (win.value == Window::kOpenedAndClosed)
          f.plug->CloseWindow();
        f.plugin->addEvent(testhost::noteOnEvent(0, kKey, 1.0f));
        f.pass(5);
        ASSERT_NEAR(f.plays(), pitch, 1e-9 * pitch) << "the stage follows the key";

        f.switchOff(w.value);
        f.pass(20);
        ASSERT_EQ(f.plug->GetParam(par_main_midi_note_on)->Value(), 0.0);
        EXPECT_NEAR(f.plays(), pitch, 1e-9 * pitch) << "the pitch that played plays on";
        EXPECT_NEAR(f.shown(par_main_cutoff_hz), paramTable().normalized(par_main_cutoff_hz, pitch), 1e-6)
          << "the host reads it";

        const std::vector<uint8_t> saved = f.plugin->saveState().value_or(std::vector<uint8_t>{});
        renders[static_cast<size_t>(win.value)] = f.rendered;
        OwnInstance reopened;
        ASSERT_TRUE(reopened.plugin) << reopened.error;
        ASSERT_TRUE(reopened.plugin->setState(saved));
        ASSERT_TRUE(reopened.plugin->startProcessing({})) << reopened.plugin->lastError();
        for (int block = 0; block < 20; ++block)
          EXPECT_TRUE(reopened.plugin->process(kOffBlock).clean());
        EXPECT_NEAR(
          reopened.plug->audioPath().updater().modApplied()[static_cast<size_t>(modSlotOf(par_main_cutoff_hz))], pitch,
          1e-9 * pitch)
          << "a save reopens on it";
      }
      SCOPED_TRACE(std::string(h.name) + ", the note switch off by " + w.name);
      const std::vector<double>& open = renders[static_cast<size_t>(Window::kOpen)];
      for (const Window closed : {Window::kNeverOpened, Window::kOpenedAndClosed})
      {
        const std::vector<double>& other = renders[static_cast<size_t>(closed)];
        ASSERT_EQ(other.size(), open.size());
        double apart = 0.0;
        for (size_t i = 0; i < open.size(); ++i)
          apart = std::max(apart, std::abs(other[i] - open[i]));
        EXPECT_LE(apart, 1e-3) << "the render with the window "
                               << (closed == Window::kNeverOpened ? "never opened" : "opened and closed")
                               << " against the one with it open";
      }
    }
  }
}

} // namespace
} // namespace vemlor::plugin_it
