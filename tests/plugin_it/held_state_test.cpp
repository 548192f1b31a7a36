// A state the host sets that holds exactly the bytes the plug-in would write now is the state it
// holds: it changes nothing a user has (the undo and redo history, the modified mark, the identity),
// whatever the controller's parameter objects hold. Where those objects are behind what plays (a
// write or a mapped MIDI controller that only blocks carried), they take what plays and the host reads
// the values again, so Ardour, which gives the controller its own writes only at its next read, ends
// on what plays and a preset loaded after such a write ends on the preset. The values the morph field
// drove, never told as edits, are what the host reads too: a host that writes back what it read
// (qtractor after every restart) changes nothing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "product/editor/layout.h"
#include "tests/gfx_harness/draw_recorder.h"
#include "tests/gfx_harness/headless_gfx.h"
#include "tests/gfx_harness/headless_platform.h"
#include "tests/host/ardour_values.h"
#include "tests/plugin_it/own_instance.h"
#include "tests/plugin_it/pad_cursor_drag.h"

namespace vemlor::plugin_it {
namespace {

using namespace zarvo;
using Steinberg::Vst::ParamID;
using testhost::HostApplication;

constexpr int32_t kEngineBlock = 64;
constexpr ParamID kFirstHostId = plugkit::IPluginVST3ProcessorBase::kBypassParamId;

ParamID hostId(int param) { return static_cast<ParamID>(param); }

struct WriteThenLoad
{
  const char* name;
  int param;
  double saved;                    // the preset's value
  double before;                   // the instance's value, read back by the host
  std::optional<double> readFirst; // a value written and read back before the preset's
  uint32_t latency;                // what the preset's oversampling delays, in samples
};

TEST(HeldState, APresetLoadedAfterAWriteOnlyBlocksCarriedEndsOnThePreset)
{
  const WriteThenLoad rows[] = {
    {"oversampling 1x, 8x written", par_oversampling, 3.0, 0.0, std::nullopt, 8},
    {"drive 0.2, 0.8 written", par_main_drive, 0.8, 0.2, std::nullopt, 0},
    {"oversampling 1x, 4x written and read back, then 8x written", par_oversampling, 3.0, 0.0, 2.0, 8},
  };
  for (const WriteThenLoad& row : rows)
  {
    SCOPED_TRACE(row.name);
    // Ardour with the plug-in's window closed: no run loop.
    OwnInstance a(false, HostApplication::kArdour);
    ASSERT_TRUE(a.plugin) << a.error;
    ASSERT_TRUE(a.plugin->startProcessing({kSampleRate, kBlockSize, Steinberg::Vst::kSample32}));
    testhost::ArdourValues ardour(a.host, *a.plugin, kFirstHostId);
    const plugkit::IParam& param = paramTable()[row.param];
    const auto blocks = [&](int n) {
      for (int i = 0; i < n; ++i)
        EXPECT_TRUE(ardour.block(kEngineBlock).clean());
    };
    // A value set through the host's control, played, and read back as the host shows it.
    const auto writePlayRead = [&](double plain) {
      ardour.write(hostId(row.param), param.ToNormalized(plain));
      blocks(3);
      ardour.read(hostId(row.param));
    };

    // A session at 1x with MORPH off, so that no field drives the written value.
    Chunk session = a.chunk();
    session.param(par_morph_active) = 0.0;
    session.param(par_oversampling) = 0.0;
    ASSERT_TRUE(ardour.load(componentState(session)));
    blocks(3);
    writePlayRead(row.saved);
    const std::vector<uint8_t> preset = a.state();
    writePlayRead(row.before);
    if (row.readFirst)
      writePlayRead(*row.readFirst);
    ardour.write(hostId(row.param), param.ToNormalized(row.saved));
    blocks(3);
    ASSERT_EQ(a.state(), preset) << "what plays is the preset's state";
    // The value as it plays: the host's float of it.
    const double saved = parseChunk(preset).value().chunk.param(row.param);
    ASSERT_NEAR(saved, row.saved, 1e-6);

    ASSERT_TRUE(ardour.load(preset));
    for (int i = 0; i < 3; ++i)
    {
      blocks(1);
      a.idle(20);
    }

    EXPECT_EQ(a.host.handler().frozenRestarts(), 0);
    EXPECT_EQ(ardour.shown(hostId(row.param)), static_cast<float>(param.ToNormalized(saved))) << "what Ardour shows";
    EXPECT_EQ(a.plug->GetParam(row.param)->Value(), saved) << "what plays";
    EXPECT_EQ(a.chunk().param(row.param), saved) << "what a save keeps";
    EXPECT_EQ(a.plugin->processor()->getLatencySamples(), row.latency);
    EXPECT_EQ(a.host.handler().heardLatency.load(), static_cast<int64_t>(row.latency)) << "the latency Ardour has";
  }
}

// A host whose automation reaches the plug-in through blocks alone, its controller left behind, and
// which then sets the state that plays: a real load, and the host is told to read the values, at once
// or at its loop's next tick.
TEST(HeldState, AHostWhoseControllerIsBehindWhatPlaysIsToldToReadTheValues)
{
  for (const bool runLoop : {true, false})
  {
    SCOPED_TRACE(runLoop ? "a run loop" : "no run loop");
    OwnInstance a(runLoop);
    ASSERT_TRUE(a.plugin) << a.error;
    ASSERT_TRUE(a.plugin->startProcessing({kSampleRate, kBlockSize, Steinberg::Vst::kSample32}));
    Chunk session = a.chunk();
    session.param(par_morph_active) = 0.0;
    session.param(par_main_drive) = 0.2;
    ASSERT_TRUE(a.setChunk(session));
    a.idle(20);
    const double drive = paramTable()[par_main_drive].ToNormalized(0.8);
    a.plugin->addParameterChange(hostId(par_main_drive), 0, drive);
    ASSERT_TRUE(a.plugin->process(kEngineBlock).clean());
    a.idle(20);
    a.host.handler().clearCalls();

    ASSERT_TRUE(a.plugin->setState(a.state()));
    a.idle(20);

    int32_t heard = 0;
    for (const testhost::HandlerCall& call : a.host.handler().calls())
      heard |= call.kind == testhost::HandlerCall::Kind::RestartComponent ? call.flags : 0;
    EXPECT_EQ(heard & Steinberg::Vst::kParamValuesChanged, Steinberg::Vst::kParamValuesChanged);
    EXPECT_EQ(a.plugin->controller()->getParamNormalized(hostId(par_main_drive)), drive);
    EXPECT_EQ(a.plug->GetParam(par_main_drive)->GetNormalized(), drive);
  }
}

using testhost::HandlerCall;
using testhost::HostHabit;

// A MIDI controller mapped to the main drive in the rows that move it with one.
constexpr int kDriveCC = 21;
constexpr ParamID kDriveCCId = plugkit::IPluginVST3ProcessorBase::kMidiCCParamStartId + kDriveCC;

// What a user has of the session besides the sound.
struct History
{
  size_t undo = 0;
  size_t redo = 0;
  PatchIdentity identity;
  bool modified = false;
  bool operator==(const History&) const = default;
};

std::ostream& operator<<(std::ostream& out, const History& h)
{
  return out << "undo " << h.undo << ", redo " << h.redo << ", " << h.identity.name
             << (h.modified ? " (modified)" : "");
}

// A new instance with the product's editor on the headless backend, in an ordinary host (its own run
// loop) or in Ardour (its copy of the values, no run loop while the window is closed).
struct HeldSession : OwnInstance
{
  explicit HeldSession(bool ardourHost = false)
    : OwnInstance(!ardourHost, ardourHost ? HostApplication::kArdour : HostApplication::kName)
  {
    if (!plugin)
      return;
    if (ardourHost)
      ardour = std::make_unique<testhost::ArdourValues>(host, *plugin, kFirstHostId);
    plug->SetMakeGraphicsFunc([this] {
      return std::make_unique<plugkit::gfx::test::HeadlessGfx>(*plug, platform, recorder, ui::kEditorWidth,
                                                               plug->currentUIHeight(), 60, plug->takeEditorScale());
    });
    plug->ccMediator().mapper().addMapping(kDriveCC, par_main_drive);
  }

  bool start() { return plugin && plugin->startProcessing({kSampleRate, kBlockSize, Steinberg::Vst::kSample32}); }
  // Blocks and idle ticks, as time passes with the engine running.
  void pass(int ticks = 3)
  {
    for (int i = 0; i < ticks; ++i)
    {
      EXPECT_TRUE((ardour ? ardour->block(kEngineBlock) : plugin->process(kEngineBlock)).clean());
      idle(20);
    }
  }
  bool openEditor()
  {
    plug->editorUI().currentTab = 0;
    plug->OpenWindow(nullptr);
    pass();
    return plug->GetUI() != nullptr;
  }
  void closeEditor()
  {
    plug->CloseWindow();
    pass();
  }
  // MORPH off and the starter patch loaded as a real load: an empty history.
  bool startWithMorphOff()
  {
    Chunk start = chunk();
    start.param(par_morph_active) = 0.0;
    if (!(ardour ? ardour->load(componentState(start)) : setChunk(start)))
      return false;
    pass();
    return !plug->morphController().morphOn();
  }

  // A starter whose pre-filters' cutoffs are notes (TABLA), with MORPH on: MORPH off, the preset from
  // the strip, MORPH on by the host.
  void startOnANoteAnchoredStarter()
  {
    ASSERT_TRUE(startWithMorphOff());
    int tabla = -1;
    for (int k = 0; k < presets().factoryCount() && tabla < 0; ++k)
      tabla = presets().identityForListIndex(k).name == "TABLA" ? k : -1;
    ASSERT_GE(tabla, 0);
    presets().navigateTo(tabla);
    pass();
    hostWrites(par_morph_active, 1.0);
    ASSERT_EQ(plug->GetParam(par_preA_cutoff_note_anchored)->Value(), 1.0);
    ASSERT_EQ(plug->GetParam(par_preB_cutoff_note_anchored)->Value(), 1.0);
  }
  // A drag of an editor control from its value to `to`, then time passes.
  void drag(int param, double to)
  {
    editorDrag(param, to);
    pass();
  }
  // A click on an editor switch or selector.
  void click(int param, double normalized)
  {
    plug->BeginInformHostOfParamChangeFromUI(param);
    plug->SendParameterValueFromUI(param, normalized);
    plug->EndInformHostOfParamChangeFromUI(param);
    pass();
  }
  // The host sets a value through its control: an ordinary host the controller and the next block,
  // Ardour its copy and the next block, then gives the controller the write as it reads it back.
  void hostWrites(int param, double normalized)
  {
    if (ardour)
    {
      ardour->write(hostId(param), normalized);
      ardour->read(hostId(param));
    }
    else
    {
      plugin->controller()->setParamNormalized(hostId(param), normalized);
      plugin->addParameterChange(hostId(param), 0, normalized);
    }
    pass();
  }
  // A value only a block carries: automation in the process data (Ardour: its copy, given to the
  // controller only at its next read, which does not come here).
  void blockCarries(int param, double normalized)
  {
    if (ardour)
      ardour->write(hostId(param), normalized);
    else
      plugin->addParameterChange(hostId(param), 0, normalized);
    pass();
  }
  History history()
  {
    return {presets().undoStack().size(), presets().redoStack().size(), presets().patchIdentity(),
            presets().editPending() || presets().isModified()};
  }
  // The value the host shows for a parameter: Ardour's copy, else what the controller answers.
  float shown(int param)
  {
    if (ardour)
      return ardour->shown(hostId(param));
    return static_cast<float>(plugin->controller()->getParamNormalized(hostId(param)));
  }
  // Names of the parameters the host shows otherwise than the blocks play them, the values the morph
  // field drives included.
  std::string shownOtherwise()
  {
    return plugin_it::shownOtherwise(*plug, [this](int param) { return shown(param); });
  }
  // Names of the parameters that hold what the morph field drove them to, never told to the host.
  std::string fieldRows()
  {
    std::string names;
    for (int i = 0; i < kNumParams; ++i)
    {
      if (plug->KeepsValueFromHost(i))
        names += (names.empty() ? "" : ", ") + std::string(plug->GetParam(i)->GetName());
    }
    return names;
  }
  // Restarts since the calls were last cleared, with any of these flags.
  int restarts(int32_t flags = ~0)
  {
    int count = 0;
    for (const HandlerCall& call : host.handler().calls())
      count += call.kind == HandlerCall::Kind::RestartComponent && (call.flags & flags) ? 1 : 0;
    return count;
  }
  plugkit::gfx::test::HeadlessGfx& G() { return *static_cast<plugkit::gfx::test::HeadlessGfx*>(plug->GetUI()); }

  std::unique_ptr<testhost::ArdourValues> ardour;
  plugkit::gfx::test::HeadlessPlatform platform;
  plugkit::gfx::test::DrawRecorder recorder;
};

enum class OversamplingFrom
{
  kWindow,     // the editor's switch
  kHostWrite,  // the host's control: the controller and a block
  kAutomation, // the process data of a block only
};

enum class MorphingBefore
{
  kOnAfterTheFieldDrove, // MORPH on, the field drove the parameters in the window
  kOffControllerMoved,   // MORPH off, a mapped MIDI controller moved the drive in a block
  kOffBlockOnlyValue,    // MORPH off, the host automated the drive in the process data only
};

// A host answers every restart by writing back the state it has just read. An oversampling change
// restarts it (the latency), and the write-back comes while the controller's objects are behind what
// plays: values the morph field drove, or one that only blocks carried. The history, the identity and
// the modified mark stay, and the host reads what plays, the field's values too, though no announcement
// tells it of those.
TEST(HeldState, AWriteBackAfterAnOversamplingChangeKeepsTheHistory)
{
  const NamedRow<OversamplingFrom> froms[] = {
    {"oversampling from the window", OversamplingFrom::kWindow},
    {"oversampling from the host's control", OversamplingFrom::kHostWrite},
    {"oversampling automated in a block", OversamplingFrom::kAutomation},
  };
  const NamedRow<bool> windows[] = {{"the window open", true}, {"the window closed since", false}};
  const NamedRow<MorphingBefore> morphings[] = {
    {"MORPH on after the field drove", MorphingBefore::kOnAfterTheFieldDrove},
    {"MORPH off, the drive moved by a mapped controller", MorphingBefore::kOffControllerMoved},
    {"MORPH off, the drive automated in a block", MorphingBefore::kOffBlockOnlyValue},
  };
  for (const NamedRow<OversamplingFrom>& from : froms)
  {
    for (const NamedRow<bool>& window : windows)
    {
      for (const NamedRow<MorphingBefore>& morphing : morphings)
      {
        SCOPED_TRACE(std::string(from.name) + ", " + window.name + ", " + morphing.name);
        HeldSession s;
        ASSERT_TRUE(s.start()) << s.error;
        s.pass();
        if (morphing.value != MorphingBefore::kOnAfterTheFieldDrove)
        {
          ASSERT_TRUE(s.startWithMorphOff());
        }
        ASSERT_TRUE(s.openEditor());
        // A history with a step to undo and one to redo.
        if (morphing.value == MorphingBefore::kOnAfterTheFieldDrove)
        {
          s.plug->randomize();
          s.pass();
          s.plug->randomize();
          s.pass();
          s.presets().undo();
          s.pass();
          // The host moves the blend position, and the field drives the values of the new one.
          s.hostWrites(par_morph_x, 0.3);
        }
        else
        {
          s.drag(par_main_cutoff_hz, 0.3);
          s.drag(par_main_resonance, 0.7);
        }
        if (morphing.value != MorphingBefore::kOnAfterTheFieldDrove)
        {
          s.presets().undo();
          s.pass();
        }
        if (!window.value)
          s.closeEditor();
        s.plugin->setHabit(HostHabit::kReloadOnRestart);
        s.pass();
        // The drive moves in the block before the oversampling change, with no idle tick between that
        // would report a controller's move to the host.
        const double drive = s.plug->GetParam(par_main_drive)->GetNormalized() > 0.5 ? 0.2 : 0.8;
        if (morphing.value == MorphingBefore::kOffControllerMoved)
          s.plugin->addParameterChange(kDriveCCId, 0, drive);
        if (morphing.value == MorphingBefore::kOffBlockOnlyValue)
          s.plugin->addParameterChange(hostId(par_main_drive), 0, drive);
        ASSERT_TRUE(s.plugin->process(kEngineBlock).clean());
        const History before = s.history();
        ASSERT_GT(before.undo, 0u);
        ASSERT_GT(before.redo, 0u);
        if (morphing.value == MorphingBefore::kOnAfterTheFieldDrove)
        {
          ASSERT_NE(s.fieldRows(), "") << "the field drove values the host was not told of";
        }
        else
        {
          ASSERT_NE(s.shownOtherwise(), "") << "the host's controller is behind what plays";
        }
        const Patch played = s.values();
        const uint32_t latency = s.plugin->processor()->getLatencySamples();
        const plugkit::IParam& oversampling = *s.plug->GetParam(par_oversampling);
        const double factor = oversampling.Value() == 2.0 ? 1.0 : 2.0;
        const double switched = oversampling.ToNormalized(factor);
        s.host.handler().clearCalls();

        switch (from.value)
        {
        case OversamplingFrom::kWindow: s.click(par_oversampling, switched); break;
        case OversamplingFrom::kHostWrite: s.hostWrites(par_oversampling, switched); break;
        case OversamplingFrom::kAutomation: s.blockCarries(par_oversampling, switched); break;
        }
        s.pass();

        ASSERT_EQ(s.plug->GetParam(par_oversampling)->Value(), factor);
        ASSERT_NE(s.plugin->processor()->getLatencySamples(), latency);
        ASSERT_GT(s.restarts(), 0) << "the host wrote the state back";
        EXPECT_EQ(s.history(), before);
        Patch expected = played;
        expected[par_oversampling] = factor;
        EXPECT_EQ(s.values(), expected) << "what plays";
        EXPECT_EQ(s.shownOtherwise(), "") << "what the host shows";
        if (morphing.value == MorphingBefore::kOnAfterTheFieldDrove)
        {
          EXPECT_EQ(s.restarts(Steinberg::Vst::kParamValuesChanged), 0) << "the field's values were announced";
        }
      }
    }
  }
}

// The host loads the state the plug-in holds after each of its own writes, a write only a block
// carried and an editor drag, in every order: nothing a user has changes, nothing played is lost, and
// the host ends showing what plays, Ardour (which keeps floats) too.
TEST(HeldState, AHeldLoadAfterWritesAndDragsInAnyOrderLosesNothing)
{
  const NamedRow<bool> hosts[] = {{"an ordinary host", false}, {"Ardour", true}};
  // 'h' a host write through its control, 'b' a value only a block carries, 'd' an editor drag.
  std::string order = "bdh";
  std::vector<std::string> orders;
  do
    orders.push_back(order);
  while (std::next_permutation(order.begin(), order.end()));
  for (const NamedRow<bool>& host : hosts)
  {
    for (const std::string& steps : orders)
    {
      SCOPED_TRACE(std::string(host.name) + ", in the order " + steps);
      HeldSession s(host.value);
      ASSERT_TRUE(s.start()) << s.error;
      s.pass();
      ASSERT_TRUE(s.startWithMorphOff());
      s.drag(par_main_cutoff_hz, 0.3);
      s.drag(par_main_cutoff_hz, 0.6);
      s.presets().undo();
      s.pass();
      // A held load after each step.
      for (const char step : steps)
      {
        SCOPED_TRACE(std::string("after the step ") + step);
        switch (step)
        {
        case 'h': s.hostWrites(par_main_drive, 0.8137); break;
        case 'b': s.blockCarries(par_main_gain, 0.3719); break;
        default: s.drag(par_main_resonance, 0.6871); break;
        }
        const History before = s.history();
        const Patch played = s.values();
        const std::vector<uint8_t> held = s.state();

        ASSERT_TRUE(s.ardour ? s.ardour->load(held) : s.plugin->setState(held));
        s.pass();

        EXPECT_EQ(s.host.handler().frozenRestarts(), 0);
        EXPECT_EQ(s.history(), before);
        EXPECT_EQ(s.values(), played) << "what plays";
        EXPECT_EQ(s.state(), held) << "what a save keeps";
        EXPECT_EQ(s.shownOtherwise(), "") << "what the host shows";
      }
    }
  }
}

// The names of the parameters whose stored values differ between two chunks, and "the rest" when
// anything else does.
std::string chunkDifferences(const Chunk& a, const Chunk& b)
{
  std::string names;
  const auto add = [&](const std::string& name) { names += (names.empty() ? "" : ", ") + name; };
  for (int i = 0; i < kNumParams; ++i)
  {
    if (a.param(i) != b.param(i))
      add(std::string(paramTable()[i].GetName()));
  }
  Chunk restA = a;
  Chunk restB = b;
  restA.params = restB.params = {};
  if (!(restA == restB))
    add("the rest");
  return names;
}

enum class BeforeTheChange
{
  kNewInstance,   // a new instance on its starter, MORPH on
  kNoteAnchored,  // on a starter whose pre-filters play notes, MORPH on
  kRandomized,    // randomize clicked: the field's points randomized, one step to undo
  kCursorDragged, // the blend cursor dragged across the field
  kMorphOff,      // MORPH switched off by the host's control
};

enum class OversamplingBy
{
  kHostWrite,  // the host's form: the controller and a point for the next block
  kHostPreset, // a preset of the host's own: this state at the other factor, set as a state
  kAutomation, // only the process data of a block
};

enum class WindowWas
{
  kNeverOpened,
  kOpenedAndClosed,
  kOpen,
};

// qtractor answers every restart by writing back the state it reads, and then every value that
// differs from its own copy: every stepped one (its copy is in whole steps), and every other one moved
// since it last read it. An oversampling change restarts it (the latency), with Vemlor's window open or
// closed. What the morph field drove is what the host reads, so the write-back changes nothing: every
// value plays on, the session it saves holds the same state but for the factor, the undo and redo
// history, the identity and the modified mark stay, the field keeps its rows, and the host shows what
// plays, a pre-filter that plays notes included. A state of the host's own at the other factor is a real
// load, which clears the history.
TEST(HeldState, AnOversamplingChangeInAHostThatWritesBackWhatItReadsChangesNothingElse)
{
  const NamedRow<BeforeTheChange> befores[] = {
    {"a new instance", BeforeTheChange::kNewInstance},
    {"a starter whose pre-filters play notes", BeforeTheChange::kNoteAnchored},
    {"after randomize", BeforeTheChange::kRandomized},
    {"after a cursor drag", BeforeTheChange::kCursorDragged},
    {"MORPH off", BeforeTheChange::kMorphOff},
  };
  const NamedRow<OversamplingBy> bys[] = {
    {"oversampling from the host's form", OversamplingBy::kHostWrite},
    {"oversampling from a preset of the host's", OversamplingBy::kHostPreset},
    {"oversampling automated", OversamplingBy::kAutomation},
  };
  const NamedRow<WindowWas> windows[] = {
    {"the window never opened", WindowWas::kNeverOpened},
    {"the window opened and closed", WindowWas::kOpenedAndClosed},
    {"the window open", WindowWas::kOpen},
  };
  const NamedRow<HostHabit> habits[] = {
    {"its block first", HostHabit::kReloadAndWriteBackOnRestart},
    {"an idle tick before its block", HostHabit::kReloadAndWriteBackTickBetween},
  };
  for (const NamedRow<HostHabit>& habit : habits)
    for (const NamedRow<BeforeTheChange>& before : befores)
    {
      for (const NamedRow<OversamplingBy>& by : bys)
      {
        for (const NamedRow<WindowWas>& window : windows)
        {
          SCOPED_TRACE(std::string(habit.name) + ", " + before.name + ", " + by.name + ", " + window.name);
          HeldSession s;
          ASSERT_TRUE(s.start()) << s.error;
          s.pass();
          if (before.value == BeforeTheChange::kNoteAnchored)
          {
            ASSERT_NO_FATAL_FAILURE(s.startOnANoteAnchoredStarter());
          }
          s.plugin->setHabit(habit.value);
          const bool opens = window.value != WindowWas::kNeverOpened;
          if (opens)
          {
            ASSERT_TRUE(s.openEditor());
          }
          switch (before.value)
          {
          case BeforeTheChange::kNewInstance:
          case BeforeTheChange::kNoteAnchored: break;
          case BeforeTheChange::kRandomized:
            s.plug->randomize();
            s.pass();
            ASSERT_GT(s.history().undo, 0u);
            break;
          case BeforeTheChange::kCursorDragged:
            if (opens)
            {
              ASSERT_TRUE(dragPadCursor(s.G())) << "the editor shows the morph pad";
            }
            else
            {
              // What the pad sends, with no pad to send it.
              s.plug->beginMorphUserGestureFromUI();
              s.plug->SendParameterValueFromUI(par_morph_x, 0.3);
              s.plug->SendParameterValueFromUI(par_morph_y, 0.7);
              s.plug->endMorphUserGestureFromUI();
            }
            s.pass();
            break;
          case BeforeTheChange::kMorphOff: s.hostWrites(par_morph_active, 0.0); break;
          }
          if (window.value == WindowWas::kOpenedAndClosed)
            s.closeEditor();
          s.pass();
          if (window.value == WindowWas::kOpenedAndClosed && before.value != BeforeTheChange::kMorphOff)
          {
            ASSERT_NE(s.fieldRows(), "") << "the field drove values the host was not told of";
          }

          const Patch played = s.values();
          const History had = s.history();
          const std::string fieldRows = s.fieldRows();
          // Taken without the host's reading: its copy is from before the field drove the values.
          const std::optional<std::vector<uint8_t>> saved = s.plugin->getState();
          ASSERT_TRUE(saved);
          const uint32_t latency = s.plugin->processor()->getLatencySamples();
          const plugkit::IParam& oversampling = *s.plug->GetParam(par_oversampling);
          const double factor = oversampling.Value() == 2.0 ? 1.0 : 2.0;
          Chunk expected = parseChunk(*saved).value().chunk;
          expected.param(par_oversampling) = factor;
          s.host.handler().clearCalls();
          s.plugin->clearWrittenBack();

          switch (by.value)
          {
          case OversamplingBy::kHostWrite: s.hostWrites(par_oversampling, oversampling.ToNormalized(factor)); break;
          case OversamplingBy::kHostPreset: ASSERT_TRUE(s.setChunk(expected)); break;
          case OversamplingBy::kAutomation: s.blockCarries(par_oversampling, oversampling.ToNormalized(factor)); break;
          }
          s.pass();

          ASSERT_EQ(s.plug->GetParam(par_oversampling)->Value(), factor);
          ASSERT_NE(s.plugin->processor()->getLatencySamples(), latency);
          ASSERT_GT(s.restarts(), 0) << "the host reloaded";
          ASSERT_FALSE(s.plugin->writtenBack().empty()) << "the host wrote values back";
          Patch plays = played;
          plays[par_oversampling] = factor;
          EXPECT_EQ(s.values(), plays) << "what plays";
          const std::optional<std::vector<uint8_t>> savedAfter = s.plugin->saveState();
          ASSERT_TRUE(savedAfter);
          const Chunk after = parseChunk(*savedAfter).value().chunk;
          EXPECT_EQ(chunkDifferences(after, expected), "") << "what the session saves";
          if (by.value == OversamplingBy::kHostPreset)
          {
            EXPECT_EQ(s.history(), (History{0, 0, had.identity, had.identity.modified})) << "a real load";
          }
          else
          {
            EXPECT_EQ(s.history(), had);
          }
          if (window.value != WindowWas::kOpen)
          {
            EXPECT_EQ(s.fieldRows(), fieldRows) << "the rows the field holds";
          }
          EXPECT_EQ(s.shownOtherwise(), "") << "what the host shows";

          // The saved session reopens on what played.
          HeldSession reopened;
          ASSERT_TRUE(reopened.start()) << reopened.error;
          ASSERT_TRUE(reopened.plugin->setState(*savedAfter));
          reopened.pass();
          // The field's blend of the points as the state holds them (single precision).
          const Patch reopenedPlays = reopened.values();
          for (size_t i = 0; i < plays.size(); ++i)
          {
            EXPECT_NEAR(reopenedPlays[i], plays[i], 1e-6 * std::max(1.0, std::abs(plays[i])))
              << "what the reopened session plays: " << paramName(static_cast<int>(i));
          }
        }
      }
    }
}

// Ardour writes a value the morph field drove (into its copy and its next block) and, before that
// block, loads a preset that holds the state the plug-in holds. The load reads what plays, which
// Ardour takes over the write it had not sent yet: the row plays the value it played and Ardour shows
// it, never the value the controller held before the field drove the row.
TEST(HeldState, AHeldLoadWhileArdoursWriteToAFieldRowIsOnItsWayEndsOnWhatPlays)
{
  HeldSession s(true);
  ASSERT_TRUE(s.start()) << s.error;
  s.pass();
  ASSERT_TRUE(s.openEditor());
  s.plug->randomize();
  s.pass();
  s.closeEditor();
  // A row of each kind the field drove away from what the controller's object holds, and a value
  // Ardour writes to it: another step than the one it plays.
  struct Written
  {
    const char* name;
    int row = -1;
    double plays = 0.0;
  };
  Written rows[] = {{"a stepped row"}, {"a continuous row"}};
  for (Written& w : rows)
  {
    const bool stepped = &w == &rows[0];
    for (int i = 0; i < kNumParams && w.row < 0; ++i)
    {
      if (s.plug->KeepsValueFromHost(i) && paramTable()[i].GetStepped() == stepped &&
          s.plug->getParameterObject(hostId(i))->getNormalized() != s.plug->GetParam(i)->GetNormalized())
        w.row = i;
    }
    ASSERT_GE(w.row, 0) << w.name << " the field drove";
    const plugkit::IParam& param = *s.plug->GetParam(w.row);
    w.plays = param.GetNormalized();
    s.ardour->write(hostId(w.row), param.ToNormalized(param.FromNormalized(w.plays > 0.5 ? 0.1 : 0.9)));
  }

  ASSERT_TRUE(s.ardour->load(s.state()));
  s.pass();

  EXPECT_EQ(s.host.handler().frozenRestarts(), 0);
  for (const Written& w : rows)
  {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(s.plug->GetParam(w.row)->GetNormalized(), w.plays) << "what plays";
    EXPECT_EQ(s.shown(w.row), static_cast<float>(w.plays)) << "what Ardour shows";
  }
  EXPECT_EQ(s.shownOtherwise(), "");
}

enum class CursorMoves
{
  kByALane,     // the host's lane moves X with every block
  kInTheEditor, // the pad moves X after the host's reads, before its next block
};

// qtractor reads every value after a restart and writes back each it holds otherwise, through the
// controller and as a point for its next block. With the window open and the blend cursor moving, an
// idle tick may store the field's values at the new cursor before that block (qtractor's 20 ms timer
// against a period of 1024 samples): the point is what the host read, older than what plays. A write
// of what the host read changes nothing: a starter whose pre-filters play notes keeps both anchors,
// and every value the field does not drive stays as it was.
TEST(HeldState, AWriteBackAnIdleTickOvertakesChangesNothing)
{
  const NamedRow<HostHabit> habits[] = {
    {"its block first", HostHabit::kReloadAndWriteBackOnRestart},
    {"an idle tick before its block", HostHabit::kReloadAndWriteBackTickBetween},
  };
  const NamedRow<OversamplingBy> bys[] = {
    {"oversampling from the host's form", OversamplingBy::kHostWrite},
    {"oversampling automated", OversamplingBy::kAutomation},
  };
  const NamedRow<CursorMoves> cursors[] = {
    {"a lane moving X", CursorMoves::kByALane},
    {"the pad moving X", CursorMoves::kInTheEditor},
  };
  for (const NamedRow<HostHabit>& habit : habits)
  {
    for (const NamedRow<OversamplingBy>& by : bys)
    {
      for (const NamedRow<CursorMoves>& cursor : cursors)
      {
        SCOPED_TRACE(std::string(habit.name) + ", " + by.name + ", " + cursor.name);
        HeldSession s;
        ASSERT_TRUE(s.start()) << s.error;
        s.pass();
        ASSERT_NO_FATAL_FAILURE(s.startOnANoteAnchoredStarter());
        s.plugin->setHabit(habit.value);
        ASSERT_TRUE(s.openEditor());
        double x = s.plug->GetParam(par_morph_x)->GetNormalized();
        // The cursor moves a little at a time one way, as a lane or a hand moves it.
        const double step = x > 0.5 ? -0.02 : 0.02;
        const auto moveCursor = [&] {
          x += step;
          if (cursor.value == CursorMoves::kByALane)
          {
            s.plugin->controller()->setParamNormalized(hostId(par_morph_x), x);
            s.plugin->addParameterChange(hostId(par_morph_x), 0, x);
            return;
          }
          s.plug->beginMorphUserGestureFromUI();
          s.plug->SendParameterValueFromUI(par_morph_x, x);
          s.plug->endMorphUserGestureFromUI();
        };
        const auto passMoving = [&](int blocks) {
          for (int i = 0; i < blocks; ++i)
          {
            moveCursor();
            EXPECT_TRUE(s.plugin->process(kEngineBlock).clean());
            s.idle(20);
          }
        };
        passMoving(3);
        ASSERT_NE(s.fieldRows(), "") << "the field drives the values";
        const Patch played = s.values();
        const plugkit::IParam& oversampling = *s.plug->GetParam(par_oversampling);
        const double factor = oversampling.Value() == 2.0 ? 1.0 : 2.0;
        s.plugin->clearWrittenBack();

        if (by.value == OversamplingBy::kHostWrite)
          s.plugin->controller()->setParamNormalized(hostId(par_oversampling), oversampling.ToNormalized(factor));
        s.plugin->addParameterChange(hostId(par_oversampling), 0, oversampling.ToNormalized(factor));
        passMoving(4);

        ASSERT_EQ(s.plug->GetParam(par_oversampling)->Value(), factor);
        ASSERT_FALSE(s.plugin->writtenBack().empty()) << "the host wrote values back";
        EXPECT_EQ(s.plug->GetParam(par_preA_cutoff_note_anchored)->Value(), 1.0) << "pre-filter A's anchor";
        EXPECT_EQ(s.plug->GetParam(par_preB_cutoff_note_anchored)->Value(), 1.0) << "pre-filter B's anchor";
        const Patch plays = s.values();
        for (int i = 0; i < kNumParams; ++i)
        {
          if (i == par_oversampling || i == par_morph_x || s.plug->KeepsValueFromHost(i))
            continue;
          EXPECT_EQ(plays[static_cast<size_t>(i)], played[static_cast<size_t>(i)]) << "what plays of " << paramName(i);
        }
        EXPECT_EQ(s.shownOtherwise(), "") << "what the host shows";
      }
    }
  }
}

enum class BehindTheController
{
  kFieldRows, // the morph field drove values while the window was open, never told as edits
  kBlockOnly, // the host automated a value in the process data only
};

// A host may read values from another thread than the one that created the plug-in (Ardour reads
// them inside a restart sent from the end of a block, on its engine thread). What it reads there is
// what plays, as on the main thread, where the controller's objects hold other values.
TEST(HeldState, AReadFromAnotherThreadIsWhatPlays)
{
  const NamedRow<BehindTheController> rows[] = {
    {"values the field drove", BehindTheController::kFieldRows},
    {"a value only a block carried", BehindTheController::kBlockOnly},
  };
  for (const NamedRow<BehindTheController>& row : rows)
  {
    SCOPED_TRACE(row.name);
    HeldSession s;
    ASSERT_TRUE(s.start()) << s.error;
    s.pass();
    if (row.value == BehindTheController::kFieldRows)
    {
      ASSERT_TRUE(s.openEditor());
      s.closeEditor();
      ASSERT_NE(s.fieldRows(), "") << "the field drove values the host was not told of";
    }
    else
    {
      ASSERT_TRUE(s.startWithMorphOff());
      const double drive = s.plug->GetParam(par_main_drive)->GetNormalized() > 0.5 ? 0.2 : 0.8;
      s.blockCarries(par_main_drive, drive);
    }
    int objectsBehind = 0;
    for (int i = 0; i < kNumParams; ++i)
      objectsBehind += s.plug->getParameterObject(hostId(i))->getNormalized() != s.plug->GetParam(i)->GetNormalized();
    ASSERT_GT(objectsBehind, 0) << "the controller's objects hold other values than play";

    std::array<double, kNumParams> read{};
    std::thread reader([&] {
      for (int i = 0; i < kNumParams; ++i)
        read[static_cast<size_t>(i)] = s.plugin->controller()->getParamNormalized(hostId(i));
    });
    reader.join();
    for (int i = 0; i < kNumParams; ++i)
    {
      EXPECT_EQ(read[static_cast<size_t>(i)], s.plug->GetParam(i)->GetNormalized())
        << "what another thread reads of " << paramName(i);
    }
  }
}

} // namespace
} // namespace vemlor::plugin_it
