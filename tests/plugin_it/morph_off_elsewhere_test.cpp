// MORPH switched off by the host or by a MIDI controller bakes nothing: the parameters keep what the
// field last drove them to while the editor was open, values no host was told of. The host is told
// once to read every value, by its own restart rules, with no undo step and no modified mark: Ardour,
// which shows a copy of its own, then shows what plays; an ordinary host hears one restart and reads
// what plays. Where the field left nothing the host has not heard, it hears no restart.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IPlugin/VST3/IPluginVST3_ProcessorBase.h"
#include "IPlugin/VST3/IPluginVST3_Restarts.h"
#include "product/editor/layout.h"
#include "product/params/morph_param_table.h"
#include "tests/gfx_harness/draw_recorder.h"
#include "tests/gfx_harness/headless_gfx.h"
#include "tests/gfx_harness/headless_platform.h"
#include "tests/gfx_harness/input_driver.h"
#include "tests/host/ardour_values.h"
#include "tests/plugin_it/hosted_field.h"

namespace vemlor::plugin_it {
namespace {

using namespace hosted_field; // and the names it uses

// What the field left before MORPH goes off.
enum class FieldBefore
{
  kDriven,         // the editor was open and closed again: the field drove the parameters meanwhile
  kNeverOpened,    // the instance's editor never opened: the field drove nothing
  kAnnouncedSince, // driven, then MORPH off and on again by the host, the editor closed: nothing since
};

TEST(MorphOffElsewhere, TheHostIsToldOnceToReadTheValuesTheFieldLeftWithNoUndoStepOrMark)
{
  const NamedRow<OffHost> hosts[] = {
    {"Ardour", OffHost::kArdour},
    {"an ordinary host", OffHost::kOrdinary},
    {"a host that writes back the state it reads on a restart", OffHost::kReloading},
    {"a host that writes an edit back while it handles it", OffHost::kEchoing},
  };
  const NamedRow<OffWay> ways[] = {
    {"a host write through its control", OffWay::kControllerWrite},
    {"automation", OffWay::kAutomation},
    {"a MIDI controller", OffWay::kMidiController},
  };
  const NamedRow<FieldBefore> befores[] = {
    {"after the field drove the parameters", FieldBefore::kDriven},
    {"with the editor never opened", FieldBefore::kNeverOpened},
    {"after an off and on since the field drove them", FieldBefore::kAnnouncedSince},
  };

  for (const NamedRow<OffHost>& h : hosts)
  {
    for (const NamedRow<OffWay>& w : ways)
    {
      for (const NamedRow<FieldBefore>& b : befores)
      {
        SCOPED_TRACE(std::string(h.name) + ", MORPH off by " + w.name + " " + b.name);
        HostedField f(h.value);
        ASSERT_TRUE(f.plugin) << f.error;
        ASSERT_TRUE(f.plugin->startProcessing({})) << f.plugin->lastError();
        f.pass();
        ASSERT_TRUE(f.plug->morphController().morphOn()) << "a new instance morphs";
        ASSERT_EQ(f.shownOtherwise(), "") << "the host shows the new instance's values";

        if (b.value != FieldBefore::kNeverOpened)
        {
          ASSERT_NO_FATAL_FAILURE(f.openAndCloseTheEditor());
          // Another host reads what the field drove, though it was not told of it.
          if (f.ardour)
          {
            ASSERT_NE(f.shownOtherwise(), "") << "the field drove values the host was not told of";
          }
        }
        if (b.value == FieldBefore::kAnnouncedSince)
        {
          f.setMorph(w.value, 0.0);
          f.setMorph(w.value, 1.0);
          ASSERT_TRUE(f.plug->morphController().morphOn());
        }
        const std::vector<float> played = playedNormalized(*f.plug);
        const size_t undoDepth = f.presets().undoStack().size();
        const PatchIdentity identity = f.presets().patchIdentity();
        f.mark();

        f.setMorph(w.value, 0.0);
        f.pass();
        ASSERT_FALSE(f.plug->morphController().morphOn());
        ASSERT_EQ(f.plug->GetParam(par_morph_active)->Value(), 0.0);

        EXPECT_EQ(f.valuesRestarts(), b.value == FieldBefore::kDriven ? 1 : 0);
        EXPECT_EQ(f.shownOtherwise(), "") << "the host shows what plays";
        std::vector<float> expected = played;
        expected[par_morph_active] = 0.f;
        EXPECT_EQ(playedNormalized(*f.plug), expected) << "the field's values stay, nothing baked or reverted";
        EXPECT_EQ(f.presets().undoStack().size(), undoDepth);
        EXPECT_FALSE(f.presets().editPending());
        EXPECT_EQ(f.presets().patchIdentity().modified, identity.modified);
        EXPECT_EQ(f.host.handler().frozenRestarts(), 0);
        if (h.value == OffHost::kArdour)
        {
          EXPECT_EQ(f.mainThreadRestarts(), 0) << "a restart on Ardour's main thread without a loop tick";
        }
      }
    }
  }
}

// The main filter's note switch turned on in the editor of a new instance, which morphs, then MORPH
// switched off by the host: the cutoff keeps the pitch the filter played and the host shows it, idle
// ticks later too, after the switch goes off again and after MORPH on and off once more. With the
// window closed right after the off, the host is told once to read the values even when it makes no
// further call but its engine's blocks (Ardour without the window's run loop).
TEST(MorphOffElsewhere, ACutoffThatFollowsNotesKeepsWhatPlayedAndTheHostShowsIt)
{
  enum class Then
  {
    kNothing,
    kNoteSwitchOff, // the editor turns the note switch off again
    kMorphOnAndOff, // the host switches MORPH on and off again
    kWindowCloses,  // the window closes right after the off, before any idle tick
  };
  struct Row
  {
    const char* name;
    OffHost host;
    bool engineRunning; // else the engine's first block carries the off
    bool drag;          // the blend cursor dragged after the note switch
    bool blockOnly;     // the off in a block only (an automation lane), else through the control too
    Then then;
    bool dragFirst = false; // the drag before the note switch, no block between them
  };
  const Row rows[] = {
    {"an ordinary host whose first block carries the off", OffHost::kOrdinary, false, false, false, Then::kNothing},
    {"an ordinary host whose first block carries the off, a drag in between", OffHost::kOrdinary, false, true, false,
     Then::kNothing},
    {"Ardour whose first block carries the off, a drag in between", OffHost::kArdour, false, true, false,
     Then::kNothing},
    {"an ordinary host whose first block carries the off, the note switch off again", OffHost::kOrdinary, false, false,
     false, Then::kNoteSwitchOff},
    {"Ardour whose first block carries the off, the note switch off again", OffHost::kArdour, false, false, false,
     Then::kNoteSwitchOff},
    {"an ordinary host whose first block carries the off, MORPH on and off again", OffHost::kOrdinary, false, false,
     false, Then::kMorphOnAndOff},
    {"Ardour whose first block carries the off, a drag in between, MORPH on and off again", OffHost::kArdour, false,
     true, false, Then::kMorphOnAndOff},
    {"an ordinary host, the window closed right after the off", OffHost::kOrdinary, true, false, false,
     Then::kWindowCloses},
    {"Ardour, the window closed right after the off", OffHost::kArdour, true, false, false, Then::kWindowCloses},
    {"Ardour, a drag in between, the window closed right after an automated off", OffHost::kArdour, true, true, true,
     Then::kWindowCloses},
    {"Ardour with its window open, a drag and then the note switch with no block between", OffHost::kArdourWindowOpen,
     false, true, false, Then::kNothing, true},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostedField f(row.host);
    ASSERT_TRUE(f.plugin) << f.error;
    if (row.engineRunning)
    {
      ASSERT_TRUE(f.plugin->startProcessing({})) << f.plugin->lastError();
    }
    f.pass();
    ASSERT_TRUE(f.plug->morphController().morphOn()) << "a new instance morphs";
    ASSERT_NO_FATAL_FAILURE(f.openTheEditor());
    if (row.dragFirst)
    {
      // No idle tick either before the switch.
      const double x = f.plug->GetParam(par_morph_x)->Value();
      ASSERT_TRUE(dragPadCursor(f.G()));
      ASSERT_NE(f.plug->GetParam(par_morph_x)->Value(), x) << "the cursor moved";
    }
    f.clickNoteSwitch();
    ASSERT_EQ(f.plug->GetParam(par_main_midi_note_on)->Value(), 1.0);
    if (row.drag && !row.dragFirst)
    {
      ASSERT_NO_FATAL_FAILURE(f.dragBlendCursor());
    }
    const double heard = f.plug->GetParam(par_main_cutoff_hz)->Value();
    const auto expectKept = [&](const char* when) {
      SCOPED_TRACE(when);
      const double cutoff = f.plug->GetParam(par_main_cutoff_hz)->Value();
      EXPECT_NEAR(cutoff, heard, 1e-6 * heard) << "the cutoff that played";
      EXPECT_EQ(f.shownOtherwise(), "") << "the host shows what plays";
    };
    f.mark();

    if (!row.engineRunning)
    {
      ASSERT_TRUE(f.plugin->startProcessing({})) << f.plugin->lastError();
    }
    if (row.blockOnly)
    {
      ASSERT_TRUE(f.ardour);
      f.ardour->write(paramId(par_morph_active), 0.0);
      EXPECT_TRUE(f.ardour->block(kOffBlock).clean());
    }
    else
      f.writeMorph(0.0);
    if (row.then == Then::kWindowCloses)
      f.plug->CloseWindow();
    if (row.then == Then::kWindowCloses && f.ardour)
    {
      // Only the engine's blocks: without the window's loop Ardour may not call the plug-in otherwise.
      for (int block = 0; block < 8; ++block)
      {
        EXPECT_TRUE(f.ardour->block(kOffBlock).clean());
      }
      EXPECT_EQ(f.valuesRestarts(), 1) << "the host is told once to read the values, by its engine's blocks";
    }
    f.pass(8);
    ASSERT_FALSE(f.plug->morphController().morphOn());
    expectKept("MORPH off and 8 idle ticks");
    EXPECT_EQ(f.valuesRestarts(), 1) << "the host is told once to read the values";

    if (row.then == Then::kNoteSwitchOff)
    {
      f.clickNoteSwitch();
      ASSERT_EQ(f.plug->GetParam(par_main_midi_note_on)->Value(), 0.0);
      f.pass(8);
      expectKept("the note switch off again");
    }
    if (row.then == Then::kMorphOnAndOff)
    {
      f.writeMorph(1.0);
      f.pass(8);
      ASSERT_TRUE(f.plug->morphController().morphOn());
      f.writeMorph(0.0);
      f.pass(8);
      ASSERT_FALSE(f.plug->morphController().morphOn());
      expectKept("MORPH on and off again");
    }
  }
}

// How MORPH goes off in the rows that switch it from the window too.
enum class OffBy
{
  kHost,           // through the host's control and its next block
  kMidiController, // a controller mapped to MORPH, in the process data
  kWindow,         // the window's switch, at once: the cursor unmoved since the window switched MORPH on
  kWindowBaking,   // the window's switch after a drag of the cursor: the blend is baked
};

// A session the window opened on a new instance with the main filter following a key the host holds,
// and a note shift written by the host while morphing, which the field does not play: MORPH off keeps
// the pitch the filter played, whoever switches it off (the window at once or baking) and whether the
// field's rows were in the parameters (the window open) or not; the host shows what plays, the shift
// and the pitch too, and a note played after the off takes the shifts the host shows.
TEST(MorphOffElsewhere, NoMorphOffMovesACutoffThatFollowsNotesWhateverItsNoteShifts)
{
  const NamedRow<int> shifts[] = {
    {"the octave shift at its top", par_main_note_oct_shift},
    {"the semitone shift at its top", par_main_note_semi_shift},
  };
  const NamedRow<OffBy> offs[] = {
    {"the host", OffBy::kHost},
    {"a MIDI controller", OffBy::kMidiController},
    {"the window", OffBy::kWindow},
    {"the window, baking", OffBy::kWindowBaking},
  };
  enum class Window
  {
    kOpen,
    kClosedAfterTheWrite, // the field took the write back before
    kClosedBeforeTheWrite,
  };
  const NamedRow<Window> windows[] = {
    {"the window open", Window::kOpen},
    {"the window closed after the host's write", Window::kClosedAfterTheWrite},
    {"the window closed before the host's write", Window::kClosedBeforeTheWrite},
  };
  const NamedRow<OffHost> hosts[] = {
    {"an ordinary host", OffHost::kOrdinary},
    {"Ardour", OffHost::kArdourWindowOpen},
  };
  for (const NamedRow<OffHost>& host : hosts)
  {
    for (const NamedRow<int>& shift : shifts)
    {
      for (const NamedRow<OffBy>& off : offs)
      {
        for (const NamedRow<Window>& window : windows)
        {
          const bool byWindow = off.value == OffBy::kWindow || off.value == OffBy::kWindowBaking;
          // Ardour's loop ticks while the window is open.
          if ((byWindow || isArdour(host.value)) && window.value != Window::kOpen)
            continue;
          SCOPED_TRACE(std::string(host.name) + ", " + shift.name + ", MORPH off by " + off.name + ", " + window.name);
          HostedField f(host.value);
          ASSERT_TRUE(f.plugin) << f.error;
          ASSERT_TRUE(f.plugin->startProcessing({})) << f.plugin->lastError();
          f.pass();
          ASSERT_NO_FATAL_FAILURE(f.openTheEditor());
          f.clickNoteSwitch();
          ASSERT_EQ(f.plug->GetParam(par_main_midi_note_on)->Value(), 1.0);
          ASSERT_NO_FATAL_FAILURE(f.openASessionTheWindowEndsAtOnce());
          // A key held: the filter plays its pitch, which the host was not told of.
          f.playNote(62);
          const double heard = f.plug->GetParam(par_main_cutoff_hz)->Value();
          if (window.value == Window::kClosedBeforeTheWrite)
          {
            f.plug->CloseWindow();
            f.pass();
          }
          f.hostWrites(shift.value, 1.0);
          f.pass();
          ASSERT_NEAR(f.plug->GetParam(par_main_cutoff_hz)->Value(), heard, 1e-6 * heard)
            << "the field plays its shift";
          if (window.value == Window::kClosedAfterTheWrite)
          {
            f.plug->CloseWindow();
            f.pass();
          }
          const size_t undoDepth = f.presets().undoStack().size();

          switch (off.value)
          {
          case OffBy::kHost: f.writeMorph(0.0); break;
          case OffBy::kMidiController: f.setMorph(OffWay::kMidiController, 0.0); break;
          case OffBy::kWindow: f.clickMorphSwitch(); break;
          case OffBy::kWindowBaking:
            ASSERT_NO_FATAL_FAILURE(f.dragBlendCursor());
            f.clickMorphSwitch();
            break;
          }
          f.pass(8);
          ASSERT_FALSE(f.plug->morphController().morphOn());
          // The window shows the pitch the filter plays in its cutoff.
          if (window.value != Window::kOpen)
          {
            ASSERT_NO_FATAL_FAILURE(f.openTheEditor());
          }
          EXPECT_NEAR(f.plug->GetParam(par_main_cutoff_hz)->Value(), heard, 1e-6 * heard) << "the pitch that played";
          EXPECT_EQ(f.shownOtherwise(), "") << "the host shows what plays";
          if (off.value != OffBy::kWindowBaking)
          {
            EXPECT_EQ(f.presets().undoStack().size(), undoDepth) << "nothing baked";
          }
          EXPECT_EQ(f.plug->GetParam(par_main_midi_note_on)->Value(), 1.0);

          // A note the host sends then, glide and all, plays at the shifts the host shows.
          f.playNote(60);
          const auto shifted = [&](int param) { return f.plug->GetParam(param)->Value(); };
          const double note = 60.0 + 12.0 * shifted(par_main_note_oct_shift) + shifted(par_main_note_semi_shift) +
                              shifted(par_main_note_cent_shift) / 100.0;
          const double pitch = std::clamp(440.0 * std::exp2((note - 69.0) / 12.0), 1.0, 20000.0);
          EXPECT_NEAR(f.plug->GetParam(par_main_cutoff_hz)->Value(), pitch, 1e-6 * pitch) << "the note's pitch";
        }
      }
    }
  }
}

// A session the window opened, the host writes drive, which the field takes back to its blend at the
// next tick while the host goes on showing its write; the window's off goes at once, baking nothing:
// the host is told once to read the values and shows the drive that plays, with no undo step or mark.
TEST(MorphOffElsewhere, TheWindowsOffAtOnceLeavesTheHostOnWhatPlays)
{
  struct Row
  {
    const char* name;
    OffHost host;
    bool blockOnly; // the host's write in its process data only (an automation lane)
  };
  const Row rows[] = {
    {"an ordinary host writing through its control", OffHost::kOrdinary, false},
    {"an ordinary host's automation", OffHost::kOrdinary, true},
    {"Ardour writing through its control", OffHost::kArdourWindowOpen, false},
    {"Ardour's automation", OffHost::kArdourWindowOpen, true},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostedField f(row.host);
    ASSERT_TRUE(f.plugin) << f.error;
    ASSERT_TRUE(f.plugin->startProcessing({})) << f.plugin->lastError();
    f.pass();
    ASSERT_NO_FATAL_FAILURE(f.openTheEditor());
    ASSERT_NO_FATAL_FAILURE(f.openASessionTheWindowEndsAtOnce());
    const double blend = f.plug->GetParam(par_main_drive)->GetNormalized();
    const double written = blend < 0.5 ? 0.75 : 0.25;
    if (row.blockOnly && f.ardour)
      f.ardour->write(paramId(par_main_drive), written);
    else if (row.blockOnly)
      f.plugin->addParameterChange(paramId(par_main_drive), 0, written);
    else
      f.hostWrites(par_main_drive, written);
    f.pass();
    ASSERT_EQ(f.plug->GetParam(par_main_drive)->GetNormalized(), blend) << "the field took the write back";
    const size_t undoDepth = f.presets().undoStack().size();
    const PatchIdentity identity = f.presets().patchIdentity();
    f.mark();

    f.clickMorphSwitch();
    f.pass(8);
    ASSERT_FALSE(f.plug->morphController().morphOn());
    // Ardour writes back the value it reads, in single precision.
    EXPECT_FLOAT_EQ(static_cast<float>(f.plug->GetParam(par_main_drive)->GetNormalized()), static_cast<float>(blend))
      << "the drive that played";
    EXPECT_EQ(f.shownOtherwise(), "") << "the host shows what plays";
    EXPECT_EQ(f.valuesRestarts(), 1) << "the host is told once to read the values";
    EXPECT_EQ(f.presets().undoStack().size(), undoDepth) << "nothing baked";
    EXPECT_FALSE(f.presets().editPending());
    EXPECT_EQ(f.presets().patchIdentity().modified, identity.modified);
    EXPECT_EQ(f.host.handler().frozenRestarts(), 0);
  }
}

// Drive mapped to a controller, which holds it at the value it has; the blend cursor dragged twice and
// the mapping forgotten, so that the field drives drive; Undo brings back the step's drive, which the
// controller held and which played. The window's off after that bakes the blend, but the drive that
// played stays: in the parameter, in what the host shows and in the saved state.
TEST(MorphOffElsewhere, TheBakeKeepsADriveAnUndoBroughtBack)
{
  const NamedRow<OffHost> hosts[] = {
    {"an ordinary host", OffHost::kOrdinary},
    {"Ardour", OffHost::kArdourWindowOpen},
  };
  for (const NamedRow<OffHost>& h : hosts)
  {
    SCOPED_TRACE(h.name);
    HostedField f(h.value);
    ASSERT_TRUE(f.plugin) << f.error;
    ASSERT_TRUE(f.plugin->startProcessing({})) << f.plugin->lastError();
    f.pass();
    ASSERT_NO_FATAL_FAILURE(f.openTheEditor());
    f.plug->ccMediator().mapper().addMapping(21, par_main_drive);
    f.settle();
    ASSERT_TRUE(f.plug->heldByController(par_main_drive));
    const double heard = f.plug->GetParam(par_main_drive)->Value();
    ASSERT_NO_FATAL_FAILURE(f.dragBlendCursor());
    ASSERT_NO_FATAL_FAILURE(f.dragBlendCursor());
    ASSERT_EQ(f.plug->GetParam(par_main_drive)->Value(), heard) << "the controller holds drive";
    // The next idle tick finds drive free, the one after drives it.
    f.plug->ccMediator().mapper().clearMappingForParam(par_main_drive);
    f.settle();
    f.settle();
    ASSERT_FALSE(f.plug->heldByController(par_main_drive));
    ASSERT_NE(f.plug->GetParam(par_main_drive)->Value(), heard) << "the field drives drive";
    f.plug->presetLibrary()->undo();
    f.settle();
    // Ardour writes back what it reads of the restored step, in single precision.
    ASSERT_FLOAT_EQ(static_cast<float>(f.plug->GetParam(par_main_drive)->Value()), static_cast<float>(heard))
      << "the drive the step played";
    const double stepped = f.plug->GetParam(par_main_drive)->Value();

    // The cursor moved since MORPH went on: the window's off bakes.
    f.clickMorphSwitch();
    f.pass(8);
    ASSERT_FALSE(f.plug->morphController().morphOn());
    EXPECT_EQ(f.plug->GetParam(par_main_drive)->Value(), stepped) << "the drive that played";
    EXPECT_EQ(f.shownOtherwise(), "") << "the host shows what plays";
    EXPECT_NEAR(f.chunk().param(par_main_drive), stepped, 1e-9) << "the saved state's drive";
  }
}

// Ardour with the plug-in's window open (its run loop ticks) writes oversampling through its control:
// it keeps the value for its next block and gives the controller the write only at its next read. An
// announcement of the values asked for before that block (MORPH switched off by the host after the
// field drove the values, or a new instance's values) does not take the write back, also where no
// block may send it (the engine at the bounce block): Ardour ends showing the write, and it plays.
TEST(MorphOffElsewhere, AnAnnouncementKeepsAHostWriteMadeBeforeIt)
{
  enum class Announcing
  {
    kNewInstance,
    kMorphOffThroughItsControl,
    kMorphOffAutomated,
  };
  struct Row
  {
    const char* name;
    Announcing announcing;
    int32 engineBlock = 512;
    bool tickFirst = false; // a tick of the loop between the MORPH off and the write
  };
  const Row rows[] = {
    {"a new instance's values", Announcing::kNewInstance},
    {"MORPH off through Ardour's control", Announcing::kMorphOffThroughItsControl},
    {"MORPH off automated", Announcing::kMorphOffAutomated},
    // No block may send a restart there: the loop's tick does, once a block has brought the write.
    {"MORPH off through Ardour's control, the engine at the bounce block", Announcing::kMorphOffThroughItsControl,
     plugkit::IPluginVST3Restarts::kHostBounceBlock},
    // Asked for at a tick, the write after that: the next tick, before any block, does not send it.
    {"MORPH off through Ardour's control, a tick, the engine at the bounce block",
     Announcing::kMorphOffThroughItsControl, plugkit::IPluginVST3Restarts::kHostBounceBlock, true},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostedField f(OffHost::kArdourWindowOpen);
    ASSERT_TRUE(f.plugin) << f.error;
    ASSERT_TRUE(f.plugin->startProcessing({48000.0, row.engineBlock})) << f.plugin->lastError();
    const plugkit::IParam& oversampling = *f.plug->GetParam(par_oversampling);
    const double written = oversampling.ToNormalized(oversampling.Value() == 2.0 ? 1.0 : 2.0);
    if (row.announcing != Announcing::kNewInstance)
    {
      f.pass();
      f.plug->editorUI().currentTab = 0;
      f.plug->OpenWindow(nullptr);
      ASSERT_NE(f.plug->GetUI(), nullptr);
      f.pass(5);
      ASSERT_TRUE(f.plug->morphController().morphOn());
      ASSERT_NE(f.shownOtherwise(), "") << "the field drove values the host was not told of";
      f.ardour->write(paramId(par_morph_active), 0.0);
      if (row.announcing == Announcing::kMorphOffThroughItsControl)
        f.ardour->read(paramId(par_morph_active));
      else
        EXPECT_TRUE(f.ardour->block(kOffBlock).clean());
    }
    if (row.tickFirst)
      f.idle(kOffIdleMs);
    f.mark();

    f.ardour->write(paramId(par_oversampling), written);
    f.idle(kOffIdleMs);
    f.pass();

    EXPECT_EQ(f.ardour->shown(paramId(par_oversampling)), static_cast<float>(written)) << "what Ardour shows";
    EXPECT_EQ(oversampling.GetNormalized(), written) << "what plays";
    EXPECT_EQ(f.valuesRestarts(), 1);
    EXPECT_EQ(f.shownOtherwise(), "") << "the host shows what plays";
    EXPECT_EQ(f.plug->morphController().morphOn(), row.announcing == Announcing::kNewInstance);
    EXPECT_EQ(f.host.handler().frozenRestarts(), 0);
  }
}

} // namespace
} // namespace vemlor::plugin_it
