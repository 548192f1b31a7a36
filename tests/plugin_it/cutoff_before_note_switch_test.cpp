// A cutoff set and then its note switch turned on, with no note held: the filter plays the cutoff
// set, and the host shows it, also where no block ran between the edit and the switch (a host that
// processes no stopped track that is not monitored) and where one block carries a host's write of
// both.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "IPlugin/VST3/IPluginVST3_ProcessorBase.h"
#include "product/audio/relative_mod.h"
#include "product/editor/layout.h"
#include "tests/gfx_harness/draw_recorder.h"
#include "tests/gfx_harness/headless_gfx.h"
#include "tests/gfx_harness/headless_platform.h"
#include "tests/gfx_harness/input_driver.h"
#include "tests/plugin_it/own_instance.h"
#include "tests/plugin_it/pad_cursor_drag.h"

namespace vemlor::plugin_it {
namespace {

using namespace zarvo;
using plugkit::gfx::IRECT;
using plugkit::gfx::test::InputDriver;
using Steinberg::Vst::ParamID;

constexpr Steinberg::int32 kSwitchBlock = 64;
constexpr uint64_t kSwitchIdleMs = plugkit::IPluginAPIBase::kIdleTimerIntervalMs;
// The controller number mapped to MORPH in the rows that switch it with one.
constexpr int kSwitchMorphCC = 20;

struct Stage
{
  int cutoff;
  int noteSwitch;
};

// How the cutoff is set.
enum class Edit
{
  kValue,  // the cutoff's control dragged in the editor, or, in one block, the host's write
  kCursor, // the morph pad's blend cursor dragged across a field whose points differ in the cutoffs
  kUndo,   // Undo of an edit of the cutoff that played
};

// What runs between the edit and the switch.
enum class Between
{
  kNoBlock,  // the engine ran, then no blocks until after the switch
  kBlocks,   // the engine runs throughout
  kOneBlock, // the engine runs; the host writes the switch (and the cutoff, for a value) in one block
};

// A new instance hosted by an ordinary host, its editor open on the frequencies tab, where every
// stage's cutoff and note switch are.
struct SwitchRig : OwnInstance
{
  SwitchRig()
  {
    if (!plugin)
      return;
    plug->SetMakeGraphicsFunc([this] {
      return std::make_unique<plugkit::gfx::test::HeadlessGfx>(*plug, platform, recorder, ui::kEditorWidth,
                                                               plug->currentUIHeight(), 60, plug->takeEditorScale());
    });
  }

  // The starter's field with every stage's cutoff spread over the points and no note shifts, glide or
  // note switch anywhere: the cursor's drag moves each cutoff and nothing else of note mode. MORPH as
  // asked.
  void startOnAField(bool morph)
  {
    Chunk c = chunk();
    const int shifts[] = {par_main_note_oct_shift, par_main_note_semi_shift, par_main_note_cent_shift,
                          par_preA_note_oct_shift, par_preA_note_semi_shift, par_preA_note_cent_shift,
                          par_preB_note_oct_shift, par_preB_note_semi_shift, par_preB_note_cent_shift};
    const int cutoffs[] = {par_main_cutoff_hz, par_preFlt_A_hz, par_preFlt_B_hz};
    for (int p = 0; p < static_cast<int>(c.morph.points.size()); ++p)
    {
      for (const int shift : shifts)
        c.pointValue(p, shift) = paramTable().normalized(shift, 0.0);
      for (size_t s = 0; s < 3; ++s)
        c.pointValue(p, cutoffs[s]) = 0.15 + 0.7 * static_cast<double>((p * 7 + static_cast<int>(s) * 5) % 17) / 16.0;
    }
    for (const int shift : shifts)
      c.param(shift) = 0.0;
    for (const int noteSwitch : {par_main_midi_note_on, par_preA_midi_note_on, par_preB_midi_note_on})
      c.param(noteSwitch) = 0.0;
    c.param(par_morph_active) = morph ? 1.0 : 0.0;
    ASSERT_TRUE(setChunk(c));
    idle(kSwitchIdleMs);
  }

  void blocks(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      EXPECT_TRUE(plugin->process(kSwitchBlock).clean());
      idle(kSwitchIdleMs);
    }
  }
  // Time passes with no block: the host's transport is stopped.
  void idleOnly(int ticks)
  {
    for (int i = 0; i < ticks; ++i)
      idle(kSwitchIdleMs);
  }

  void openTheEditor()
  {
    plug->editorUI().currentTab = 1;
    plug->OpenWindow(nullptr);
    ASSERT_NE(plug->GetUI(), nullptr);
    idleOnly(3);
  }
  plugkit::gfx::test::HeadlessGfx& G() { return *static_cast<plugkit::gfx::test::HeadlessGfx*>(plug->GetUI()); }
  // The editor's frames and the plug-in's idle work after a gesture, blocks or not.
  void settle(bool withBlocks)
  {
    platform.nowMs += 500.0;
    if (withBlocks)
      blocks(3);
    else
      idleOnly(3);
    G().Tick();
  }
  void clickSwitch(int noteSwitch)
  {
    plugkit::gfx::IControl* control = G().GetControlWithParamIdx(noteSwitch);
    ASSERT_NE(control, nullptr) << "the frequencies tab shows the note switch";
    const IRECT r = control->GetRECT();
    InputDriver(G()).Click(r.MW(), r.MH());
  }
  // The host writes a value through its control and sends it with its next block.
  void hostWrite(int param, double normalized)
  {
    plugin->controller()->setParamNormalized(static_cast<ParamID>(param), normalized);
    plugin->addParameterChange(static_cast<ParamID>(param), 0, normalized);
  }
  double shown(int param) { return plugin->controller()->getParamNormalized(static_cast<ParamID>(param)); }
  double value(int param) const { return plug->GetParam(param)->Value(); }
  // The cutoff the audio path last handed the filter (Hz).
  double plays(int cutoff) const
  {
    return plug->audioPath().updater().modApplied()[static_cast<size_t>(modSlotOf(cutoff))];
  }
  // A controller mapped to MORPH switches it on in the next block.
  void controllerSwitchesMorphOn()
  {
    plug->ccMediator().mapper().addMapping(kSwitchMorphCC, par_morph_active);
    plugin->addParameterChange(plugkit::IPluginVST3ProcessorBase::kMidiCCParamStartId + kSwitchMorphCC, 0, 1.0);
  }

  plugkit::gfx::test::HeadlessPlatform platform;
  plugkit::gfx::test::DrawRecorder recorder;
};

// A normalised value of the cutoff far from where it is.
double elsewhere(const SwitchRig& rig, int cutoff)
{
  const double at = rig.plug->GetParam(cutoff)->GetNormalized();
  return at < 0.5 ? at + 0.3 : at - 0.3;
}

TEST(CutoffBeforeNoteSwitch, TheCutoffSetIsTheCutoffThatPlaysAndTheHostShowsIt)
{
  const NamedRow<Stage> stages[] = {
    {"main", {par_main_cutoff_hz, par_main_midi_note_on}},
    {"pre-filter A", {par_preFlt_A_hz, par_preA_midi_note_on}},
    {"pre-filter B", {par_preFlt_B_hz, par_preB_midi_note_on}},
  };
  const NamedRow<Edit> edits[] = {
    {"a value edit", Edit::kValue},
    {"a cursor drag", Edit::kCursor},
    {"an Undo", Edit::kUndo},
  };
  const NamedRow<Between> betweens[] = {
    {"no block between the edit and the switch", Between::kNoBlock},
    {"blocks between the edit and the switch", Between::kBlocks},
    {"the switch in the host's block after the edit", Between::kOneBlock},
  };
  for (const NamedRow<Stage>& st : stages)
  {
    for (const NamedRow<Edit>& e : edits)
    {
      for (const NamedRow<Between>& b : betweens)
      {
        SCOPED_TRACE(std::string(st.name) + ", " + e.name + ", " + b.name);
        const int cutoff = st.value.cutoff;
        const int noteSwitch = st.value.noteSwitch;
        SwitchRig rig;
        ASSERT_TRUE(rig.plugin) << rig.error;
        // The value and Undo rows without the field, whose blend takes an edit of a row back.
        ASSERT_NO_FATAL_FAILURE(rig.startOnAField(e.value == Edit::kCursor));
        ASSERT_TRUE(rig.plugin->startProcessing({})) << rig.plugin->lastError();
        ASSERT_NO_FATAL_FAILURE(rig.openTheEditor());
        if (e.value == Edit::kUndo)
        {
          rig.editorDrag(cutoff, elsewhere(rig, cutoff));
          rig.idleOnly(20); // the edit's undo step
        }
        rig.blocks(20); // the engine plays the cutoff
        const double played = rig.value(cutoff);

        const bool blocksAfterEdit = b.value == Between::kBlocks;
        const bool oneBlock = b.value == Between::kOneBlock;
        switch (e.value)
        {
        case Edit::kValue:
          if (oneBlock)
            rig.hostWrite(cutoff, elsewhere(rig, cutoff));
          else
            rig.editorDrag(cutoff, elsewhere(rig, cutoff));
          break;
        case Edit::kCursor: ASSERT_TRUE(dragPadCursor(rig.G())) << "the editor shows the morph pad"; break;
        case Edit::kUndo:
          ASSERT_FALSE(rig.presets().undoStack().empty());
          rig.presets().undo();
          break;
        }
        const bool hostWritesBoth = oneBlock && e.value == Edit::kValue;
        if (!hostWritesBoth)
          rig.settle(blocksAfterEdit);
        const double set = hostWritesBoth ? paramTable().plain(cutoff, rig.shown(cutoff)) : rig.value(cutoff);
        ASSERT_GT(std::abs(set - played), 0.01 * played) << "the edit moved the cutoff";

        if (oneBlock)
          rig.hostWrite(noteSwitch, 1.0);
        else
        {
          ASSERT_NO_FATAL_FAILURE(rig.clickSwitch(noteSwitch));
          rig.settle(blocksAfterEdit);
        }
        rig.blocks(20);
        rig.G().Tick();
        ASSERT_EQ(rig.value(noteSwitch), 1.0) << "the stage follows notes";
        EXPECT_NEAR(rig.plays(cutoff), set, 1e-9 * set) << "the cutoff that plays";
        EXPECT_NEAR(rig.value(cutoff), set, 1e-9 * set) << "the parameter holds the glide's pitch";
        if (e.value == Edit::kCursor)
        {
          EXPECT_NEAR(rig.shown(cutoff), paramTable().normalized(cutoff, set), 1e-9)
            << "the host reads what the field set while MORPH is on";
          // The field's values reach the host when MORPH goes off: it is told to read them.
          rig.hostWrite(par_morph_active, 0.0);
          rig.blocks(20);
          rig.G().Tick();
          ASSERT_FALSE(rig.plug->morphController().morphOn());
          EXPECT_NEAR(rig.plays(cutoff), set, 1e-9 * set) << "the cutoff that plays after the host's MORPH off";
        }
        EXPECT_NEAR(rig.shown(cutoff), paramTable().normalized(cutoff, set), 1e-9) << "the host shows it";
      }
    }
  }
}

// How the stage goes off, gets its cutoff and goes on again.
enum class OffSetOn
{
  kEditor,     // the switch clicked off, the cutoff's control dragged, the switch clicked on
  kHost,       // the host's writes, through its controls and its next block
  kUndo,       // Undo of the switch-on, Undo of the last cutoff edit, the switch clicked on
  kPresetLoad, // the switch clicked off, a preset the host loads, the switch clicked on
};

// A stage that follows notes at the last block, switched off, its cutoff set and switched on again: the
// cutoff set plays (the value the audio path hands the filter), the host shows it and a save holds it,
// also after a mapped controller switches MORPH on; whether or not blocks run between the steps.
TEST(CutoffBeforeNoteSwitch, EverySwitchOnPlaysTheCutoffSetWhetherOrNotABlockSawTheOff)
{
  const NamedRow<Stage> stages[] = {
    {"main", {par_main_cutoff_hz, par_main_midi_note_on}},
    {"pre-filter A", {par_preFlt_A_hz, par_preA_midi_note_on}},
    {"pre-filter B", {par_preFlt_B_hz, par_preB_midi_note_on}},
  };
  const NamedRow<OffSetOn> ways[] = {
    {"the editor's off, drag and on", OffSetOn::kEditor},
    {"the host's off, cutoff and on", OffSetOn::kHost},
    {"off and on by Undo", OffSetOn::kUndo},
    {"off, a preset load and on", OffSetOn::kPresetLoad},
  };
  const NamedRow<bool> morphs[] = {{"", false}, {", then MORPH on from a mapped controller", true}};
  const NamedRow<bool> betweens[] = {{", no block between", false}, {", blocks between", true}};
  for (const NamedRow<Stage>& st : stages)
  {
    for (const NamedRow<OffSetOn>& w : ways)
    {
      for (const NamedRow<bool>& m : morphs)
      {
        for (const NamedRow<bool>& b : betweens)
        {
          SCOPED_TRACE(std::string(st.name) + ", " + w.name + m.name + b.name);
          const int cutoff = st.value.cutoff;
          const int noteSwitch = st.value.noteSwitch;
          const bool blocksBetween = b.value;
          SwitchRig rig;
          ASSERT_TRUE(rig.plugin) << rig.error;
          ASSERT_NO_FATAL_FAILURE(rig.startOnAField(false));
          ASSERT_TRUE(rig.plugin->startProcessing({})) << rig.plugin->lastError();
          ASSERT_NO_FATAL_FAILURE(rig.openTheEditor());
          if (w.value == OffSetOn::kUndo)
          {
            // Undo steps of two cutoffs before the switch goes on; the second plays.
            rig.editorDrag(cutoff, elsewhere(rig, cutoff));
            rig.idleOnly(20);
            rig.editorDrag(cutoff, elsewhere(rig, cutoff));
            rig.idleOnly(20);
          }
          ASSERT_NO_FATAL_FAILURE(rig.clickSwitch(noteSwitch));
          rig.settle(true);
          rig.blocks(20); // the stage follows notes in the last block
          ASSERT_EQ(rig.value(noteSwitch), 1.0);
          const double played = rig.plays(cutoff);
          const auto step = [&] {
            if (w.value == OffSetOn::kHost)
            {
              if (blocksBetween)
                rig.blocks(3);
            }
            else
              rig.settle(blocksBetween);
          };

          double set = 0.0;
          switch (w.value)
          {
          case OffSetOn::kEditor:
            ASSERT_NO_FATAL_FAILURE(rig.clickSwitch(noteSwitch));
            step();
            rig.editorDrag(cutoff, elsewhere(rig, cutoff));
            step();
            set = rig.value(cutoff);
            ASSERT_NO_FATAL_FAILURE(rig.clickSwitch(noteSwitch));
            break;
          case OffSetOn::kHost:
            rig.hostWrite(noteSwitch, 0.0);
            step();
            rig.hostWrite(cutoff, elsewhere(rig, cutoff));
            step();
            set = rig.value(cutoff);
            rig.hostWrite(noteSwitch, 1.0);
            break;
          case OffSetOn::kUndo:
            rig.presets().undo();
            step();
            ASSERT_EQ(rig.value(noteSwitch), 0.0) << "the first Undo switches the stage off";
            rig.presets().undo();
            step();
            set = rig.value(cutoff);
            ASSERT_NO_FATAL_FAILURE(rig.clickSwitch(noteSwitch));
            break;
          case OffSetOn::kPresetLoad:
          {
            ASSERT_NO_FATAL_FAILURE(rig.clickSwitch(noteSwitch));
            step();
            Chunk preset = rig.chunk();
            preset.param(noteSwitch) = 0.0;
            set = paramTable().plain(cutoff, elsewhere(rig, cutoff));
            preset.param(cutoff) = set;
            ASSERT_TRUE(rig.setChunk(preset));
            step();
            ASSERT_NO_FATAL_FAILURE(rig.clickSwitch(noteSwitch));
            break;
          }
          }
          ASSERT_GT(std::abs(set - played), 0.01 * played) << "the cutoff set is not the one that played";
          rig.blocks(20);
          rig.G().Tick();
          ASSERT_EQ(rig.value(noteSwitch), 1.0) << "the stage follows notes";

          const auto expectTheCutoffSet = [&](const char* when) {
            EXPECT_NEAR(rig.plays(cutoff), set, 1e-9 * set) << "the cutoff that plays " << when;
            EXPECT_NEAR(rig.shown(cutoff), paramTable().normalized(cutoff, set), 1e-9) << "the host shows it " << when;
            EXPECT_NEAR(rig.chunk().param(cutoff), set, 1e-9 * set) << "a save holds it " << when;
          };
          expectTheCutoffSet("after the switch-on");
          if (m.value)
          {
            rig.controllerSwitchesMorphOn();
            rig.blocks(20);
            rig.G().Tick();
            ASSERT_TRUE(rig.plug->morphController().morphOn());
            expectTheCutoffSet("with MORPH on");
          }
        }
      }
    }
  }
}

// A new instance, the main filter switched to notes, MORPH off from the host, then with no block more
// an Undo that switches the filter off and takes its cutoff back, and the switch on again: the cutoff
// the Undo brought back plays and the host shows it.
TEST(CutoffBeforeNoteSwitch, AnUndoBetweenAHostsMorphOffAndTheSwitchOnPlaysTheCutoffItBringsBack)
{
  for (const bool windowOpen : {false, true})
  {
    SCOPED_TRACE(windowOpen ? "the window open" : "the window closed");
    SwitchRig rig;
    ASSERT_TRUE(rig.plugin) << rig.error;
    ASSERT_TRUE(rig.plugin->startProcessing({})) << rig.plugin->lastError();
    ASSERT_NO_FATAL_FAILURE(rig.openTheEditor());
    ASSERT_TRUE(rig.plug->morphController().morphOn()) << "a new instance morphs";
    if (rig.value(par_main_midi_note_on) != 0.0)
    {
      ASSERT_NO_FATAL_FAILURE(rig.clickSwitch(par_main_midi_note_on));
      rig.settle(true);
    }
    ASSERT_NO_FATAL_FAILURE(rig.clickSwitch(par_main_midi_note_on));
    rig.settle(true);
    if (!windowOpen)
      rig.plug->CloseWindow();
    rig.blocks(20);
    rig.hostWrite(par_morph_active, 0.0);
    rig.blocks(20);
    ASSERT_FALSE(rig.plug->morphController().morphOn());
    const double played = rig.plays(par_main_cutoff_hz);

    rig.presets().undo(); // no block after the host's MORPH off
    rig.idleOnly(3);
    ASSERT_EQ(rig.value(par_main_midi_note_on), 0.0) << "the Undo switches the main filter off";
    const double set = rig.value(par_main_cutoff_hz);
    ASSERT_GT(std::abs(set - played), 0.01 * played) << "the Undo takes the cutoff back";
    rig.hostWrite(par_main_midi_note_on, 1.0);
    rig.blocks(20);
    EXPECT_NEAR(rig.plays(par_main_cutoff_hz), set, 1e-9 * set) << "the cutoff that plays";
    EXPECT_NEAR(rig.shown(par_main_cutoff_hz), paramTable().normalized(par_main_cutoff_hz, set), 1e-9)
      << "the host shows it";
    EXPECT_NEAR(rig.chunk().param(par_main_cutoff_hz), set, 1e-9 * set) << "a save holds it";
  }
}

} // namespace
} // namespace vemlor::plugin_it
