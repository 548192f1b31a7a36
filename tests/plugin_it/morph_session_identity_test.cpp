// Which preset the strip names after a morph session, as a user meets it in the editor: Undo past a
// baked session brings back the patch and the identity from before MORPH went on, whatever the
// session did on the way, and a session that keeps nothing leaves that identity and that history.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IGfx/IGfx.h"
#include "IPlugin/VST3/IPluginVST3_ProcessorBase.h"
#include "product/editor/layout.h"
#include "tests/gfx_harness/draw_recorder.h"
#include "tests/gfx_harness/headless_gfx.h"
#include "tests/gfx_harness/headless_platform.h"
#include "tests/gfx_harness/input_driver.h"
#include "tests/plugin_it/own_instance.h"
#include "product/ui/freq_knob_control.h"
#include "tests/support/morph_pad_probe.h"
#include "utils/morph/morph_pad_control.h"
#include "utils/ui/PresetStripControl.h"

namespace vemlor::plugin_it {
namespace {

using namespace zarvo;
using morph::MorphPadControl;
using morph::padProbe;
using plugkit::gfx::IControl;
using plugkit::gfx::IRECT;
using plugkit::gfx::test::HeadlessGfx;
using plugkit::gfx::test::InputDriver;
using zarvo::ui::PresetStripControl;

// What the user and the host see of the loaded patch.
struct Seen
{
  std::string strip;      // the preset strip's text
  PatchIdentity identity; // the preset manager's
  PatchIdentity reloaded; // a new instance's, from the saved state
  Patch values;
  bool undoLit = false; // the strip's undo and redo buttons
  bool redoLit = false;
};

// The product's editor on the headless backend, morphing off and a factory preset loaded.
struct MorphEditor : OwnInstance
{
  // The editor open on the tab given.
  bool prepare(int tab = 0)
  {
    return startOnAFactoryPresetWithMorphOff(testhost::HostHabit::kPolite) && openEditor(tab);
  }
  // The editor open on the tab given, on the patch the instance holds.
  bool openEditor(int tab)
  {
    plug->SetMakeGraphicsFunc([this] {
      return std::make_unique<HeadlessGfx>(*plug, platform, recorder, ui::kEditorWidth, plug->currentUIHeight(), 60,
                                           plug->takeEditorScale());
    });
    plug->editorUI().currentTab = tab;
    plug->editorUI().presetStripCollapsed = false;
    plug->OpenWindow(nullptr);
    return plug->GetUI() != nullptr;
  }

  explicit MorphEditor(bool hostRunLoop = true)
    : OwnInstance(hostRunLoop)
  {}

  HeadlessGfx& G() { return *static_cast<HeadlessGfx*>(plug->GetUI()); }
  // Idle ticks and a frame: the layout follows the MORPH switch, the pad's pending selection lands.
  void settle()
  {
    platform.nowMs += 500.0;
    idle(100);
    G().Tick();
  }
  void clickCentre(const IRECT& r)
  {
    InputDriver(G()).Click(r.MW(), r.MH());
    settle();
  }
  void drag(float x, float y, float dx, float dy)
  {
    InputDriver input(G());
    input.Press(x, y);
    input.DragTo(x + dx / 2.f, y + dy / 2.f);
    input.DragTo(x + dx, y + dy);
    input.Release(x + dx, y + dy);
    settle();
  }

  PresetStripControl& strip()
  {
    auto* strip = dynamic_cast<PresetStripControl*>(G().GetControlWithTag(ui::kTagPresetStrip));
    EXPECT_NE(strip, nullptr);
    return *strip;
  }
  MorphPadControl& pad()
  {
    auto* pad = dynamic_cast<MorphPadControl*>(G().GetControlWithTag(ui::kTagMorphPad));
    EXPECT_NE(pad, nullptr);
    return *pad;
  }
  morph::MorphEngine& engine() { return plug->morphController().engine(); }

  // In the pad's settings mode, the blend cursor dragged a few pixels: it stays within the snap reach
  // of the teleport point, which holds the base sound.
  void nudgeBlendCursorInSettings()
  {
    if (!engine().editing())
      clickCentre(padProbe(pad()).editButtonRect());
    ASSERT_TRUE(engine().editing());
    float cx = 0.f;
    float cy = 0.f;
    padProbe(pad()).markerCenter(cx, cy);
    const double x = plug->GetParam(par_morph_x)->Value();
    drag(cx, cy, 3.f, 2.f);
    ASSERT_NE(plug->GetParam(par_morph_x)->Value(), x) << "the cursor moved";
  }
  // On the frequencies tab, the main filter's note switch turned and the turn undone on the strip.
  void editASwitchAndUndoIt()
  {
    const double noteOn = plug->GetParam(par_main_midi_note_on)->Value();
    const IControl* noteSwitch = G().GetControlWithParamIdx(par_main_midi_note_on);
    ASSERT_NE(noteSwitch, nullptr);
    clickCentre(noteSwitch->GetRECT());
    ASSERT_NE(plug->GetParam(par_main_midi_note_on)->Value(), noteOn);
    pressStrip(PresetStripControl::kUndo);
    ASSERT_EQ(plug->GetParam(par_main_midi_note_on)->Value(), noteOn);
  }

  void dragKnob(int param)
  {
    const IRECT r = G().GetControlWithParamIdx(param)->GetRECT();
    drag(r.MW(), r.MH(), 0.f, -40.f);
  }
  void switchMorph() { clickCentre(G().GetControlWithParamIdx(par_morph_active)->GetRECT()); }
  void pressStrip(int zone) { clickCentre(strip().zoneRect(zone)); }

  // The blend cursor dragged across the field.
  void dragBlendCursor()
  {
    float cx = 0.f;
    float cy = 0.f;
    padProbe(pad()).markerCenter(cx, cy);
    const IRECT& r = pad().GetRECT();
    const double x = plug->GetParam(par_morph_x)->Value();
    drag(cx, cy, cx < r.MW() ? 60.f : -60.f, cy < r.MH() ? 40.f : -40.f);
    ASSERT_NE(plug->GetParam(par_morph_x)->Value(), x) << "the cursor moved";
  }
  // An active point other than the teleport point, which the session put under the cursor.
  int anotherPoint()
  {
    const auto& points = engine().editState().points;
    for (int k = static_cast<int>(points.size()) - 1; k > 0; --k)
    {
      if (points[static_cast<size_t>(k)].active)
        return k;
    }
    return -1;
  }
  IRECT pointRect(int point)
  {
    float cx = 0.f;
    float cy = 0.f;
    padProbe(pad()).modeCenter(engine().editState().points[static_cast<size_t>(point)], cx, cy);
    return IRECT(cx - 1.f, cy - 1.f, cx + 1.f, cy + 1.f);
  }
  void dragPoint()
  {
    const int point = anotherPoint();
    ASSERT_GT(point, 0);
    const IRECT r = pointRect(point);
    const IRECT& field = pad().GetRECT();
    const double x = engine().editState().points[static_cast<size_t>(point)].x;
    drag(r.MW(), r.MH(), r.MW() < field.MW() ? 30.f : -30.f, r.MH() < field.MH() ? 20.f : -20.f);
    ASSERT_NE(engine().editState().points[static_cast<size_t>(point)].x, x) << "the point moved";
  }
  // With the pad in edit mode a point selected, and the strip's next preset loaded into it.
  void loadPresetIntoAPoint()
  {
    if (!engine().editing())
      clickCentre(padProbe(pad()).editButtonRect());
    const int point = anotherPoint();
    ASSERT_GT(point, 0);
    clickCentre(pointRect(point));
    ASSERT_EQ(engine().selection(), 1u << point) << "the point is selected";
    const morph::MorphValues sound = engine().editState().points[static_cast<size_t>(point)].values;
    pressStrip(PresetStripControl::kNext);
    ASSERT_NE(engine().editState().points[static_cast<size_t>(point)].values, sound) << "the preset is in the point";
  }

  // The host writes a parameter through the controller, as a host's own control or automation does.
  void hostWrites(int param, double normalized)
  {
    ASSERT_EQ(plugin->controller()->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(param), normalized),
              Steinberg::kResultOk);
    settle();
  }
  // The host automates a parameter in the process data of a block.
  void hostAutomates(int param, double normalized)
  {
    if (!plugin->isProcessing())
    {
      ASSERT_TRUE(plugin->startProcessing({})) << plugin->lastError();
    }
    plugin->addParameterChange(static_cast<Steinberg::Vst::ParamID>(param), 0, normalized);
    ASSERT_TRUE(plugin->process(64).clean());
    settle();
  }
  // The host writes through the controller and sends the same value in the next block, as a host
  // that keeps its processor in step does.
  void hostWritesWithABlock(int param, double normalized)
  {
    hostWrites(param, normalized);
    hostAutomates(param, normalized);
  }
  // A block in which the host sends a note on.
  void holdNote(Steinberg::int16 pitch)
  {
    if (!plugin->isProcessing())
    {
      ASSERT_TRUE(plugin->startProcessing({})) << plugin->lastError();
    }
    plugin->addEvent(testhost::noteOnEvent(0, pitch, 1.0f));
    ASSERT_TRUE(plugin->process(64).clean());
    settle();
  }
  void clickNoteSwitch() { clickCentre(G().GetControlWithParamIdx(par_main_midi_note_on)->GetRECT()); }
  // A block in which a MIDI controller mapped to MORPH (mapped now if it is not) switches it.
  void controllerSwitchesMorph(double value)
  {
    constexpr int kMorphCC = 20;
    if (plug->ccMediator().mapper().getCCForParam(par_morph_active) != kMorphCC)
      plug->ccMediator().mapper().addMapping(kMorphCC, par_morph_active);
    if (!plugin->isProcessing())
    {
      ASSERT_TRUE(plugin->startProcessing({})) << plugin->lastError();
    }
    plugin->addParameterChange(plugkit::IPluginVST3ProcessorBase::kMidiCCParamStartId + kMorphCC, 0, value);
    ASSERT_TRUE(plugin->process(64).clean());
    settle();
  }
  // The names of the parameters the host shows otherwise than the blocks play them.
  std::string shownOtherwise()
  {
    return plugin_it::shownOtherwise(*plug, [this](int param) {
      return static_cast<float>(plugin->controller()->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(param)));
    });
  }
  // A block in which the host sends a note off.
  void releaseNote(Steinberg::int16 pitch)
  {
    plugin->addEvent(testhost::noteOffEvent(0, pitch));
    ASSERT_TRUE(plugin->process(64).clean());
    settle();
  }
  // The main cutoff's knob shows the note a held key plays (its filter follows notes).
  bool mainCutoffShowsAHeldNote()
  {
    bool shows = false;
    G().ForControlWithParam(par_main_cutoff_hz, [&](IControl* c) {
      if (const auto* knob = dynamic_cast<const vemlor::ui::FreqKnobControl*>(c))
        shows = shows || (knob->highlighted() && knob->displayMode() == vemlor::ui::FreqKnobControl::kDisplayFixed);
    });
    return shows;
  }
  // Reopened from a state another instance saved from its editor with MORPH on, on a factory preset and
  // with the blend cursor on the teleport point; the editor stays closed.
  void reopenSavedWithMorphOn()
  {
    MorphEditor saved;
    ASSERT_TRUE(saved.plugin) << saved.error;
    ASSERT_TRUE(saved.prepare());
    saved.switchMorph();
    ASSERT_TRUE(plugin->setState(saved.state()));
    idle(20);
    ASSERT_TRUE(plug->morphController().morphOn());
    ASSERT_TRUE(plug->morphController().session().active);
  }
  int undoDepth() { return static_cast<int>(presets().undoStack().size()); }
  // Morphing off and the named factory preset loaded; the editor stays closed.
  void startOnFactoryPreset(const std::string& name)
  {
    Chunk start = chunk();
    start.param(par_morph_active) = 0.0;
    ASSERT_TRUE(setChunk(start));
    int entry = -1;
    for (int k = 0; k < presets().factoryCount() && entry < 0; ++k)
      entry = presets().identityForListIndex(k).name == name ? k : -1;
    ASSERT_GE(entry, 0) << name;
    presets().navigateTo(entry);
    idle(20);
    ASSERT_FALSE(plug->morphController().morphOn());
  }
  // The engine runs a few blocks, past a cutoff ramp.
  void runBlocks(int count = 8)
  {
    if (!plugin->isProcessing())
    {
      ASSERT_TRUE(plugin->startProcessing({})) << plugin->lastError();
    }
    for (int block = 0; block < count; ++block)
      ASSERT_TRUE(plugin->process(64).clean());
    settle();
  }

  Seen seen()
  {
    Seen s;
    const auto [label, prefix] = strip().labelAndPrefix();
    s.strip = prefix + label;
    s.identity = presets().patchIdentity();
    s.values = values();
    OwnInstance other;
    if (other.plugin && other.plugin->setState(state()))
      s.reloaded = other.presets().patchIdentity();
    s.undoLit = strip().presetLibrary.canUndo();
    s.redoLit = strip().presetLibrary.canRedo();
    return s;
  }

  plugkit::gfx::test::HeadlessPlatform platform;
  plugkit::gfx::test::DrawRecorder recorder;
};

// A host's change of a parameter: through the controller or in the process data.
using HostChange = void (MorphEditor::*)(int, double);

// The patch values with the morph cursor left out: it stays where the session left it.
Patch withoutCursor(Patch patch)
{
  patch[par_morph_x] = 0.0;
  patch[par_morph_y] = 0.0;
  return patch;
}

std::string describe(const PatchIdentity& identity)
{
  return std::to_string(identity.kind) + " \"" + identity.name + "\" at " + std::to_string(identity.index) +
         (identity.modified ? ", modified" : "");
}

// A value may come back through its normalised form, a rounding away.
bool sameValue(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); }

void expectSame(const Seen& actual, const Seen& expected, const char* when)
{
  SCOPED_TRACE(when);
  EXPECT_EQ(actual.strip, expected.strip);
  EXPECT_EQ(describe(actual.identity), describe(expected.identity));
  EXPECT_EQ(describe(actual.reloaded), describe(expected.identity)) << "the saved state's identity";
  const Patch a = withoutCursor(actual.values);
  const Patch b = withoutCursor(expected.values);
  for (size_t i = 0; i < a.size(); ++i)
    EXPECT_TRUE(sameValue(a[i], b[i])) << "parameter " << i << ": " << a[i] << ", expected " << b[i];
}

bool samePatch(const Seen& a, const Seen& b)
{
  const Patch x = withoutCursor(a.values);
  const Patch y = withoutCursor(b.values);
  for (size_t i = 0; i < x.size(); ++i)
  {
    if (!sameValue(x[i], y[i]))
      return false;
  }
  return describe(a.identity) == describe(b.identity);
}

// The patches a user has had, to tell an Undo or Redo that lands on another. Parameters the host or
// a controller wrote are left out of the comparison, as are the MORPH switch and cursor: Undo past a
// session brings back its patch with MORPH off. A patch had only while MORPH was on (the field's blend
// written into the parameters) is no patch to land on with MORPH off: the base patch under it was
// another.
struct PatchesHad
{
  struct Had
  {
    Patch patch;
    bool morphing = false;
  };
  std::vector<Had> patches;
  std::array<bool, kNumParams> outside = [] {
    std::array<bool, kNumParams> morph{};
    morph[par_morph_active] = true;
    return morph;
  }();

  void add(const Patch& patch) { patches.push_back({withoutCursor(patch), patch[par_morph_active] > 0.5}); }
  // A base patch: the one an instance starts or reopens on, whatever its MORPH switch.
  void addBase(const Patch& patch) { patches.push_back({withoutCursor(patch), false}); }
  // Every patch the history holds: the user had them before.
  void addHistory(MorphEditor& e)
  {
    for (const zarvo::PresetManager::UndoEntry& entry : e.presets().undoStack())
    {
      const std::optional<ParsedChunk> parsed =
        parseChunk(std::span<const uint8_t>(entry.state.GetData(), static_cast<size_t>(entry.state.Size())));
      ASSERT_TRUE(parsed);
      Patch patch{};
      for (int i = 0; i < kNumParams; ++i)
        patch[static_cast<size_t>(i)] = parsed->chunk.param(i);
      addBase(patch);
    }
  }
  void setElsewhere(int param) { outside[static_cast<size_t>(param)] = true; }

  // Empty when the patch is one of them; else how it differs from the nearest.
  std::string differenceFrom(const Patch& now) const
  {
    const Patch p = withoutCursor(now);
    const bool morphing = now[par_morph_active] > 0.5;
    std::string nearest = "no patch";
    size_t fewest = kNumParams + 1;
    bool hadWhileMorphing = false;
    for (const Had& had : patches)
    {
      std::string text;
      size_t count = 0;
      for (size_t i = 0; i < p.size(); ++i)
      {
        if (outside[i] || sameValue(p[i], had.patch[i]))
          continue;
        ++count;
        text += " " + std::string(paramName(static_cast<int>(i))) + " " + std::to_string(p[i]) + " (had " +
                std::to_string(had.patch[i]) + ")";
      }
      if (had.morphing && !morphing)
      {
        hadWhileMorphing = hadWhileMorphing || count == 0;
        continue;
      }
      if (count == 0)
        return {};
      if (count < fewest)
      {
        fewest = count;
        nearest = text;
      }
    }
    return hadWhileMorphing ? "had only while morphing; with MORPH off:" + nearest : nearest;
  }
};

void expectHad(const PatchesHad& had, MorphEditor& e, const char* when)
{
  EXPECT_EQ(had.differenceFrom(e.values()), "") << when << ": a patch never had";
}

// ---- a state the host restores

// What the strip shows for an identity while morphing is off.
std::string stripText(const PatchIdentity& identity)
{
  std::string text = "custom preset";
  if (identity.kind == 1)
    text = std::to_string(identity.index + 1) + " : " + identity.name;
  else if (identity.kind == 2)
    text = std::filesystem::path(identity.name).stem().string();
  return identity.kind != 0 && identity.modified ? text + " *" : text;
}

enum class Named
{
  kFactory,
  kFactoryModified,
  kUserFile,
  kNoEntry,
};

enum class Before
{
  kNewInstance,          // on its starter preset, morphing on
  kEditorSession,        // a session the editor opened, the blend cursor dragged
  kEditorSessionApplied, // a session the editor opened, a preset loaded into a point (applied)
  kEditorTurningOff,     // a session the editor switched off after a drag, its bake waiting for the idle
};

// A state the host restores over a patch whose morph session is open: whatever the host calls from
// inside the restore and whenever the idle runs, the loaded patch is the state's, and so is its
// identity, with no undo step; morphing on, switching it off keeps that identity too.
TEST(MorphSessionIdentity, ARestoredStateKeepsItsIdentityOverASessionOpenBeforeIt)
{
  const std::filesystem::path userFile =
    std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Vemlor" / "Presets" / "restored.fxp";
  std::filesystem::create_directories(userFile.parent_path());
  std::ofstream(userFile) << "a preset file";

  const std::pair<Named, const char*> states[] = {
    {Named::kFactory, "a factory preset"},
    {Named::kFactoryModified, "a factory preset, modified"},
    {Named::kUserFile, "a user preset file"},
    {Named::kNoEntry, "no list entry"},
  };
  const std::pair<Before, const char*> befores[] = {
    {Before::kNewInstance, "into a new instance"},
    {Before::kEditorSession, "over a session the editor opened"},
    {Before::kEditorSessionApplied, "over a session the editor opened with a point applied"},
    {Before::kEditorTurningOff, "over a session the editor is switching off"},
  };
  for (const auto& [before, beforeName] : befores)
  {
    for (const auto& [named, namedName] : states)
    {
      for (const bool morph : {false, true})
      {
        for (const bool readsInRestart : {false, true})
        {
          SCOPED_TRACE(testing::Message() << namedName << (morph ? ", morphing" : ", not morphing") << ", "
                                          << beforeName << (readsInRestart ? ", values read inside the restore" : ""));
          MorphEditor e(false);
          ASSERT_TRUE(e.plugin) << e.error;
          if (before == Before::kNewInstance)
          {
            e.idle(20);
            ASSERT_TRUE(e.plug->morphController().morphOn()) << "a new instance morphs";
            ASSERT_TRUE(e.plug->morphController().session().active);
          }
          else
          {
            ASSERT_TRUE(e.prepare());
            e.switchMorph();
            ASSERT_NO_FATAL_FAILURE(e.dragBlendCursor());
            if (before == Before::kEditorSessionApplied)
            {
              ASSERT_NO_FATAL_FAILURE(e.loadPresetIntoAPoint());
            }
            ASSERT_TRUE(e.plug->morphController().session().active);
            if (before == Before::kEditorTurningOff)
            {
              const IRECT r = e.G().GetControlWithParamIdx(par_morph_active)->GetRECT();
              InputDriver(e.G()).Click(r.MW(), r.MH());
              ASSERT_TRUE(e.plug->morphController().turnOffPending());
            }
          }
          // What the session would hand back at its close.
          const PatchIdentity open = e.plug->morphController().session().preMorphIdentity;

          // Another factory preset's sound than the one loaded, all points holding it when morphing.
          const PatchIdentity entry = e.presets().identityForListIndex(anotherFactoryEntry(e, 11));
          Patch sound = presetSound(entry.name.c_str());
          PatchIdentity expected = entry;
          if (named == Named::kFactoryModified)
          {
            const double drive = sound[par_main_drive];
            sound[par_main_drive] = paramTable().constrain(par_main_drive, drive + 3.0);
            if (sound[par_main_drive] == drive)
              sound[par_main_drive] = paramTable().constrain(par_main_drive, drive - 3.0);
            expected.modified = true;
          }
          else if (named == Named::kUserFile)
            expected = {.kind = 2, .name = userFile.string(), .index = -1, .modified = false};
          else if (named == Named::kNoEntry)
            expected = {};
          ASSERT_NE(describe(expected), describe(open));
          Chunk chunk = e.chunk();
          setPatch(chunk, sound);
          chunk.param(par_morph_active) = morph ? 1.0 : 0.0;
          for (size_t k = 0; k < chunk.morph.points.size(); ++k)
            setPointSound(chunk, static_cast<int>(k), sound);
          chunk.identity = {expected.kind, expected.index, expected.modified ? 1 : 0, expected.name};

          const auto expectRestored = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(describe(e.presets().patchIdentity()), describe(expected));
            const Identity saved = e.chunk().identity;
            EXPECT_EQ(
              describe({.kind = saved.kind, .name = saved.name, .index = saved.index, .modified = saved.modified != 0}),
              describe(expected))
              << "the saved state's identity";
            EXPECT_FALSE(e.presets().canUndo()) << "no undo step";
            const Patch now = e.values();
            for (int i : {par_main_drive, par_main_cutoff_hz, par_main_resonance})
              EXPECT_TRUE(sameValue(now[static_cast<size_t>(i)], sound[static_cast<size_t>(i)])) << paramName(i);
            if (e.plug->GetUI() && !e.plug->morphController().morphOn())
            {
              const auto [label, prefix] = e.strip().labelAndPrefix();
              EXPECT_EQ(prefix + label, stripText(expected));
            }
          };

          e.plugin->setHabit(readsInRestart ? testhost::HostHabit::kReadValuesOnRestart : testhost::HostHabit::kPolite);
          ASSERT_TRUE(e.plugin->setState(componentState(chunk)));
          ASSERT_EQ(e.plug->morphController().morphOn(), morph);
          expectRestored("restored");
          for (int tick = 0; tick < 10; ++tick)
            e.idle(20);
          if (e.plug->GetUI())
            e.settle();
          expectRestored("idle ticks later");

          if (morph)
          {
            if (e.plug->GetUI())
              e.switchMorph();
            else
              e.plugin->controller()->setParamNormalized(par_morph_active, 0.0);
            for (int tick = 0; tick < 10; ++tick)
              e.idle(20);
            ASSERT_FALSE(e.plug->morphController().morphOn());
            ASSERT_FALSE(e.plug->morphController().session().active);
            expectRestored("morphing switched off");
          }
          if (!e.plug->GetUI())
          {
            ASSERT_TRUE(e.openEditor(0));
            e.settle();
            expectRestored("the editor opened");
          }
        }
      }
    }
  }
}

// ---- sessions the editor opens and closes

struct SessionCase
{
  const char* name;
  bool dragPresetFirst;
  std::function<void(MorphEditor&)> inSession;
  bool bakes; // else the session closes with nothing kept
  int tab = 0;
};

TEST(MorphSessionIdentity, UndoPastASessionOrOneThatKeepsNothingShowsThePresetFromBeforeIt)
{
  const SessionCase cases[] = {
    {"a dragged preset, the blend cursor dragged", true, [](MorphEditor& e) { e.dragBlendCursor(); }, true},
    {"a dragged preset, the blend cursor dragged and a preset loaded into a point", true,
     [](MorphEditor& e) {
       e.dragBlendCursor();
       e.loadPresetIntoAPoint();
     },
     true},
    {"an untouched preset, the blend cursor dragged", false, [](MorphEditor& e) { e.dragBlendCursor(); }, true},
    {"an untouched preset, a point dragged", false, [](MorphEditor& e) { e.dragPoint(); }, false},
    {"a dragged preset, a point dragged", true, [](MorphEditor& e) { e.dragPoint(); }, false},
    {"an untouched preset, the blend cursor nudged in settings", false,
     [](MorphEditor& e) { e.nudgeBlendCursorInSettings(); }, false},
    {"a dragged preset, the blend cursor nudged in settings", true,
     [](MorphEditor& e) { e.nudgeBlendCursorInSettings(); }, false},
    {"an untouched preset, nothing done", false, [](MorphEditor&) {}, false},
    {"an untouched preset, a switch turned and the turn undone", false,
     [](MorphEditor& e) { e.editASwitchAndUndoIt(); }, false, 1},
  };
  for (const SessionCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    MorphEditor e;
    ASSERT_TRUE(e.plugin) << e.error;
    ASSERT_TRUE(e.prepare(c.tab));
    if (c.dragPresetFirst)
      e.dragKnob(par_main_drive);
    const Seen before = e.seen();
    ASSERT_EQ(before.identity.kind, 1) << "a factory preset";
    ASSERT_EQ(before.identity.modified, c.dragPresetFirst);
    ASSERT_EQ(before.strip.ends_with(" *"), c.dragPresetFirst) << before.strip;

    e.switchMorph();
    ASSERT_TRUE(e.plug->morphController().morphOn());
    ASSERT_NO_FATAL_FAILURE(c.inSession(e));
    e.switchMorph();
    ASSERT_FALSE(e.plug->morphController().morphOn());
    ASSERT_FALSE(e.plug->morphController().session().active);

    if (!c.bakes)
    {
      // No step of the session's stays: the first Undo takes the step from before it.
      const Seen closed = e.seen();
      expectSame(closed, before, "the session closed");
      EXPECT_EQ(closed.undoLit, before.undoLit);
      EXPECT_FALSE(closed.redoLit);
      e.pressStrip(PresetStripControl::kUndo);
      const Seen undone = e.seen();
      EXPECT_FALSE(samePatch(undone, closed)) << "the first Undo changes the patch";
      EXPECT_TRUE(undone.redoLit);
      e.pressStrip(PresetStripControl::kRedo);
      expectSame(e.seen(), before, "undo and redo");
      continue;
    }
    const Seen baked = e.seen();
    ASSERT_NE(withoutCursor(baked.values), withoutCursor(before.values)) << "the bake changed the sound";
    EXPECT_TRUE(baked.undoLit);
    EXPECT_FALSE(baked.redoLit);
    e.pressStrip(PresetStripControl::kUndo);
    expectSame(e.seen(), before, "undo");
    e.pressStrip(PresetStripControl::kRedo);
    expectSame(e.seen(), baked, "redo");
  }
}

// A switch outside the morph field turned during a session that bakes nothing: the edit stays as one
// undo step, whose Undo brings back the patch and the preset from when MORPH went on and whose Redo
// brings the edit back.
TEST(MorphSessionIdentity, AnEditKeptFromASessionThatBakesNothingIsOneStep)
{
  MorphEditor e;
  ASSERT_TRUE(e.plugin) << e.error;
  ASSERT_TRUE(e.prepare(1));
  const Seen before = e.seen();
  const int depth = e.undoDepth();
  ASSERT_FALSE(before.identity.modified);

  e.switchMorph();
  ASSERT_TRUE(e.plug->morphController().morphOn());
  // The frequencies tab's note switch of the main filter.
  const double noteOn = e.plug->GetParam(par_main_midi_note_on)->Value();
  const IControl* noteSwitch = e.G().GetControlWithParamIdx(par_main_midi_note_on);
  ASSERT_NE(noteSwitch, nullptr);
  e.clickCentre(noteSwitch->GetRECT());
  ASSERT_NE(e.plug->GetParam(par_main_midi_note_on)->Value(), noteOn);
  e.switchMorph();
  ASSERT_FALSE(e.plug->morphController().session().active);

  const Seen after = e.seen();
  EXPECT_EQ(after.strip, before.strip + " *");
  PatchIdentity edited = before.identity;
  edited.modified = true;
  EXPECT_EQ(describe(after.identity), describe(edited));
  EXPECT_EQ(describe(after.reloaded), describe(edited)) << "the saved state's identity";
  EXPECT_NE(after.values[par_main_midi_note_on], noteOn);
  EXPECT_EQ(e.undoDepth(), depth + 1) << "one step";
  EXPECT_FALSE(after.redoLit);

  e.pressStrip(PresetStripControl::kUndo);
  expectSame(e.seen(), before, "undo");
  e.pressStrip(PresetStripControl::kRedo);
  expectSame(e.seen(), after, "redo");
  e.pressStrip(PresetStripControl::kUndo);
  e.pressStrip(PresetStripControl::kUndo);
  EXPECT_NE(describe(e.seen().identity), describe(before.identity)) << "the step from before the session is next";
}

// What the host changes while a session is open is not the session's, also when it writes after the
// editor turned the same switch: the session that keeps nothing of its own records no step and leaves
// no mark, and the host's values stay.
TEST(MorphSessionIdentity, TheHostsChangesDuringASessionAreNeitherAStepNorAMark)
{
  struct Case
  {
    const char* name;
    HostChange host;
    std::vector<double> noteOn; // what the host writes to the note switch in turn, normalised
    bool nudge;                 // the blend cursor nudged in settings first
    // The editor's own turn of the note switch, after the host's first `editorAfter` writes, which
    // reach the editor through the controller and the processor in a block.
    std::function<void(MorphEditor&)> editor = {};
    size_t editorAfter = 0;
  };
  const HostChange controller = &MorphEditor::hostWrites;
  const HostChange processData = &MorphEditor::hostAutomates;
  const HostChange both = &MorphEditor::hostWritesWithABlock;
  const auto turnBack = [](MorphEditor& e) {
    e.clickNoteSwitch();
    ASSERT_EQ(e.plug->GetParam(par_main_midi_note_on)->Value(), 0.0);
  };
  const auto turnOn = [](MorphEditor& e) {
    e.clickNoteSwitch();
    ASSERT_EQ(e.plug->GetParam(par_main_midi_note_on)->Value(), 1.0);
  };
  const auto turnAndUndo = [](MorphEditor& e) {
    e.clickNoteSwitch();
    ASSERT_EQ(e.plug->GetParam(par_main_midi_note_on)->Value(), 1.0);
    e.pressStrip(PresetStripControl::kUndo);
    ASSERT_EQ(e.plug->GetParam(par_main_midi_note_on)->Value(), 0.0);
  };
  const Case cases[] = {
    {"through the controller, back to the preset's value", controller, {1.0, 0.0}, false},
    {"through the controller, to another value", controller, {1.0}, false},
    {"in the process data, back to the preset's value", processData, {1.0, 0.0}, false},
    {"in the process data, to another value", processData, {1.0}, false},
    {"through the controller, the blend cursor nudged in settings", controller, {1.0}, true},
    {"in the process data, the blend cursor nudged in settings", processData, {1.0}, true},
    {"through the controller, again after the editor turned it back", controller, {1.0, 1.0}, false, turnBack, 1},
    {"in the process data, again after the editor turned it back", processData, {1.0, 1.0}, false, turnBack, 1},
    {"through the controller and in a block, again after the editor turned it back",
     both,
     {1.0, 1.0},
     false,
     turnBack,
     1},
    {"through the controller, after the editor's turn was undone", controller, {1.0}, false, turnAndUndo, 0},
    {"in the process data, after the editor's turn was undone", processData, {1.0}, false, turnAndUndo, 0},
    {"through the controller, off and on again after the editor turned it on",
     controller,
     {0.0, 1.0},
     false,
     turnOn,
     0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MorphEditor e;
    ASSERT_TRUE(e.plugin) << e.error;
    ASSERT_TRUE(e.prepare(1));
    ASSERT_EQ(e.plug->GetParam(par_main_midi_note_on)->Value(), 0.0) << "the preset's own value";
    const Seen before = e.seen();
    const int depth = e.undoDepth();
    ASSERT_FALSE(before.identity.modified);

    e.switchMorph();
    ASSERT_TRUE(e.plug->morphController().morphOn());
    if (c.nudge)
    {
      ASSERT_NO_FATAL_FAILURE(e.nudgeBlendCursorInSettings());
    }
    for (size_t k = 0; k < c.noteOn.size(); ++k)
    {
      if (c.editor && k == c.editorAfter)
      {
        ASSERT_NO_FATAL_FAILURE(c.editor(e));
      }
      const HostChange host = k < c.editorAfter ? both : c.host;
      ASSERT_NO_FATAL_FAILURE((e.*host)(par_main_midi_note_on, c.noteOn[k]));
    }
    e.switchMorph();
    ASSERT_FALSE(e.plug->morphController().session().active);

    const Seen after = e.seen();
    EXPECT_EQ(after.strip, before.strip);
    EXPECT_EQ(describe(after.identity), describe(before.identity));
    EXPECT_EQ(describe(after.reloaded), describe(before.identity)) << "the saved state's identity";
    EXPECT_EQ(after.values[par_main_midi_note_on], c.noteOn.back()) << "the host's value stays";
    EXPECT_EQ(e.undoDepth(), depth) << "no step";
    // The first Undo is the step from before the session, not one that takes back the host's value.
    e.pressStrip(PresetStripControl::kUndo);
    EXPECT_NE(describe(e.seen().identity), describe(before.identity));
  }
}

// The first MORPH off of a new instance on its starter preset, or of one reopened from a state saved
// with MORPH on, with or without an edit of its own: one step, whose Undo brings back the patch and
// the preset from when the instance started, MORPH off. The default patch before a starter stays one
// more Undo away.
TEST(MorphSessionIdentity, UndoPastTheFirstMorphOffOfANewOrReopenedInstanceShowsItsPreset)
{
  struct Case
  {
    const char* name;
    bool reopened;
    bool dragged; // the blend cursor
    bool turnsSwitch;
    bool marked; // MORPH off leaves the preset's name, marked modified
  };
  const Case cases[] = {
    {"a new instance", false, false, false, false},
    {"a new instance, the note switch turned", false, false, true, false},
    {"reopened, the blend cursor dragged", true, true, false, false},
    {"reopened, the note switch turned", true, false, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MorphEditor e;
    ASSERT_TRUE(e.plugin) << e.error;
    if (c.reopened)
    {
      ASSERT_NO_FATAL_FAILURE(e.reopenSavedWithMorphOn());
    }
    else
      e.idle(20);
    ASSERT_TRUE(e.plug->morphController().session().active);
    Seen start;
    start.identity = e.presets().patchIdentity();
    ASSERT_EQ(start.identity.kind, 1) << "a factory preset";
    ASSERT_FALSE(start.identity.modified);
    start.strip = stripText(start.identity);
    // The preset's own patch: morphing, the parameters may hold the field's blend instead.
    start.values = presetSound(start.identity.name.c_str());
    start.values[par_morph_active] = 0.0;
    const int depth = e.undoDepth();

    ASSERT_TRUE(e.openEditor(1));
    e.settle();
    if (c.dragged)
    {
      ASSERT_NO_FATAL_FAILURE(e.dragBlendCursor());
    }
    if (c.turnsSwitch)
    {
      e.clickNoteSwitch();
      ASSERT_NE(e.plug->GetParam(par_main_midi_note_on)->Value(), start.values[par_main_midi_note_on]);
    }
    e.switchMorph();
    ASSERT_FALSE(e.plug->morphController().session().active);
    const Seen closed = e.seen();
    ASSERT_NE(withoutCursor(closed.values), withoutCursor(start.values)) << "MORPH off changed the patch";
    EXPECT_EQ(e.undoDepth(), depth + 1) << "one step";
    if (c.marked)
    {
      PatchIdentity edited = start.identity;
      edited.modified = true;
      EXPECT_EQ(describe(closed.identity), describe(edited));
    }

    e.pressStrip(PresetStripControl::kUndo);
    const Seen undone = e.seen();
    expectSame(undone, start, "undo");
    EXPECT_EQ(undone.undoLit, !c.reopened) << "only a new instance has the patch before its starter";
    if (!c.reopened)
    {
      e.pressStrip(PresetStripControl::kUndo);
      EXPECT_FALSE(samePatch(e.seen(), start)) << "the patch before the starter";
      e.pressStrip(PresetStripControl::kRedo);
      expectSame(e.seen(), start, "undo twice and redo");
    }
    e.pressStrip(PresetStripControl::kRedo);
    expectSame(e.seen(), closed, "redo");
  }
}

// A new instance starts on its starter preset with MORPH on, a session open; a host then sets values
// and MORPH off: the starter stays unmodified, and no step is recorded.
TEST(MorphSessionIdentity, ANewInstancesStarterStaysUnmodifiedWhenTheHostSwitchesMorphOff)
{
  struct Case
  {
    const char* name;
    HostChange host;
  };
  const Case cases[] = {
    {"through the controller", &MorphEditor::hostWrites},
    {"in the process data", &MorphEditor::hostAutomates},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MorphEditor e;
    ASSERT_TRUE(e.plugin) << e.error;
    ASSERT_TRUE(e.openEditor(0));
    e.settle();
    ASSERT_TRUE(e.plug->morphController().morphOn());
    ASSERT_TRUE(e.plug->morphController().session().active);
    const Seen before = e.seen();
    const int depth = e.undoDepth();
    ASSERT_EQ(before.identity.kind, 1) << "a factory preset";
    ASSERT_FALSE(before.identity.modified);

    const double noteOn = e.plug->GetParam(par_main_midi_note_on)->GetNormalized();
    ASSERT_NO_FATAL_FAILURE((e.*c.host)(par_main_midi_note_on, 1.0 - noteOn));
    ASSERT_NO_FATAL_FAILURE((e.*c.host)(par_main_drive, 0.7));
    ASSERT_NO_FATAL_FAILURE((e.*c.host)(par_morph_active, 0.0));
    ASSERT_FALSE(e.plug->morphController().morphOn());
    ASSERT_FALSE(e.plug->morphController().session().active);

    const Seen after = e.seen();
    // While MORPH was on the strip named the blend.
    EXPECT_TRUE(after.strip.ends_with(" : " + before.identity.name)) << after.strip;
    EXPECT_EQ(describe(after.identity), describe(before.identity));
    EXPECT_EQ(describe(after.reloaded), describe(before.identity)) << "the saved state's identity";
    EXPECT_EQ(e.undoDepth(), depth) << "no step";
  }
}

// Undo and Redo land on a patch the user had, whatever the host wrote meanwhile: the history's steps
// predate values that the field or a glide set later, and those must not show through.
TEST(MorphSessionIdentity, UndoAndRedoLandOnAPatchTheUserHad)
{
  struct Case
  {
    const char* name;
    std::function<void(MorphEditor&, PatchesHad&)> steps;
  };
  // The user's own steps, each leaving a patch the user has had.
  const auto step = [](MorphEditor& e, PatchesHad& had, const std::function<void()>& action) {
    action();
    had.add(e.values());
  };
  // Drive mapped to a controller, which holds it at the value it has.
  const auto mapDrive = [](MorphEditor& e, double& held) {
    e.plug->ccMediator().mapper().addMapping(21, par_main_drive);
    e.settle();
    ASSERT_TRUE(e.plug->heldByController(par_main_drive));
    held = e.plug->GetParam(par_main_drive)->Value();
  };
  const Case cases[] = {
    {"a new instance: MORPH off, Undo, Redo, the note switch on and off, Undo; a session that turns it off "
     "and bakes over it, the host turning it on through the controller and in a block, Undo, a block",
     [&](MorphEditor& e, PatchesHad& had) {
       step(e, had, [&] { e.switchMorph(); });
       step(e, had, [&] { e.pressStrip(PresetStripControl::kUndo); });
       step(e, had, [&] { e.pressStrip(PresetStripControl::kRedo); });
       step(e, had, [&] { e.clickNoteSwitch(); });
       step(e, had, [&] { e.clickNoteSwitch(); });
       step(e, had, [&] { e.pressStrip(PresetStripControl::kUndo); });
       ASSERT_EQ(e.plug->GetParam(par_main_midi_note_on)->Value(), 1.0);
       const double cutoff = e.plug->GetParam(par_main_cutoff_hz)->Value();
       step(e, had, [&] { e.switchMorph(); });
       step(e, had, [&] { e.dragBlendCursor(); });
       step(e, had, [&] { e.dragPoint(); });
       step(e, had, [&] { e.clickNoteSwitch(); });
       step(e, had, [&] { e.switchMorph(); });
       ASSERT_FALSE(e.plug->morphController().morphOn());
       ASSERT_NE(e.plug->GetParam(par_main_cutoff_hz)->Value(), cutoff) << "the bake moved the cutoff";
       had.setElsewhere(par_main_midi_note_on);
       // The glide starts at the baked cutoff.
       e.hostWritesWithABlock(par_main_midi_note_on, 1.0);
       e.pressStrip(PresetStripControl::kUndo);
       expectHad(had, e, "undo past the bake");
       EXPECT_EQ(e.plug->GetParam(par_main_cutoff_hz)->Value(), cutoff);
       e.hostAutomates(par_main_midi_note_on, 1.0);
       expectHad(had, e, "a block after the undo");
       EXPECT_EQ(e.plug->GetParam(par_main_cutoff_hz)->Value(), cutoff);
       e.pressStrip(PresetStripControl::kRedo);
       expectHad(had, e, "redo of the bake");
     }},
    {"a new instance morphing, drive mapped to a controller: the note switch turned, Undo",
     [&](MorphEditor& e, PatchesHad& had) {
       double blend = 0.0;
       ASSERT_NO_FATAL_FAILURE(mapDrive(e, blend));
       step(e, had, [&] { e.clickNoteSwitch(); });
       e.pressStrip(PresetStripControl::kUndo);
       expectHad(had, e, "undo");
       EXPECT_EQ(e.plug->GetParam(par_main_drive)->Value(), blend) << "the field's drive";
       e.pressStrip(PresetStripControl::kRedo);
       expectHad(had, e, "redo");
     }},
    {"a new instance morphing, drive mapped to a controller: the blend cursor dragged twice, Undo, Redo",
     [&](MorphEditor& e, PatchesHad& had) {
       double heard = 0.0;
       ASSERT_NO_FATAL_FAILURE(mapDrive(e, heard));
       step(e, had, [&] { e.dragBlendCursor(); });
       step(e, had, [&] { e.dragBlendCursor(); });
       e.pressStrip(PresetStripControl::kUndo);
       expectHad(had, e, "undo");
       EXPECT_EQ(e.plug->GetParam(par_main_drive)->Value(), heard) << "the drive heard throughout";
       e.pressStrip(PresetStripControl::kRedo);
       expectHad(had, e, "redo");
       EXPECT_EQ(e.plug->GetParam(par_main_drive)->Value(), heard) << "the drive heard throughout";
     }},
    {"a new instance morphing, drive mapped to a controller: the blend cursor dragged twice, the mapping "
     "forgotten, Undo, Redo",
     [&](MorphEditor& e, PatchesHad& had) {
       double heard = 0.0;
       ASSERT_NO_FATAL_FAILURE(mapDrive(e, heard));
       step(e, had, [&] { e.dragBlendCursor(); });
       step(e, had, [&] { e.dragBlendCursor(); });
       ASSERT_EQ(e.plug->GetParam(par_main_drive)->Value(), heard) << "the drive heard throughout";
       // The next idle tick finds drive free, the one after drives it.
       e.plug->ccMediator().mapper().clearMappingForParam(par_main_drive);
       e.settle();
       e.settle();
       ASSERT_FALSE(e.plug->heldByController(par_main_drive));
       ASSERT_NE(e.plug->GetParam(par_main_drive)->Value(), heard) << "the field drives drive";
       had.add(e.values());
       for (const char* when : {"undo", "undo twice"})
       {
         e.pressStrip(PresetStripControl::kUndo);
         expectHad(had, e, when);
         EXPECT_EQ(e.plug->GetParam(par_main_drive)->Value(), heard) << when << ": the drive the step played";
       }
       e.pressStrip(PresetStripControl::kRedo);
       expectHad(had, e, "redo");
       EXPECT_EQ(e.plug->GetParam(par_main_drive)->Value(), heard) << "redo: the drive the step played";
       e.pressStrip(PresetStripControl::kRedo);
       expectHad(had, e, "redo twice");
     }},
    {"a new instance morphing: the host turns the note switch on, MORPH off, the note switch turned, Undo, Redo",
     [&](MorphEditor& e, PatchesHad& had) {
       const double cutoff = e.plug->GetParam(par_main_cutoff_hz)->Value();
       had.setElsewhere(par_main_midi_note_on);
       e.hostWritesWithABlock(par_main_midi_note_on, 1.0);
       had.add(e.values());
       EXPECT_EQ(e.plug->GetParam(par_main_cutoff_hz)->Value(), cutoff) << "the glide starts where the filter played";
       step(e, had, [&] { e.switchMorph(); });
       step(e, had, [&] { e.clickNoteSwitch(); });
       e.pressStrip(PresetStripControl::kUndo);
       expectHad(had, e, "undo");
       EXPECT_EQ(e.plug->GetParam(par_main_midi_note_on)->Value(), 1.0);
       e.pressStrip(PresetStripControl::kRedo);
       expectHad(had, e, "redo");
     }},
    {"a new instance morphing: the host turns the note switch on, the blend cursor dragged, MORPH off, the note "
     "switch turned, Undo, Redo",
     [&](MorphEditor& e, PatchesHad& had) {
       had.setElsewhere(par_main_midi_note_on);
       e.hostWritesWithABlock(par_main_midi_note_on, 1.0);
       had.add(e.values());
       const double played = e.plug->GetParam(par_main_cutoff_hz)->Value();
       step(e, had, [&] { e.dragBlendCursor(); });
       step(e, had, [&] { e.switchMorph(); });
       EXPECT_EQ(e.plug->GetParam(par_main_cutoff_hz)->Value(), played) << "the bake keeps the glide's pitch";
       step(e, had, [&] { e.clickNoteSwitch(); });
       e.pressStrip(PresetStripControl::kUndo);
       expectHad(had, e, "undo");
       EXPECT_EQ(e.plug->GetParam(par_main_cutoff_hz)->Value(), played);
       e.pressStrip(PresetStripControl::kRedo);
       expectHad(had, e, "redo");
     }},
    {"MORPH off, the note switch on, note 96 held, pre-filter A's note switch turned, Undo: the note keeps its "
     "pitch",
     [&](MorphEditor& e, PatchesHad& had) {
       step(e, had, [&] { e.switchMorph(); });
       step(e, had, [&] { e.clickNoteSwitch(); });
       had.setElsewhere(par_main_glide_ms);
       e.hostAutomates(par_main_glide_ms, 0.0);
       e.holdNote(96);
       had.add(e.values());
       const double pitch = e.plug->GetParam(par_main_cutoff_hz)->Value();
       ASSERT_NEAR(pitch, 2093.0, 0.01) << "note 96";
       step(e, had, [&] { e.clickCentre(e.G().GetControlWithParamIdx(par_preA_midi_note_on)->GetRECT()); });
       e.pressStrip(PresetStripControl::kUndo);
       ASSERT_NE(e.plug->GetParam(par_main_cutoff_hz)->Value(), pitch) << "the step holds another cutoff";
       e.hostAutomates(par_main_glide_ms, 0.0);
       EXPECT_EQ(e.plug->GetParam(par_main_cutoff_hz)->Value(), pitch) << "the held note's pitch";
       expectHad(had, e, "undo and a block");
     }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MorphEditor e;
    ASSERT_TRUE(e.plugin) << e.error;
    e.idle(20);
    ASSERT_TRUE(e.plug->morphController().morphOn()) << "a new instance morphs";
    ASSERT_TRUE(e.openEditor(1));
    e.settle();
    PatchesHad had;
    ASSERT_NO_FATAL_FAILURE(had.addHistory(e));
    had.add(e.values());
    ASSERT_NO_FATAL_FAILURE(c.steps(e, had));
  }
}

// MORPH switched on elsewhere than the window while the window is open, then off in the window,
// which bakes: Undo lands on the patch from before MORPH went on, whatever the field wrote into the
// parameters before the session began, and Redo on the bake. (CLEAN VOSK: main cutoff 20,000 Hz and
// gain 8, neither the field's.)
TEST(MorphSessionIdentity, UndoPastTheBakeOfASessionSwitchedOnElsewhereLandsOnThePatchFromBeforeIt)
{
  struct Case
  {
    const char* name;
    bool noteOn; // the main cutoff follows notes
    std::function<void(MorphEditor&)> switchOn;
  };
  const auto controller = [](MorphEditor& e) { e.controllerSwitchesMorph(1.0); };
  const auto hostBoth = [](MorphEditor& e) { e.hostWritesWithABlock(par_morph_active, 1.0); };
  const auto hostBlock = [](MorphEditor& e) { e.hostAutomates(par_morph_active, 1.0); };
  const Case cases[] = {
    {"NOTE on, a mapped controller", true, controller},
    {"NOTE on, the host's control and a block", true, hostBoth},
    {"NOTE on, the host in a block", true, hostBlock},
    {"NOTE off, a mapped controller", false, controller},
    {"NOTE off, the host's control and a block", false, hostBoth},
    {"NOTE off, the host in a block", false, hostBlock},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MorphEditor e;
    ASSERT_TRUE(e.plugin) << e.error;
    ASSERT_NO_FATAL_FAILURE(e.startOnFactoryPreset("CLEAN VOSK"));
    ASSERT_TRUE(e.openEditor(1));
    e.settle();
    if (c.noteOn)
      e.clickNoteSwitch();
    ASSERT_NO_FATAL_FAILURE(e.runBlocks());
    const Patch before = e.values();
    ASSERT_EQ(before[par_main_midi_note_on], c.noteOn ? 1.0 : 0.0);

    ASSERT_NO_FATAL_FAILURE(c.switchOn(e));
    ASSERT_NO_FATAL_FAILURE(e.runBlocks());
    ASSERT_TRUE(e.plug->morphController().morphOn());
    ASSERT_NE(e.plug->GetParam(par_main_gain)->Value(), before[par_main_gain]) << "the field drives gain";
    e.switchMorph();
    ASSERT_FALSE(e.plug->morphController().morphOn());
    const Patch baked = e.values();

    e.pressStrip(PresetStripControl::kUndo);
    const Patch undone = withoutCursor(e.values());
    for (size_t i = 0; i < undone.size(); ++i)
      EXPECT_TRUE(sameValue(undone[i], withoutCursor(before)[i]))
        << "undo: " << paramName(static_cast<int>(i)) << " " << undone[i] << ", before the session "
        << withoutCursor(before)[i];
    e.pressStrip(PresetStripControl::kRedo);
    const Patch redone = withoutCursor(e.values());
    for (size_t i = 0; i < redone.size(); ++i)
      EXPECT_TRUE(sameValue(redone[i], withoutCursor(baked)[i]))
        << "redo: " << paramName(static_cast<int>(i)) << " " << redone[i] << ", baked " << withoutCursor(baked)[i];
  }
}

// MORPH on from a controller, the main note switch turned on in the window with no block since, then
// MORPH off with no bake in a block, which plays the glide's pitch: the session closes on that pitch,
// not on the value the parameter held while morphing. The note switch turned off and the turn undone
// land on it.
TEST(MorphSessionIdentity, UndoAfterAnUnbakedMorphOffKeepsThePitchTheCutoffPlayed)
{
  struct Case
  {
    const char* name;
    std::function<void(MorphEditor&)> switchOff;
  };
  const Case cases[] = {
    {"a mapped controller", [](MorphEditor& e) { e.controllerSwitchesMorph(0.0); }},
    {"the host in a block", [](MorphEditor& e) { e.hostAutomates(par_morph_active, 0.0); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MorphEditor e;
    ASSERT_TRUE(e.plugin) << e.error;
    ASSERT_NO_FATAL_FAILURE(e.startOnFactoryPreset("CLEAN VOSK"));
    ASSERT_TRUE(e.openEditor(1));
    e.settle();
    ASSERT_NO_FATAL_FAILURE(e.controllerSwitchesMorph(1.0));
    const double whileMorphing = e.plug->GetParam(par_main_cutoff_hz)->Value();
    e.clickNoteSwitch();
    ASSERT_EQ(e.plug->GetParam(par_main_midi_note_on)->Value(), 1.0);

    ASSERT_NO_FATAL_FAILURE(c.switchOff(e));
    ASSERT_FALSE(e.plug->morphController().morphOn());
    const double played = e.plug->GetParam(par_main_cutoff_hz)->Value();
    ASSERT_NE(played, whileMorphing) << "the glide played another pitch than the parameter held";

    e.clickNoteSwitch();
    e.pressStrip(PresetStripControl::kUndo);
    EXPECT_EQ(e.plug->GetParam(par_main_midi_note_on)->Value(), 1.0);
    EXPECT_NEAR(e.plug->GetParam(par_main_cutoff_hz)->Value(), played, 1e-6 * played)
      << "held while morphing " << whileMorphing;
  }
}

// Random sessions on a factory preset, opened in the editor or found on in an instance reopened from a
// state saved with MORPH on: the editor turns the main note switch or presses Undo, the host writes
// pre-filter A's note switch, drive and the main note switch through the controller or in the process
// data. What the session keeps is the editor's: with the main switch back where it started, last
// changed by the host, or no editor action at all, there is no step and no mark; with it turned by
// the editor last there is one step, whose Undo brings back the switch and the preset and whose Redo
// the edit. Every Undo and Redo lands on a patch the user had.
TEST(MorphSessionIdentity, RandomSessionsKeepOnlyTheEditorsEdits)
{
  constexpr int kSequences = 40;
  for (unsigned run = 0; run < 2 * kSequences; ++run)
  {
    const unsigned seed = run / 2 + 1;
    const bool reopened = run % 2 == 1;
    SCOPED_TRACE("seed " + std::to_string(seed) + (reopened ? ", reopened with MORPH on" : ""));
    std::mt19937 random(seed);
    MorphEditor e;
    ASSERT_TRUE(e.plugin) << e.error;
    if (reopened)
    {
      ASSERT_NO_FATAL_FAILURE(e.reopenSavedWithMorphOn());
      ASSERT_TRUE(e.openEditor(1));
      e.settle();
    }
    else
    {
      ASSERT_TRUE(e.prepare(1));
    }
    const Seen before = e.seen();
    const int depth = e.undoDepth();
    const double noteOn = e.plug->GetParam(par_main_midi_note_on)->Value();
    ASSERT_FALSE(before.identity.modified);

    if (!reopened)
      e.switchMorph();
    ASSERT_TRUE(e.plug->morphController().morphOn());
    PatchesHad had;
    ASSERT_NO_FATAL_FAILURE(had.addHistory(e));
    // The patch the instance started or was reopened on.
    had.addBase(before.values);
    had.add(e.values());
    const int actions = std::uniform_int_distribution<int>(1, 10)(random);
    std::string trace;
    bool editorLast = false; // the editor changed the main switch last
    for (int k = 0; k < actions; ++k)
    {
      const int action = std::uniform_int_distribution<int>(0, 6)(random);
      const double value = std::uniform_int_distribution<int>(0, 1)(random);
      const double mainWas = e.plug->GetParam(par_main_midi_note_on)->Value();
      switch (action)
      {
      case 0:
        trace += " click";
        e.clickNoteSwitch();
        break;
      case 1:
        trace += " undo";
        e.pressStrip(PresetStripControl::kUndo);
        break;
      case 2:
        trace += " host-write";
        ASSERT_NO_FATAL_FAILURE(e.hostWrites(par_preA_midi_note_on, value));
        break;
      case 3:
        trace += " host-automation";
        ASSERT_NO_FATAL_FAILURE(e.hostAutomates(par_preA_midi_note_on, value));
        break;
      case 4:
        trace += " host-write-main";
        ASSERT_NO_FATAL_FAILURE(e.hostWrites(par_main_midi_note_on, value));
        break;
      case 5:
        trace += " host-automation-main";
        ASSERT_NO_FATAL_FAILURE(e.hostAutomates(par_main_midi_note_on, value));
        break;
      default:
        trace += " host-drive";
        ASSERT_NO_FATAL_FAILURE(e.hostWrites(par_main_drive, 0.25 + 0.5 * value));
        break;
      }
      if (e.plug->GetParam(par_main_midi_note_on)->Value() != mainWas)
        editorLast = action <= 1;
      if (action == 1)
        expectHad(had, e, "undo");
      else if (action > 1)
        had.setElsewhere(action <= 3 ? par_preA_midi_note_on : action <= 5 ? par_main_midi_note_on : par_main_drive);
      had.add(e.values());
    }
    SCOPED_TRACE("actions:" + trace);
    e.switchMorph();
    ASSERT_FALSE(e.plug->morphController().session().active);

    const Seen after = e.seen();
    had.add(after.values);
    const bool kept = after.values[par_main_midi_note_on] != noteOn && editorLast;
    PatchIdentity expected = before.identity;
    expected.modified = kept;
    EXPECT_EQ(describe(after.identity), describe(expected));
    EXPECT_EQ(describe(after.reloaded), describe(expected)) << "the saved state's identity";
    EXPECT_EQ(e.undoDepth(), depth + (kept ? 1 : 0));
    if (!kept)
      continue;
    e.pressStrip(PresetStripControl::kUndo);
    const Seen undone = e.seen();
    expectHad(had, e, "undo past the session");
    EXPECT_EQ(undone.values[par_main_midi_note_on], noteOn);
    EXPECT_EQ(describe(undone.identity), describe(before.identity));
    e.pressStrip(PresetStripControl::kRedo);
    expectHad(had, e, "redo of the session");
    const Seen redone = e.seen();
    EXPECT_EQ(redone.values[par_main_midi_note_on], after.values[par_main_midi_note_on]);
    EXPECT_EQ(describe(redone.identity), describe(expected));
  }
}

// Random sessions of a new instance on its starter preset, of one reopened from a state saved with
// MORPH on, or of a factory preset a mapped MIDI controller switches to MORPH with the window open,
// through the editor on the frequencies tab: MORPH switched off and on, the blend cursor and points
// dragged, the note switch turned, the main cutoff dragged, the note switch turned off, the cutoff
// dragged and the switch turned on again with no block between, Undo and Redo, a controller mapped to
// drive or resonance (directly or by loading a map file, which is a step of its own) and the mapping
// forgotten again; the host writes the note switches, the note shifts and drive through the
// controller, in the process data or both, switches MORPH through its control and a block, holds and
// releases keys in its events, and stops its engine (it starts again with the next block); a MIDI
// controller mapped to MORPH switches it, after blocks or in the first block since the last action,
// and the window switches it with no block before. Every Undo and Redo lands on a patch the user had
// (with MORPH off, one had with MORPH off), and a key the main filter's glide holds keeps its note
// through them (the main cutoff's knob shows it). After every MORPH off, the host's, the controller's
// or the window's (at once or baking), every value the host shows is what plays, and a main cutoff that
// follows notes, or any after an off that bakes nothing, keeps the pitch that played.
// VEMLOR_RANDOM_SESSIONS sets how many sequences of each start run (20 by default).
TEST(MorphSessionIdentity, RandomSessionsUndoAndRedoLandOnAPatchTheUserHad)
{
  int sequences = 20;
  if (const char* count = std::getenv("VEMLOR_RANDOM_SESSIONS"))
    sequences = std::max(std::atoi(count), 1);

  // A map file that holds drive and resonance.
  const std::filesystem::path mapFile = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "random-sessions-map.txt";
  {
    OwnInstance maker;
    ASSERT_TRUE(maker.plugin) << maker.error;
    maker.plug->ccMediator().mapper().addMapping(21, par_main_drive);
    maker.plug->ccMediator().mapper().addMapping(22, par_main_resonance);
    ASSERT_EQ(maker.plug->ccFiles()._save(mapFile.string()), plugkit::EFileResult::kOk);
  }

  enum Action
  {
    kMorphSwitch,
    kDragCursor,
    kDragPoint,
    kClickNoteSwitch,
    kUndo,
    kRedo,
    kMapDrive,
    kMapResonance,
    kLoadMapFile,
    kForgetMapping,
    kHostNoteSwitch,
    kHostPreANoteSwitch,
    kHostDrive,
    kHostMorph,
    kKeyDown,
    kKeyUp,
    kHostShift,
    kControllerMorph,
    kEngineStops,
    kNoteOffEditOn,
    kDragCutoff,
    kControllerMorphAtOnce,
    kWindowMorphAtOnce,
    kActions
  };
  // How often each action is drawn: the ones that open, close and step through sessions most.
  constexpr std::array<double, kActions> kWeights = {3, 3, 1, 3, 3, 2, 2, 2, 1, 2, 3, 1,
                                                     1, 2, 2, 1, 2, 2, 1, 2, 2, 2, 2};
  constexpr const char* kNames[kActions] = {"morph",        "drag-cursor",
                                            "drag-point",   "click",
                                            "undo",         "redo",
                                            "map-drive",    "map-resonance",
                                            "map-file",     "forget-mapping",
                                            "host-note",    "host-preA-note",
                                            "host-drive",   "host-morph",
                                            "key-down",     "key-up",
                                            "host-shift",   "controller-morph",
                                            "engine-stops", "note-off-edit-on",
                                            "drag-cutoff",  "controller-morph-at-once",
                                            "morph-at-once"};
  // The note shifts the host writes.
  constexpr std::array<int, 4> kShifts = {par_main_note_oct_shift, par_main_note_semi_shift, par_preA_note_oct_shift,
                                          par_preA_note_semi_shift};
  const HostChange hostChanges[] = {&MorphEditor::hostWrites, &MorphEditor::hostAutomates,
                                    &MorphEditor::hostWritesWithABlock};
  constexpr const char* kHostNames[] = {"(controller)", "(block)", "(both)"};
  // The three starts: a new instance, one reopened from a state saved with MORPH on, and a factory
  // preset the seed picks, switched to MORPH by a mapped controller with the window open.
  constexpr int kStarts = 3;
  constexpr const char* kStartNames[kStarts] = {"a new instance", "reopened with MORPH on",
                                                "a factory preset, MORPH on from a controller"};
  // Per start, the sessions in which a MORPH off moved the main cutoff or left the host showing another
  // value than plays, and those in which an Undo or Redo landed on a patch the user never had.
  std::array<int, kStarts> offMismatches{};
  std::array<int, kStarts> neverHad{};

  for (int run = 0; run < kStarts * sequences; ++run)
  {
    const unsigned seed = static_cast<unsigned>(run / kStarts + 1);
    const int start = run % kStarts;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + kStartNames[start]);
    std::mt19937 random(seed);
    MorphEditor e;
    ASSERT_TRUE(e.plugin) << e.error;
    if (start == 1)
    {
      ASSERT_NO_FATAL_FAILURE(e.reopenSavedWithMorphOn());
    }
    else if (start == 2)
    {
      ASSERT_NO_FATAL_FAILURE(e.startOnFactoryPreset(
        e.presets().identityForListIndex(static_cast<int>(seed) % e.presets().factoryCount()).name));
    }
    else
      e.idle(20);
    ASSERT_EQ(e.plug->morphController().morphOn(), start != 2);
    // The patch the instance started on, which the field drives once the editor is open.
    PatchesHad had;
    ASSERT_NO_FATAL_FAILURE(had.addHistory(e));
    had.addBase(e.values());
    // The preset's own patch, which the parameters may not hold while morphing (the field's blend).
    if (const PatchIdentity identity = e.presets().patchIdentity(); identity.kind == 1 && !identity.modified)
      had.addBase(presetSound(identity.name.c_str()));
    ASSERT_TRUE(e.openEditor(1));
    e.settle();
    had.add(e.values());
    if (start == 2)
    {
      ASSERT_NO_FATAL_FAILURE(e.controllerSwitchesMorph(1.0));
      had.add(e.values());
    }

    // The keys the host holds, and those the main filter's glide holds: pressed while it followed notes
    // on their channel, since it last started following (which starts it with none).
    std::vector<int> keys;
    std::vector<int> glideKeys;
    bool followedAtBlock = false;
    const auto follows = [&] { return e.plug->GetParam(par_main_midi_note_on)->Value() > 0.5; };
    // A block is about to run, the main filter following notes in it or not.
    const auto blockFollowing = [&](bool following) {
      if (!following || !followedAtBlock)
        glideKeys.clear();
      followedAtBlock = following;
    };
    // A note switch off ends the keys the glide holds, whether or not a block saw it: the next switch-on
    // starts the glide anew.
    const auto keysEndWithAnOff = [&] {
      if (!follows())
        glideKeys.clear();
    };
    const auto expectHeldNote = [&](const char* when) {
      if (!glideKeys.empty() && follows())
      {
        EXPECT_TRUE(e.mainCutoffShowsAHeldNote()) << when << ": the held key's note";
      }
    };
    bool sessionNeverHad = false;
    const auto undoOrRedo = [&](int zone) {
      const char* when = zone == PresetStripControl::kUndo ? "undo" : "redo";
      e.pressStrip(zone);
      keysEndWithAnOff();
      expectHad(had, e, when);
      sessionNeverHad = sessionNeverHad || !had.differenceFrom(e.values()).empty();
      if (glideKeys.empty())
        return;
      // A block after it: the glide goes on holding its keys.
      blockFollowing(follows());
      ASSERT_TRUE(e.plugin->process(64).clean());
      e.settle();
      expectHeldNote(when);
    };
    // The engine starts with the first block the host sends; a start finds no key held.
    const auto engineRuns = [&] {
      if (e.plugin->isProcessing())
        return;
      ASSERT_TRUE(e.plugin->startProcessing({})) << e.plugin->lastError();
      glideKeys.clear();
      followedAtBlock = false;
    };
    // Just before a MORPH off: an engine that runs has run since the user's last action, longer than a
    // cutoff ramp's 10 ms, which a stage switched on to follow notes glides over. The main cutoff then
    // heard, and whether it may still be gliding (a key held, or no block since the last action).
    struct BeforeOff
    {
      double heard = 0.0;
      bool gliding = false;
    };
    const auto beforeOff = [&] {
      if (e.plugin->isProcessing())
      {
        blockFollowing(follows());
        for (int block = 0; block < 8; ++block)
          EXPECT_TRUE(e.plugin->process(64).clean());
        e.settle();
        had.add(e.values());
      }
      return BeforeOff{e.plug->GetParam(par_main_cutoff_hz)->Value(), !glideKeys.empty() && follows()};
    };
    // Just after a MORPH off: the host shows what plays; the main cutoff keeps the pitch that played
    // where nothing was baked into it.
    bool sessionMismatch = false;
    const auto afterOff = [&](const BeforeOff& before, bool mayBake) {
      if (e.plug->morphController().morphOn())
        return;
      const int failures = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
      const double cutoff = e.plug->GetParam(par_main_cutoff_hz)->Value();
      if (!before.gliding && (!mayBake || follows()))
      {
        EXPECT_NEAR(cutoff, before.heard, 1e-6 * before.heard) << "MORPH off keeps the main cutoff that played";
      }
      EXPECT_EQ(e.shownOtherwise(), "") << "after MORPH off the host shows what plays";
      sessionMismatch =
        sessionMismatch ||
        ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != failures;
    };
    std::string trace;
    const int actions = std::uniform_int_distribution<int>(4, 16)(random);
    for (int k = 0; k < actions; ++k)
    {
      Action action = static_cast<Action>(std::discrete_distribution<int>(kWeights.begin(), kWeights.end())(random));
      const bool morphing = e.plug->morphController().morphOn();
      if (!morphing && (action == kDragCursor || action == kDragPoint))
        action = kMorphSwitch;
      if (keys.empty() && action == kKeyUp)
        action = kKeyDown;
      const size_t how = std::uniform_int_distribution<size_t>(0, std::size(hostChanges) - 1)(random);
      const double value = std::uniform_int_distribution<int>(0, 1)(random);
      const int pick = std::uniform_int_distribution<int>(0, 47)(random);
      const bool hostChange = action >= kHostNoteSwitch && action <= kHostDrive;
      trace += std::string(" ") + kNames[action] + (hostChange ? kHostNames[how] : "");
      SCOPED_TRACE("actions:" + trace);
      const bool blockNeeded = action == kKeyDown || action == kKeyUp || action == kControllerMorph ||
                               action == kControllerMorphAtOnce || action == kHostMorph ||
                               ((hostChange || action == kHostShift) && hostChanges[how] != &MorphEditor::hostWrites);
      if (blockNeeded)
      {
        ASSERT_NO_FATAL_FAILURE(engineRuns());
      }
      switch (action)
      {
      case kMorphSwitch:
      {
        const BeforeOff before = morphing ? beforeOff() : BeforeOff{};
        e.switchMorph();
        if (morphing)
          afterOff(before, true);
        break;
      }
      case kDragCursor: ASSERT_NO_FATAL_FAILURE(e.dragBlendCursor()); break;
      case kDragPoint: ASSERT_NO_FATAL_FAILURE(e.dragPoint()); break;
      case kClickNoteSwitch:
        e.clickNoteSwitch();
        keysEndWithAnOff();
        break;
      case kUndo: ASSERT_NO_FATAL_FAILURE(undoOrRedo(PresetStripControl::kUndo)); break;
      case kRedo: ASSERT_NO_FATAL_FAILURE(undoOrRedo(PresetStripControl::kRedo)); break;
      case kMapDrive:
      case kMapResonance:
        e.plug->ccMediator().mapper().addMapping(action == kMapDrive ? 21 : 22,
                                                 action == kMapDrive ? par_main_drive : par_main_resonance);
        e.settle();
        break;
      case kLoadMapFile:
        ASSERT_EQ(e.plug->ccFiles()._load(mapFile.string()), plugkit::EFileResult::kOk);
        e.settle();
        break;
      case kForgetMapping:
        // The next idle tick finds the parameter free, the one after drives it.
        e.plug->ccMediator().mapper().clearMappingForParam(value > 0.5 ? par_main_drive : par_main_resonance);
        e.settle();
        e.settle();
        break;
      case kHostNoteSwitch:
      case kHostPreANoteSwitch:
      {
        const int param = action == kHostNoteSwitch ? par_main_midi_note_on : par_preA_midi_note_on;
        had.setElsewhere(param);
        if (hostChanges[how] != &MorphEditor::hostWrites)
          blockFollowing(action == kHostNoteSwitch ? value > 0.5 : follows());
        ASSERT_NO_FATAL_FAILURE((e.*hostChanges[how])(param, value));
        keysEndWithAnOff();
        expectHeldNote("a block");
        break;
      }
      case kHostDrive:
        had.setElsewhere(par_main_drive);
        if (hostChanges[how] != &MorphEditor::hostWrites)
          blockFollowing(follows());
        ASSERT_NO_FATAL_FAILURE((e.*hostChanges[how])(par_main_drive, 0.25 + 0.5 * value));
        expectHeldNote("a block");
        break;
      case kHostMorph:
      case kControllerMorph:
      {
        const BeforeOff before = beforeOff();
        blockFollowing(follows());
        if (action == kHostMorph)
        {
          ASSERT_NO_FATAL_FAILURE(e.hostWritesWithABlock(par_morph_active, morphing ? 0.0 : 1.0));
        }
        else
        {
          ASSERT_NO_FATAL_FAILURE(e.controllerSwitchesMorph(morphing ? 0.0 : 1.0));
        }
        expectHeldNote("a block");
        if (morphing)
          afterOff(before, false);
        break;
      }
      case kHostShift:
      {
        const int param = kShifts[static_cast<size_t>(pick) % kShifts.size()];
        had.setElsewhere(param);
        if (hostChanges[how] != &MorphEditor::hostWrites)
          blockFollowing(follows());
        ASSERT_NO_FATAL_FAILURE((e.*hostChanges[how])(param, pick % 3 * 0.5));
        expectHeldNote("a block");
        break;
      }
      case kNoteOffEditOn:
        // The main note switch turned, its cutoff dragged and the switch turned back, no block between:
        // the switch was off on the way, and a stage switched on again starts with no key held.
        glideKeys.clear();
        e.clickNoteSwitch();
        had.add(e.values());
        ASSERT_NO_FATAL_FAILURE(e.dragKnob(par_main_cutoff_hz));
        had.add(e.values());
        e.clickNoteSwitch();
        break;
      case kDragCutoff: ASSERT_NO_FATAL_FAILURE(e.dragKnob(par_main_cutoff_hz)); break;
      case kControllerMorphAtOnce:
      {
        // No block since the last action but the controller's own.
        const BeforeOff before{e.plug->GetParam(par_main_cutoff_hz)->Value(), true};
        blockFollowing(follows());
        ASSERT_NO_FATAL_FAILURE(e.controllerSwitchesMorph(morphing ? 0.0 : 1.0));
        expectHeldNote("a block");
        if (morphing)
          afterOff(before, false);
        break;
      }
      case kWindowMorphAtOnce:
      {
        const BeforeOff before{e.plug->GetParam(par_main_cutoff_hz)->Value(), true};
        e.switchMorph();
        if (morphing)
          afterOff(before, true);
        break;
      }
      case kEngineStops:
        e.plugin->stopProcessing();
        glideKeys.clear();
        followedAtBlock = false;
        e.settle();
        break;
      case kKeyDown:
      case kKeyUp:
      {
        const int key = action == kKeyDown ? 48 + pick : keys[static_cast<size_t>(pick) % keys.size()];
        const int channel = static_cast<int>(e.plug->GetParam(par_main_midi_note_channel)->Value());
        blockFollowing(follows());
        if (action == kKeyDown)
        {
          ASSERT_NO_FATAL_FAILURE(e.holdNote(static_cast<Steinberg::int16>(key)));
          if (std::ranges::find(keys, key) == keys.end())
            keys.push_back(key);
          if (followedAtBlock && channel <= 1 && std::ranges::find(glideKeys, key) == glideKeys.end())
            glideKeys.push_back(key);
        }
        else
        {
          ASSERT_NO_FATAL_FAILURE(e.releaseNote(static_cast<Steinberg::int16>(key)));
          std::erase(keys, key);
          std::erase(glideKeys, key);
        }
        expectHeldNote("a block");
        break;
      }
      default: break;
      }
      // A switch turned off forgets the keys its glide held, whether or not a block saw it off.
      if (!follows())
        glideKeys.clear();
      had.add(e.values());
    }
    if (sessionMismatch)
      ++offMismatches[static_cast<size_t>(start)];
    // Then the session closed, the main note switch turned and the turn undone and redone; and in a
    // new session a controller mapped to gain, the blend cursor dragged twice, pre-filter A's note
    // switch turned, two Undos and two Redos.
    SCOPED_TRACE("actions:" + trace);
    if (e.plug->morphController().morphOn())
      e.switchMorph();
    had.add(e.values());
    e.clickNoteSwitch();
    keysEndWithAnOff();
    had.add(e.values());
    ASSERT_NO_FATAL_FAILURE(undoOrRedo(PresetStripControl::kUndo));
    ASSERT_NO_FATAL_FAILURE(undoOrRedo(PresetStripControl::kRedo));
    e.switchMorph();
    had.add(e.values());
    e.plug->ccMediator().mapper().addMapping(23, par_main_gain);
    e.settle();
    for (int drag = 0; drag < 2; ++drag)
    {
      ASSERT_NO_FATAL_FAILURE(e.dragBlendCursor());
      had.add(e.values());
    }
    e.clickCentre(e.G().GetControlWithParamIdx(par_preA_midi_note_on)->GetRECT());
    had.add(e.values());
    for (int zone :
         {PresetStripControl::kUndo, PresetStripControl::kUndo, PresetStripControl::kRedo, PresetStripControl::kRedo})
      ASSERT_NO_FATAL_FAILURE(undoOrRedo(zone));
    if (sessionNeverHad)
      ++neverHad[static_cast<size_t>(start)];
  }
  std::string counts;
  for (int start = 0; start < kStarts; ++start)
    counts += std::string("\n  ") + kStartNames[start] + ": " +
              std::to_string(offMismatches[static_cast<size_t>(start)]) + " and " +
              std::to_string(neverHad[static_cast<size_t>(start)]) + " of " + std::to_string(sequences);
  EXPECT_EQ(std::accumulate(offMismatches.begin(), offMismatches.end(), 0) +
              std::accumulate(neverHad.begin(), neverHad.end(), 0),
            0)
    << "sessions in which a MORPH off moved the main cutoff or the host showed another value than plays, and "
       "those in which an Undo or Redo landed on a patch the user never had:"
    << counts;
}

} // namespace
} // namespace vemlor::plugin_it
