// Hosts as they really behave, through the test host: an editor edit stays the editor's when the
// host echoes it back, a host that writes back the state it has just read keeps the undo history,
// a restored bypass plays as the host shows it, the state holds the host's latest bypass switch
// until and after a block carries it (also while blocks gathered before it still play, and for a
// host that sends its bypass every block), and the history's steps are real ones whatever the host
// does (no step of what undo keeps, no redo across a morph session).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "product/editor/layout.h"
#include "product/ui/preset_manager_library.h"
#include "tests/gfx_harness/draw_recorder.h"
#include "tests/gfx_harness/headless_gfx.h"
#include "tests/gfx_harness/headless_platform.h"
#include "tests/plugin_it/own_instance.h"
#include "tests/plugin_it/pad_cursor_drag.h"

namespace vemlor::plugin_it {
namespace {

using namespace zarvo;
using plugkit::gfx::test::HeadlessGfx;
using Steinberg::Vst::ParamID;
using testhost::HandlerCall;
using testhost::HostHabit;

constexpr ParamID kBypassId = plugkit::IPluginVST3ProcessorBase::kBypassParamId;

// Morphing off and a factory preset loaded, so that every editor gesture ends an undo step and the
// strip has an entry to mark as modified.
struct Session : OwnInstance
{
  bool prepare(HostHabit habit) { return startOnAFactoryPresetWithMorphOff(habit) && !modifiedMark(); }

  // A drag of an editor control from its value to `to`, then time passes.
  void drag(int param, double to)
  {
    editorDrag(param, to);
    host.pump(20);
  }

  // A click on an editor switch or selector.
  void click(int param, double plain)
  {
    plug->BeginInformHostOfParamChangeFromUI(param);
    plug->SendParameterValueFromUI(param, plug->GetParam(param)->ToNormalized(plain));
    plug->EndInformHostOfParamChangeFromUI(param);
    host.pump(20);
  }

  // Another oversampling factor, chosen in the editor.
  void switchOversampling() { click(par_oversampling, plug->GetParam(par_oversampling)->Value() == 2.0 ? 1.0 : 2.0); }

  // Two drags and one undo after prepare: the history holds entries to undo and one to redo.
  bool buildHistory()
  {
    drag(par_main_cutoff_hz, 0.3);
    drag(par_main_drive, 0.85);
    presets().undo();
    host.pump(20);
    return undoDepth() > 0 && redoDepth() == 1;
  }

  // What the preset strip marks.
  bool modifiedMark() { return presets().editPending() || presets().isModified(); }
  size_t undoDepth() { return presets().undoStack().size(); }
  size_t redoDepth() { return presets().redoStack().size(); }

  int calls(HandlerCall::Kind kind)
  {
    int count = 0;
    for (const HandlerCall& call : host.handler().calls())
      count += call.kind == kind ? 1 : 0;
    return count;
  }
};

// With the product's editor open on the headless backend, where the morph field drives the
// parameters at every idle tick.
struct MorphingSession : Session
{
  bool openEditor()
  {
    plug->setClock([this] { return clockMs; });
    plug->SetMakeGraphicsFunc([this] {
      return std::make_unique<HeadlessGfx>(*plug, platform, recorder, ui::kEditorWidth, plug->currentUIHeight(), 60,
                                           plug->takeEditorScale());
    });
    plug->editorUI().currentTab = 0;
    plug->OpenWindow(nullptr);
    return plug->GetUI() != nullptr;
  }
  HeadlessGfx& G() { return *static_cast<HeadlessGfx*>(plug->GetUI()); }
  // Half a second of idle ticks and a frame: the layout follows the MORPH switch, the field drives its
  // rows, and an edit made without a gesture has waited long enough to be committed.
  void settle()
  {
    clockMs += 500.0;
    platform.nowMs += 500.0;
    host.pump(100);
    G().Tick();
  }
  // The blend cursor dragged across the field, as a pointer does.
  void dragBlendCursor()
  {
    const double x = plug->GetParam(par_morph_x)->Value();
    ASSERT_TRUE(dragPadCursor(G())) << "the editor shows the morph pad";
    settle();
    ASSERT_NE(plug->GetParam(par_morph_x)->Value(), x) << "the cursor moved";
  }

  double clockMs = 0.0; // the plug-in's steady clock
  plugkit::gfx::test::HeadlessPlatform platform;
  plugkit::gfx::test::DrawRecorder recorder;
};

class UnderHabit : public ::testing::TestWithParam<HostHabit>
{};

INSTANTIATE_TEST_SUITE_P(Hosts, UnderHabit,
                         ::testing::Values(HostHabit::kPolite, HostHabit::kEchoEdits, HostHabit::kAnswerEdits,
                                           HostHabit::kAnswerThenEchoEdits, HostHabit::kReloadOnRestart,
                                           HostHabit::kReloadAndWriteBackOnRestart,
                                           HostHabit::kReloadAndWriteBackTickBetween, HostHabit::kRestoreWithoutBypass,
                                           HostHabit::kReadValuesOnRestart, HostHabit::kLockAcrossSetState),
                         [](const ::testing::TestParamInfo<HostHabit>& info) {
                           switch (info.param)
                           {
                           case HostHabit::kEchoEdits: return "echoing";
                           case HostHabit::kAnswerEdits: return "answering";
                           case HostHabit::kAnswerThenEchoEdits: return "answeringThenEchoing";
                           case HostHabit::kReloadOnRestart: return "reloading";
                           case HostHabit::kReloadAndWriteBackOnRestart: return "reloadingAndWritingBack";
                           case HostHabit::kReloadAndWriteBackTickBetween: return "writingBackWithATickBetween";
                           case HostHabit::kRestoreWithoutBypass: return "restoringWithoutBypass";
                           case HostHabit::kReadValuesOnRestart: return "readingValuesOnRestart";
                           case HostHabit::kLockAcrossSetState: return "lockingAcrossSetState";
                           default: return "polite";
                           }
                         });

TEST_P(UnderHabit, OneUndoRevertsOnlyTheLastOfTwoDragsAndRedoBringsItBack)
{
  Session s;
  ASSERT_TRUE(s.plugin) << s.error;
  ASSERT_TRUE(s.prepare(GetParam()));
  const size_t start = s.undoDepth();

  s.drag(par_main_cutoff_hz, 0.3);
  EXPECT_TRUE(s.modifiedMark()) << "the strip marks the patch modified after a drag";
  const Patch afterFirst = s.values();
  s.drag(par_main_drive, 0.85);
  const Patch afterSecond = s.values();
  ASSERT_NE(afterFirst, afterSecond);
  EXPECT_EQ(s.undoDepth(), start + 2) << "one undo step per gesture";
  if (GetParam() == HostHabit::kEchoEdits)
  {
    EXPECT_GT(s.calls(HandlerCall::Kind::PerformEdit), 0);
  }

  s.presets().undo();
  s.host.pump(20);
  EXPECT_EQ(s.values(), afterFirst);
  EXPECT_EQ(s.undoDepth(), start + 1);
  EXPECT_EQ(s.redoDepth(), 1u);
  EXPECT_TRUE(s.modifiedMark());

  s.presets().redo();
  s.host.pump(20);
  EXPECT_EQ(s.values(), afterSecond);
  EXPECT_EQ(s.undoDepth(), start + 2);
  EXPECT_EQ(s.redoDepth(), 0u);
}

TEST_P(UnderHabit, ADragPlaysSavesAndShowsTheValueTheHostKeptAsOneUndoStep)
{
  Session s;
  ASSERT_TRUE(s.plugin) << s.error;
  ASSERT_TRUE(s.prepare(GetParam()));
  const size_t start = s.undoDepth();
  const double before = s.plug->GetParam(par_main_drive)->Value();
  const double target = s.plug->GetParam(par_main_drive)->GetNormalized() > 0.5 ? 0.23 : 0.83;

  s.drag(par_main_drive, target);
  const double shown = s.plugin->controller()->getParamNormalized(par_main_drive);
  // The host's last write of the last step: its answer, or the edit's value again.
  const double lane = GetParam() == HostHabit::kAnswerEdits ? testhost::hostsAnswer(target) : target;
  // Single precision: these hosts keep their values as floats.
  EXPECT_NEAR(shown, lane, 1e-6) << "what the host shows";
  const double kept = paramTable().plain(par_main_drive, shown);
  EXPECT_EQ(s.plug->GetParam(par_main_drive)->Value(), kept) << "the plug-in's parameter";
  EXPECT_EQ(s.chunk().param(par_main_drive), kept) << "the saved state";
  EXPECT_EQ(s.undoDepth(), start + 1) << "one undo step";
  EXPECT_TRUE(s.modifiedMark());

  // What plays is what the saved state plays.
  const Stereo drums = drumSignal(0.25);
  Instance reference;
  ASSERT_TRUE(reference) << reference.session.error;
  ASSERT_TRUE(reference.setState(s.state()));
  ASSERT_TRUE(s.plugin->startProcessing({kSampleRate, kBlockSize, Steinberg::Vst::kSample64}));
  ASSERT_TRUE(reference.restart());
  EXPECT_EQ(maxDifference(render(*s.plugin, drums), render(reference.plugin(), drums)), 0.0) << "the audio";

  s.presets().undo();
  s.host.pump(20);
  EXPECT_EQ(s.plug->GetParam(par_main_drive)->Value(), before);
  s.presets().redo();
  s.host.pump(20);
  EXPECT_EQ(s.plug->GetParam(par_main_drive)->Value(), kept);
}

struct HistoryCase
{
  const char* name;
  std::function<void(Session&)> operation;
  int undoChange; // entries the undo stack gains (or loses)
  size_t redoAfter;
};

TEST_P(UnderHabit, EveryOperationLeavesTheRestOfTheHistory)
{
  const HistoryCase cases[] = {
    {"an oversampling switch in the editor", [](Session& s) { s.switchOversampling(); }, 0, 1},
    {"a preset step", [](Session& s) { s.presets().navigateTo(anotherFactoryEntry(s, 3)); }, 1, 0},
    {"an undo", [](Session& s) { s.presets().undo(); }, -1, 2},
    {"a redo", [](Session& s) { s.presets().redo(); }, 1, 0},
  };
  for (const HistoryCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    Session s;
    ASSERT_TRUE(s.plugin) << s.error;
    ASSERT_TRUE(s.prepare(GetParam()));
    ASSERT_TRUE(s.buildHistory());
    const size_t undoBefore = s.undoDepth();
    s.host.handler().clearCalls();

    c.operation(s);
    s.host.pump(20);
    EXPECT_EQ(s.undoDepth(), undoBefore + static_cast<size_t>(c.undoChange));
    EXPECT_EQ(s.redoDepth(), c.redoAfter);
    if (GetParam() == HostHabit::kReloadOnRestart)
    {
      EXPECT_GT(s.calls(HandlerCall::Kind::RestartComponent), 0) << "the host reloaded the state";
    }
  }
}

// How the history stands when the oversampling factor is switched.
enum class BeforeSwitch
{
  kDrag,                     // MORPH off: a drag of the main cutoff
  kEmptiedByLoad,            // MORPH off: the host loaded a state, which emptied the history
  kMorphing,                 // MORPH on with the window open, nothing done yet
  kDragOfADrivenRow,         // MORPH on with the window open: a drag of the main cutoff, which the field sets
  kPauseAfterADrivenRowDrag, // the same, and then half a second passes
  kDragOfTheCursor,          // MORPH on with the window open: the blend cursor dragged across the field
};

// Undo and redo keep the oversampling factor, so switching it is no step, with MORPH off or on (a new
// instance starts with it on): an undo after it goes to the step before it, or there is nothing to undo.
TEST_P(UnderHabit, AnOversamplingSwitchIsNoUndoStep)
{
  const struct
  {
    const char* name;
    BeforeSwitch before;
    size_t dragSteps; // the steps the drag made itself
    bool newInstance; // else MORPH switched on in the editor over a factory preset
  } cases[] = {
    {"MORPH off, after a drag: the undo takes the drag back", BeforeSwitch::kDrag, 1, false},
    {"MORPH off, in a history the host's load emptied: nothing to undo", BeforeSwitch::kEmptiedByLoad, 0, false},
    {"MORPH on, nothing done: nothing to undo", BeforeSwitch::kMorphing, 0, false},
    {"MORPH on, after a drag of a control the field drives: nothing to undo", BeforeSwitch::kDragOfADrivenRow, 0,
     false},
    {"MORPH on, half a second after a drag of a control the field drives: nothing to undo",
     BeforeSwitch::kPauseAfterADrivenRowDrag, 0, false},
    {"MORPH on, after a drag of the blend cursor: the undo takes the drag back", BeforeSwitch::kDragOfTheCursor, 1,
     false},
    {"a new instance, nothing done: nothing to undo", BeforeSwitch::kMorphing, 0, true},
    {"a new instance, after a drag of a control the field drives: nothing to undo", BeforeSwitch::kDragOfADrivenRow, 0,
     true},
    {"a new instance, after a drag of the blend cursor: the undo takes the drag back", BeforeSwitch::kDragOfTheCursor,
     1, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    MorphingSession s;
    ASSERT_TRUE(s.plugin) << s.error;
    if (c.newInstance)
      s.plugin->setHabit(GetParam());
    else
      ASSERT_TRUE(s.prepare(GetParam()));
    const bool morphing = c.before != BeforeSwitch::kDrag && c.before != BeforeSwitch::kEmptiedByLoad;
    if (morphing)
    {
      ASSERT_TRUE(s.openEditor());
      if (!c.newInstance)
        s.click(par_morph_active, 1.0);
      s.settle();
      ASSERT_TRUE(s.plug->morphController().morphOn());
    }
    if (c.before == BeforeSwitch::kEmptiedByLoad)
    {
      Chunk loaded = s.chunk();
      loaded.param(par_main_cutoff_hz) = 1234.0;
      ASSERT_TRUE(s.setChunk(loaded));
      s.host.pump(20);
      ASSERT_EQ(s.undoDepth(), 0u);
    }
    const vemlor::ui::PresetManagerLibrary strip(s.presets());
    const Patch start = s.values();
    const size_t depth = s.undoDepth();
    const bool drivenRow =
      c.before == BeforeSwitch::kDragOfADrivenRow || c.before == BeforeSwitch::kPauseAfterADrivenRowDrag;
    if (c.before == BeforeSwitch::kDrag || drivenRow)
      s.drag(par_main_cutoff_hz, 0.3);
    if (c.before == BeforeSwitch::kPauseAfterADrivenRowDrag)
      s.settle();
    if (c.before == BeforeSwitch::kDragOfTheCursor)
      s.dragBlendCursor();
    const Patch beforeSwitch = s.values();
    if (drivenRow)
    {
      ASSERT_EQ(beforeSwitch[par_main_cutoff_hz], start[par_main_cutoff_hz]) << "the field took the value back";
    }
    EXPECT_EQ(s.undoDepth(), depth + c.dragSteps) << "the drag made only its own steps";

    s.switchOversampling();
    if (morphing)
      s.settle();
    const double oversampling = s.plug->GetParam(par_oversampling)->Value();
    ASSERT_NE(oversampling, beforeSwitch[par_oversampling]);
    const bool realStep = c.dragSteps > 0;
    EXPECT_EQ(s.undoDepth(), depth + c.dragSteps) << "the switch made no step";
    EXPECT_EQ(strip.canUndo(), realStep);
    if (!morphing)
    {
      EXPECT_EQ(s.modifiedMark(), realStep) << "the patch itself is what it was";
    }
    EXPECT_FALSE(s.presets().editPending()) << "no edit waits to become a step";

    s.presets().undo();
    s.host.pump(20);
    if (morphing)
      s.settle();
    Patch expected = start;
    expected[par_oversampling] = oversampling;
    EXPECT_EQ(s.values(), expected) << "Undo lands on the patch from before the drag";
    EXPECT_EQ(s.undoDepth(), depth);
    EXPECT_EQ(s.redoDepth(), realStep ? 1u : 0u) << "Redo is lit only for a real step";
  }
}

// A redo step from before the morph field went on would load that older patch and switch the field
// off; the session's close would then cut the step it made. While the field is on Redo waits, and
// once the field is off the step is there.
TEST_P(UnderHabit, RedoWaitsWhileTheMorphFieldIsOnAndComesBackWhenItIsOff)
{
  Session s;
  ASSERT_TRUE(s.plugin) << s.error;
  ASSERT_TRUE(s.prepare(GetParam()));
  const vemlor::ui::PresetManagerLibrary strip(s.presets());
  s.drag(par_main_cutoff_hz, 0.3);
  s.drag(par_main_drive, 0.85);
  const Patch afterDrags = s.values();
  s.presets().undo();
  s.host.pump(20);
  const size_t depth = s.undoDepth();
  ASSERT_EQ(s.redoDepth(), 1u);
  ASSERT_TRUE(strip.canRedo());

  s.click(par_morph_active, 1.0);
  ASSERT_TRUE(s.plug->morphController().morphOn());
  EXPECT_FALSE(strip.canRedo()) << "Redo is not lit while the field is on";
  const Patch morphing = s.values();
  s.presets().redo();
  s.host.pump(20);
  EXPECT_TRUE(s.plug->morphController().morphOn()) << "the redo switched the field off";
  EXPECT_EQ(s.values(), morphing);
  EXPECT_EQ(s.undoDepth(), depth);
  EXPECT_EQ(s.redoDepth(), 1u);

  s.click(par_morph_active, 0.0);
  ASSERT_FALSE(s.plug->morphController().morphOn());
  EXPECT_EQ(s.undoDepth(), depth);
  ASSERT_EQ(s.redoDepth(), 1u) << "the redo step outlived the session";
  EXPECT_TRUE(strip.canRedo());
  s.presets().redo();
  s.host.pump(20);
  EXPECT_EQ(s.values(), afterDrags);
  EXPECT_EQ(s.undoDepth(), depth + 1);
  EXPECT_FALSE(strip.canRedo());
  s.presets().undo();
  s.host.pump(20);
  EXPECT_EQ(s.redoDepth(), 1u);
}

struct LoadCase
{
  const char* name;
  // The state a host loads into the session after its two drags.
  std::function<std::vector<uint8_t>(Session&, const std::vector<uint8_t>& beforeDrags)> state;
};

TEST_P(UnderHabit, ARealLoadStillClearsTheHistory)
{
  const LoadCase cases[] = {
    {"another instance's state",
     [](Session&, const std::vector<uint8_t>&) {
       Session other;
       return other.prepare(HostHabit::kPolite) ? other.state() : std::vector<uint8_t>{};
     }},
    {"a state this instance held before", [](Session&, const std::vector<uint8_t>& before) { return before; }},
    {"this state with the bypass word set",
     [](Session& s, const std::vector<uint8_t>&) {
       std::vector<uint8_t> bytes = s.state();
       bytes[bytes.size() - 4] = 1;
       return bytes;
     }},
  };
  for (const LoadCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    Session s;
    ASSERT_TRUE(s.plugin) << s.error;
    ASSERT_TRUE(s.prepare(GetParam()));
    const std::vector<uint8_t> beforeDrags = s.state();
    ASSERT_TRUE(s.buildHistory());

    const std::vector<uint8_t> loaded = c.state(s, beforeDrags);
    ASSERT_FALSE(loaded.empty());
    ASSERT_TRUE(s.plugin->setState(loaded));
    EXPECT_EQ(s.host.handler().frozenRestarts(), 0) << "a host that locks across setState froze";
    s.host.pump(20);
    EXPECT_EQ(s.undoDepth(), 0u);
    EXPECT_EQ(s.redoDepth(), 0u);
  }
}

TEST_P(UnderHabit, TheStateItHoldsWrittenBackChangesNothing)
{
  Session s;
  ASSERT_TRUE(s.plugin) << s.error;
  ASSERT_TRUE(s.prepare(GetParam()));
  ASSERT_TRUE(s.buildHistory());
  const std::vector<uint8_t> held = s.state();
  const size_t undoBefore = s.undoDepth();
  s.host.handler().clearCalls();

  ASSERT_TRUE(s.plugin->setState(held));
  s.host.pump(20);
  EXPECT_EQ(s.undoDepth(), undoBefore);
  EXPECT_EQ(s.redoDepth(), 1u);
  EXPECT_EQ(s.calls(HandlerCall::Kind::RestartComponent), 0) << "nothing changed to announce";
  EXPECT_EQ(s.state(), held);
}

// A new instance's morph field drove its parameters while its editor was open, and the editor closed:
// values the host was never told of as edits. The host reads them as they play; it writes every value
// back as it read it (a float of it, through the controller and a block), changes oversampling (a
// restart, which the habit answers its way) and writes one of the field's rows: nothing changes but
// the oversampling the host wrote; the field takes its row back, which plays the field's value all along;
// no undo step, no modified mark and the same identity.
TEST_P(UnderHabit, WhatTheFieldDroveIsReadWrittenBackAndWrittenOverWithNoStepOrMark)
{
  MorphingSession s;
  ASSERT_TRUE(s.plugin) << s.error;
  ASSERT_TRUE(s.plugin->startProcessing({kSampleRate, kBlockSize, Steinberg::Vst::kSample32}));
  s.plugin->setHabit(GetParam());
  const auto pass = [&] {
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_TRUE(s.plugin->process(64).clean());
      s.host.pump(20);
    }
  };
  Steinberg::Vst::IEditController& controller = *s.plugin->controller();
  const auto hostWrites = [&](int param, double normalized) {
    controller.setParamNormalized(static_cast<ParamID>(param), normalized);
    s.plugin->addParameterChange(static_cast<ParamID>(param), 0, normalized);
  };
  pass();
  ASSERT_TRUE(s.plug->morphController().morphOn()) << "a new instance morphs";
  ASSERT_TRUE(s.openEditor());
  for (int i = 0; i < 3; ++i)
  {
    s.settle();
    pass();
  }
  s.plug->CloseWindow();
  pass();
  // A stepped row the field holds, to write over.
  int row = -1;
  for (int i = 0; i < kNumParams && row < 0; ++i)
    row = s.plug->KeepsValueFromHost(i) && s.plug->GetParam(i)->GetStepped() ? i : -1;
  ASSERT_GE(row, 0) << "the field drove values the host was not told of";
  const Patch played = s.values();
  const size_t undo = s.undoDepth();
  const size_t redo = s.redoDepth();
  const PatchIdentity identity = s.presets().patchIdentity();
  const bool marked = s.modifiedMark();

  for (int i = 0; i < kNumParams; ++i)
    hostWrites(i, static_cast<float>(controller.getParamNormalized(static_cast<ParamID>(i))));
  pass();
  EXPECT_EQ(s.values(), played) << "what plays after the host wrote back what it read";
  EXPECT_TRUE(s.plug->KeepsValueFromHost(row)) << "the field keeps its row";

  const plugkit::IParam& oversampling = *s.plug->GetParam(par_oversampling);
  const double factor = oversampling.Value() == 2.0 ? 1.0 : 2.0;
  hostWrites(par_oversampling, oversampling.ToNormalized(factor));
  pass();
  const plugkit::IParam& written = *s.plug->GetParam(row);
  const double step = written.Value() == written.GetMin() ? written.GetMax() : written.GetMin();
  hostWrites(row, written.ToNormalized(step));
  pass();

  Patch expected = played;
  expected[par_oversampling] = factor;
  EXPECT_EQ(s.values(), expected) << "what plays: the field takes its row back, window or not";
  EXPECT_EQ(s.undoDepth(), undo);
  EXPECT_EQ(s.redoDepth(), redo);
  EXPECT_EQ(s.presets().patchIdentity(), identity);
  EXPECT_EQ(s.modifiedMark(), marked);
  EXPECT_EQ(s.host.handler().frozenRestarts(), 0);
  for (int i = 0; i < kNumParams; ++i)
  {
    EXPECT_EQ(static_cast<float>(controller.getParamNormalized(static_cast<ParamID>(i))),
              static_cast<float>(s.plug->GetParam(i)->GetNormalized()))
      << "what the host reads of " << s.plug->GetParam(i)->GetName();
  }
}

// Whether the plug-in plays bypassed: the input comes out as it went in, delayed by the latency.
bool playsBypassed(Plugin& plugin)
{
  const Stereo noise = noiseSignal(0.05, 11);
  const Stereo out = render(plugin, noise);
  const auto latency = static_cast<size_t>(plugin.processor()->getLatencySamples());
  for (size_t c = 0; c < out.size(); ++c)
  {
    for (size_t i = latency; i < out[c].size(); ++i)
    {
      if (out[c][i] != noise[c][i - latency])
        return false;
    }
  }
  return true;
}

struct BypassSwitchCase
{
  const char* name;
  double from; // the bypass the processor plays before the switch
  double to;   // the host's switch
};

constexpr BypassSwitchCase kBypassSwitches[] = {
  {"switched on", 0.0, 1.0},
  {"switched off", 1.0, 0.0},
};

// A session that plays with the history of buildHistory and the processor's bypass at `bypass`.
bool prepareBypassed(Session& s, HostHabit habit, double bypass)
{
  // The first block takes what the host sends after the preparation's load.
  if (!s.prepare(habit) || !s.plugin->startProcessing({kSampleRate, kBlockSize, Steinberg::Vst::kSample64}) ||
      !s.plugin->process(kBlockSize).clean())
    return false;
  s.plugin->controller()->setParamNormalized(kBypassId, bypass);
  s.plugin->addParameterChange(kBypassId, 0, bypass);
  return s.plugin->process(kBlockSize).clean() && s.buildHistory() && playsBypassed(*s.plugin) == (bypass > 0.5);
}

// The host switches bypass (its parameter and a change queued for the next block); before a block
// carries the switch, an oversampling switch restarts the plug-in, and a host that reloads on a
// restart writes back the state it reads then. The switch, the history and what plays all stay.
TEST_P(UnderHabit, ABypassSwitchOutlivesARestartBeforeABlockCarriesIt)
{
  for (const BypassSwitchCase& c : kBypassSwitches)
  {
    SCOPED_TRACE(c.name);
    Session s;
    ASSERT_TRUE(s.plugin) << s.error;
    ASSERT_TRUE(prepareBypassed(s, GetParam(), c.from));
    const size_t undoBefore = s.undoDepth();
    const size_t redoBefore = s.redoDepth();
    const int64_t blocks = s.plugin->blocksProcessed();

    ASSERT_EQ(s.plugin->controller()->setParamNormalized(kBypassId, c.to), Steinberg::kResultOk);
    s.plugin->addParameterChange(kBypassId, 0, c.to);
    s.host.handler().clearCalls();
    s.switchOversampling();
    ASSERT_EQ(s.plugin->blocksProcessed(), blocks) << "no block carried the switch";
    if (GetParam() == HostHabit::kReloadOnRestart)
    {
      ASSERT_GT(s.calls(HandlerCall::Kind::RestartComponent), 0) << "the host reloaded the state";
    }
    EXPECT_EQ(s.plugin->controller()->getParamNormalized(kBypassId), c.to) << "what the host shows";
    EXPECT_EQ(s.undoDepth(), undoBefore);
    EXPECT_EQ(s.redoDepth(), redoBefore);
    const std::vector<uint8_t> state = s.state();
    ASSERT_GE(state.size(), 4u);
    EXPECT_EQ(state[state.size() - 4], c.to > 0.5 ? 1 : 0) << "the saved bypass word";

    EXPECT_EQ(playsBypassed(*s.plugin), c.to > 0.5) << "what plays";
    EXPECT_EQ(s.plugin->controller()->getParamNormalized(kBypassId), c.to) << "what the host shows after a block";
  }
}

// The same switch, then the host loads the state saved before it: a real load, which brings the
// bypass the state holds back to the host and the processor alike.
TEST_P(UnderHabit, AStateSavedBeforeABypassSwitchLoadsWithItsOwnBypass)
{
  for (const BypassSwitchCase& c : kBypassSwitches)
  {
    SCOPED_TRACE(c.name);
    Session s;
    ASSERT_TRUE(s.plugin) << s.error;
    ASSERT_TRUE(prepareBypassed(s, GetParam(), c.from));
    const std::vector<uint8_t> saved = s.state();

    ASSERT_EQ(s.plugin->controller()->setParamNormalized(kBypassId, c.to), Steinberg::kResultOk);
    ASSERT_TRUE(s.plugin->setState(saved));
    s.host.pump(20);
    EXPECT_EQ(s.plugin->controller()->getParamNormalized(kBypassId), c.from) << "what the host shows";
    EXPECT_EQ(s.undoDepth(), 0u) << "a real load";
    EXPECT_EQ(s.redoDepth(), 0u);
    EXPECT_EQ(s.state(), saved);
    EXPECT_EQ(playsBypassed(*s.plugin), c.from > 0.5) << "what plays";
  }
}

struct GatheredBlockCase
{
  const char* name;
  double from;   // the bypass the processor plays before the switches
  double first;  // a switch made before the host gathers the block (-1: none)
  double latest; // the switch made while the gathered block runs
};

constexpr GatheredBlockCase kGatheredBlocks[] = {
  {"on while a block carrying off runs", 0.0, -1.0, 1.0},
  {"off while a block carrying on runs", 1.0, -1.0, 0.0},
  {"on, then off while the block carrying on runs", 0.0, 1.0, 0.0},
  {"off, then on while the block carrying off runs", 1.0, 0.0, 1.0},
};

// A host that sends its bypass with every block gathers a block with the bypass it shows, and the
// user switches while that block runs. The block carries another bypass than the latest switch: the
// state read right after it, a restart with or without a reload, the history and what plays after
// the host's next block all keep the latest switch.
TEST_P(UnderHabit, TheLatestBypassSwitchOutlivesABlockGatheredBeforeIt)
{
  for (const GatheredBlockCase& c : kGatheredBlocks)
  {
    SCOPED_TRACE(c.name);
    Session s;
    ASSERT_TRUE(s.plugin) << s.error;
    ASSERT_TRUE(prepareBypassed(s, GetParam(), c.from));
    const size_t undoBefore = s.undoDepth();
    const size_t redoBefore = s.redoDepth();
    const uint8_t latestWord = c.latest > 0.5 ? 1 : 0;

    if (c.first >= 0.0)
    {
      ASSERT_EQ(s.plugin->switchBypass(c.first), Steinberg::kResultOk);
    }
    s.plugin->addParameterChange(kBypassId, 0, s.plugin->controller()->getParamNormalized(kBypassId));
    ASSERT_EQ(s.plugin->switchBypass(c.latest), Steinberg::kResultOk);
    ASSERT_TRUE(s.plugin->process(kBlockSize).clean());
    std::vector<uint8_t> state = s.state();
    ASSERT_GE(state.size(), 4u);
    EXPECT_EQ(state[state.size() - 4], latestWord) << "the state read right after the block";

    s.host.handler().clearCalls();
    s.switchOversampling();
    if (GetParam() == HostHabit::kReloadOnRestart)
    {
      ASSERT_GT(s.calls(HandlerCall::Kind::RestartComponent), 0) << "the host reloaded the state";
    }
    EXPECT_EQ(s.plugin->controller()->getParamNormalized(kBypassId), c.latest) << "what the host shows";
    EXPECT_EQ(s.undoDepth(), undoBefore);
    EXPECT_EQ(s.redoDepth(), redoBefore);
    state = s.state();
    ASSERT_GE(state.size(), 4u);
    EXPECT_EQ(state[state.size() - 4], latestWord) << "the bypass word after the restart";

    s.plugin->addParameterChange(kBypassId, 0, s.plugin->controller()->getParamNormalized(kBypassId));
    EXPECT_EQ(playsBypassed(*s.plugin), c.latest > 0.5) << "what plays after the host's next block";
  }
}

// A host whose audio thread lags behind: each block carries the bypass the host showed when it
// gathered the block, and blocks play later, in the order gathered. Steps: '1' and '0' the user
// switches bypass on and off, 'g' the host gathers a block, 'p' the oldest waiting block plays.
struct LaggingBlocksCase
{
  const char* name;
  double from; // the bypass the processor plays before the steps
  const char* steps;
};

constexpr LaggingBlocksCase kLaggingBlocks[] = {
  {"on, off, on within one block", 0.0, "1g0g1pp"},
  {"off, on, off within one block", 1.0, "0g1g0pp"},
  {"on, off, on, off within one block", 0.0, "1g0g1g0ppp"},
  {"on, off with a block gathered before both", 0.0, "g1g0pp"},
};

// Every state read between the steps holds the latest switch: a block gathered before a switch and
// played after it (here one carrying another bypass, played after one carrying the switched value)
// does not take the switch back. Once a block gathered after the last switch has played, the
// processor plays it too.
TEST(HostHabits, EveryStateReadWhileGatheredBlocksWaitHoldsTheLatestBypassSwitch)
{
  for (const LaggingBlocksCase& c : kLaggingBlocks)
  {
    SCOPED_TRACE(c.name);
    Session s;
    ASSERT_TRUE(s.plugin) << s.error;
    ASSERT_TRUE(prepareBypassed(s, HostHabit::kPolite, c.from));
    const auto shown = [&s] { return s.plugin->controller()->getParamNormalized(kBypassId); };
    const auto play = [&s](double carried) {
      s.plugin->addParameterChange(kBypassId, 0, carried);
      return s.plugin->process(kBlockSize).clean();
    };
    std::deque<double> gathered;
    for (const char* step = c.steps; *step != '\0'; ++step)
    {
      SCOPED_TRACE(testing::Message() << "after step " << step - c.steps + 1 << " of " << c.steps);
      if (*step == 'g')
      {
        gathered.push_back(shown());
      }
      else if (*step == 'p')
      {
        ASSERT_FALSE(gathered.empty());
        ASSERT_TRUE(play(gathered.front()));
        gathered.pop_front();
      }
      else
      {
        ASSERT_EQ(s.plugin->switchBypass(*step == '1' ? 1.0 : 0.0), Steinberg::kResultOk);
      }
      const std::vector<uint8_t> state = s.state();
      ASSERT_GE(state.size(), 4u);
      EXPECT_EQ(state[state.size() - 4], shown() > 0.5 ? 1 : 0) << "the saved bypass word";
    }
    ASSERT_TRUE(play(shown()));
    EXPECT_EQ(playsBypassed(*s.plugin), shown() > 0.5) << "what plays";
  }
}

// The same host with its audio thread running on its own, switching back and forth through the
// controller as fast as it can: every state read right after a switch holds that switch, whether a
// block gathered before it is running, has just ended or none has run since. The order of blocks
// and switches is left to the threads here, so this only shows that real threads break nothing (no
// sanitizer report, every block clean); the orders that matter are fixed in the test above.
TEST(HostHabits, EveryStateReadRightAfterABypassSwitchHoldsItWhileBlocksRun)
{
  Session s;
  ASSERT_TRUE(s.plugin) << s.error;
  ASSERT_TRUE(s.prepare(HostHabit::kPolite));
  // Short blocks: many of them end between a switch and the state read after it.
  constexpr int32_t kShortBlock = 16;
  ASSERT_TRUE(s.plugin->startProcessing({kSampleRate, kShortBlock, Steinberg::Vst::kSample64}));
  ASSERT_TRUE(s.plugin->sendBypassEveryBlock());

  std::atomic<bool> stop{false};
  std::atomic<int> unclean{0};
  std::thread audio([&] {
    while (!stop.load(std::memory_order_acquire))
      unclean += s.plugin->process(kShortBlock).clean() ? 0 : 1;
  });
  constexpr int kSwitches = 10000;
  int wrong = 0;
  for (int i = 0; i < kSwitches; ++i)
  {
    const double to = i % 2 == 0 ? 1.0 : 0.0;
    const bool switched = s.plugin->switchBypass(to) == Steinberg::kResultOk;
    const std::vector<uint8_t> state = s.state();
    wrong += switched && state.size() >= 4 && state[state.size() - 4] == (to > 0.5 ? 1 : 0) ? 0 : 1;
  }
  stop.store(true, std::memory_order_release);
  audio.join();

  EXPECT_EQ(wrong, 0) << "states read right after a switch without it, of " << kSwitches;
  EXPECT_GT(s.plugin->blocksProcessed(), 0);
  EXPECT_EQ(unclean, 0);
}

// The component state of an instance with an audible patch and oversampling off (no latency), saved
// after the host sent the bypass value.
std::vector<uint8_t> savedWithBypass(double bypass)
{
  Instance source;
  if (!source || !source.plugin().startProcessing({kSampleRate, kBlockSize, Steinberg::Vst::kSample64}))
    return {};
  const std::pair<int, double> patch[] = {
    {par_oversampling, 0.0},   {par_dry_wet, 1.0},      {par_main_drive, 0.9},
    {par_main_cutoff_hz, 0.3}, {par_morph_active, 0.0},
  };
  for (const auto& [param, normalized] : patch)
  {
    source.plugin().controller()->setParamNormalized(static_cast<ParamID>(param), normalized);
    source.plugin().addParameterChange(static_cast<ParamID>(param), 0, normalized);
  }
  source.plugin().addParameterChange(kBypassId, 0, bypass);
  if (!source.plugin().process(kBlockSize).clean())
    return {};
  return source.state();
}

struct BypassCase
{
  const char* name;
  double saved;      // the bypass the state was saved with
  double beforehand; // the bypass the restoring instance had
};

TEST(HostHabits, ARestoredBypassPlaysAsTheHostShowsItWithoutBeingResent)
{
  const BypassCase cases[] = {
    {"saved bypassed, restored into a playing instance", 1.0, 0.0},
    {"saved playing, restored into a bypassed instance", 0.0, 1.0},
  };
  const Stereo noise = noiseSignal(0.1, 7);
  for (const BypassCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> saved = savedWithBypass(c.saved);
    ASSERT_FALSE(saved.empty());
    Instance target;
    ASSERT_TRUE(target) << target.session.error;
    Plugin& plugin = target.plugin();
    plugin.setHabit(HostHabit::kRestoreWithoutBypass);
    ASSERT_TRUE(plugin.startProcessing({kSampleRate, kBlockSize, Steinberg::Vst::kSample64}));
    plugin.addParameterChange(kBypassId, 0, c.beforehand);
    ASSERT_TRUE(plugin.process(kBlockSize).clean());

    ASSERT_TRUE(target.setState(saved));
    EXPECT_EQ(plugin.controller()->getParamNormalized(kBypassId), c.saved) << "what the host shows";
    const Stereo out = render(plugin, noise);
    if (c.saved > 0.5)
    {
      EXPECT_EQ(maxDifference(out, noise), 0.0) << "bypassed: the input passes through";
    }
    else
    {
      EXPECT_GT(maxDifference(out, noise), 0.01) << "playing: the patch is heard";
    }
  }
}

} // namespace
} // namespace vemlor::plugin_it
