// The patch as a whole: a new instance's starter preset and morph field, undo keeping the user's
// controller map and workspace, randomize and mutate, the morph turn-off bake, and the state chunk.
#include "product/params/morph_param_table.h"
#include "product/ui/preset_manager_library.h"
#include "tests/product/plugin_fixture.h"
#include "tests/support/field_edit.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vemlor::plugintest {
namespace {

using namespace zarvo;

TEST(PluginPatch, ANewInstancePlaysAStarterPresetUnderItsSeededMorphField)
{
  PluginInstance p;
  const FactoryPresets& factory = p->factoryPresets();
  const auto& starters = factory.starterIndices();
  const auto it = std::find(starters.begin(), starters.end(), p.presets().currentIndex());
  ASSERT_NE(it, starters.end()) << "current list entry " << p.presets().currentIndex();
  // The rows the morph field sets hold its blend of the seeded points.
  for (const auto& [index, value] : factory.starterParams()[static_cast<size_t>(it - starters.begin())])
  {
    if (morph::rowOf(index) < 0)
    {
      EXPECT_EQ(p.param(index).Value(), p.param(index).Constrain(value)) << "parameter " << index;
    }
  }
  // The default patch before the starter is one undo step away.
  EXPECT_EQ(p.undoSteps(), 1u);

  // Points 1 to 5 hold starters and random sounds, not the defaults every point started from.
  const morph::MorphEngine& engine = p->morphController().engine();
  for (size_t point = 1; point <= 5; ++point)
    EXPECT_NE(engine.editState().points[point].values, engine.editState().points[0].values) << "point " << point;
}

TEST(PluginPatch, UndoKeepsTheUsersControllerMapAndWorkspace)
{
  PluginInstance p;
  p.morphOff();
  const double driveBefore = p.param(par_main_drive).Value();
  p.editorGesture(par_main_drive, driveBefore > 0.5 ? 0.1 : 0.9);
  const double driveEdited = p.param(par_main_drive).Value();
  p.param(par_oversampling).Set(2.0);
  p->OnParamChange(par_oversampling, plugkit::EParamSource::kHost, -1);
  p->ccMediator().mapper().addMapping(30, par_main_resonance);

  p.presets().undo();
  EXPECT_EQ(p.param(par_main_drive).Value(), driveBefore);
  EXPECT_EQ(p.param(par_oversampling).Value(), 2.0);
  EXPECT_EQ(p->ccMediator().mapper().getCCForParam(par_main_resonance), 30);

  p.presets().redo();
  EXPECT_EQ(p.param(par_main_drive).Value(), driveEdited);
  EXPECT_EQ(p.param(par_oversampling).Value(), 2.0);
}

struct RandomizerCase
{
  const char* name;
  bool morphOn;
  std::function<void(Vemlor&)> press;
  std::function<void(PluginInstance& p, const std::vector<double>& paramsBefore,
                     const morph::MorphEngine::RTState& fieldBefore, int entryBefore)>
    check;
};

std::vector<double> valuesOf(PluginInstance& p)
{
  std::vector<double> values;
  for (int i = 0; i < kNumParams; ++i)
    values.push_back(p.param(i).Value());
  return values;
}

TEST(PluginPatch, RandomizeAndMutateAreOneUndoStepEach)
{
  const RandomizerCase cases[] = {
    {"randomize makes a patch of no preset", false, [](Vemlor& v) { v.randomize(); },
     [](PluginInstance& p, const std::vector<double>& before, const morph::MorphEngine::RTState&, int) {
       EXPECT_NE(valuesOf(p), before);
       EXPECT_EQ(p.presets().currentIndex(), -1);
     }},
    {"mutate keeps the preset, marked modified", false, [](Vemlor& v) { v.mutate(); },
     [](PluginInstance& p, const std::vector<double>& before, const morph::MorphEngine::RTState&, int entry) {
       EXPECT_NE(valuesOf(p), before);
       EXPECT_EQ(p.presets().currentIndex(), entry);
       EXPECT_TRUE(p.presets().patchIdentity().modified);
     }},
    {"randomize while morphing refills the active points and keeps the patch", true, [](Vemlor& v) { v.randomize(); },
     [](PluginInstance& p, const std::vector<double>& before, const morph::MorphEngine::RTState& field, int) {
       EXPECT_EQ(valuesOf(p), before);
       const auto& points = p->morphController().engine().editState().points;
       for (size_t i = 0; i < points.size(); ++i)
         EXPECT_EQ(points[i].values == field.points[i].values, !points[i].active) << "point " << i;
     }},
  };
  for (const RandomizerCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    PluginInstance p;
    if (!c.morphOn)
      p.morphOff();
    const std::vector<double> before = valuesOf(p);
    const morph::MorphEngine::RTState field = p->morphController().engine().editState();
    const int entry = p.presets().currentIndex();
    const size_t steps = p.undoSteps();
    c.press(*p);
    EXPECT_EQ(p.undoSteps(), steps + 1);
    c.check(p, before, field, entry);
  }
}

TEST(PluginPatch, TurningMorphOffInTheEditorBakesTheBlendWithTheEditorClosed)
{
  PluginInstance p;
  morph::MorphController& morph = p->morphController();
  p->OnIdle();
  p.editorSet(par_morph_x, 0.3);
  const morph::MorphValues blend = morph.engine().resolvedAt(0.3, p.param(par_morph_y).Value());
  p.editorSet(par_morph_active, 0.0);
  ASSERT_TRUE(morph.turnOffPending());
  ASSERT_TRUE(morph.morphOn());

  p->OnIdle();
  EXPECT_FALSE(morph.morphOn());
  EXPECT_FALSE(morph.turnOffPending());
  for (int param : {par_main_drive, par_main_resonance, par_preFlt_A_res, par_dry_wet})
  {
    const plugkit::IParam& q = p.param(param);
    const double expected = q.ToNormalized(q.FromNormalized(blend[static_cast<size_t>(morph::rowOf(param))]));
    EXPECT_DOUBLE_EQ(q.GetNormalized(), expected) << "parameter " << param;
  }
}

TEST(PluginPatch, ASavedStateComesBackExactlyInAnotherInstance)
{
  plugkit::IByteChunk saved;
  {
    PluginInstance a;
    a.editorGesture(par_main_drive, a.another(par_main_drive));
    a.automate(par_preFlt_B_hz, 1234.5);
    a->ccMediator().mapper().addMapping(12, par_main_resonance);
    const int32_t resonance = par_main_resonance;
    a->OnMessage(midi_cc::kMsgTagModulate, -1, 4, &resonance);
    a->morphController().engine().edit({.point = 7, .active = true});
    vemlor_test::editPoint(a->morphController().engine(), 7, [&](auto& point) { point.x = 0.125; });
    ASSERT_TRUE(a->SerializeState(saved));
  }
  PluginInstance b;
  EXPECT_EQ(b->UnserializeState(saved, 0), saved.Size());
  plugkit::IByteChunk again;
  ASSERT_TRUE(b->SerializeState(again));
  EXPECT_TRUE(again.IsEqual(saved));
  EXPECT_EQ(b->ccMediator().mapper().getCCForParam(par_main_resonance), 12);
  EXPECT_EQ(b->ccModSettings().mode(par_main_resonance), 1u);
  EXPECT_EQ(b->morphController().engine().editState().points[7].x, 0.125);
}

// Zeroed memory handed back as a state: the patch, the morph field and the editor's size stay.
TEST(PluginPatch, AStateOfZeroBytesIsRefusedAndChangesNothing)
{
  PluginInstance p;
  p.morphOff();
  p.editorGesture(par_main_drive, p.another(par_main_drive));
  plugkit::IByteChunk before;
  ASSERT_TRUE(p->SerializeState(before));

  for (const int length : {16, 64, 1024, 1 << 20})
  {
    SCOPED_TRACE(length);
    plugkit::IByteChunk zeros;
    zeros.Resize(length);
    EXPECT_LT(p->UnserializeState(zeros, 0), 0);
    p->OnIdle();
    EXPECT_FALSE(p->morphController().morphOn());
    EXPECT_EQ(p->currentUIHeight(), 200);
    plugkit::IByteChunk after;
    ASSERT_TRUE(p->SerializeState(after));
    EXPECT_TRUE(after.IsEqual(before));
  }
}

// A factory preset, a drag, then a morph session baked on switching off: Undo brings the dragged
// patch back, and with it the mark that it differs from the preset, on the strip and in the state.
TEST(PluginPatch, UndoPastABakedMorphSessionKeepsTheDraggedPatchMarkedModified)
{
  struct Case
  {
    const char* name;
    std::function<void(PluginInstance&)> inSession;
  };
  const Case cases[] = {
    {"the blend moved", [](PluginInstance& p) { p.editorSet(par_morph_x, 0.3); }},
    {"a point clicked",
     [](PluginInstance& p) {
       // As the morph pad selects a point: the point's sound is loaded, not an edit of it.
       morph::MorphController& morph = p->morphController();
       morph.engine().edit({.selection = 1u << 2});
       morph.engine().edit({.focus = 2});
       morph.applyMorphPoint(2);
       p.presets().captureBaseline();
     }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PluginInstance p;
    p.morphOff();
    const int entry = (std::max(p.presets().currentIndex(), 0) + 5) % p.presets().factoryCount();
    p.presets().navigateTo(entry);
    ASSERT_EQ(p.presets().currentIndex(), entry);
    const vemlor::ui::PresetManagerLibrary strip(p.presets());
    ASSERT_FALSE(strip.isEdited());
    p.editorGesture(par_main_drive, p.another(par_main_drive));
    ASSERT_TRUE(strip.isEdited());
    const std::vector<double> dragged = valuesOf(p);

    p.editorSet(par_morph_active, 1.0);
    c.inSession(p);
    p.editorSet(par_morph_active, 0.0);
    p->OnIdle();
    ASSERT_FALSE(p->morphController().session().active);
    ASSERT_FALSE(p->morphController().morphOn());

    p.presets().undo();
    // The marker stays where the session left it; the patch is the dragged one.
    std::vector<double> undone = valuesOf(p);
    for (int marker : {par_morph_x, par_morph_y})
      undone[static_cast<size_t>(marker)] = dragged[static_cast<size_t>(marker)];
    EXPECT_EQ(undone, dragged);
    EXPECT_EQ(p.presets().currentIndex(), entry);
    EXPECT_TRUE(strip.isEdited()) << "the strip's modified mark";
    plugkit::IByteChunk saved;
    ASSERT_TRUE(p->SerializeState(saved));
    PluginInstance restored;
    ASSERT_EQ(restored->UnserializeState(saved, 0), saved.Size());
    EXPECT_EQ(restored.presets().currentIndex(), entry);
    EXPECT_TRUE(restored.presets().patchIdentity().modified) << "the saved state's modified mark";
  }
}

enum class SessionEnd
{
  Bake,    // switched off in the editor where the blend is worth keeping
  Revert,  // a point's sound was applied, then the host switched morph off
  Discard, // the host switched morph off
};

// Edits of the drive, then a morph session: switch on in the editor, randomize three times, move the
// marker, switch off. Returns, for each undo step the history then holds, how many edits back it
// returns to (0: the patch after the last edit; -1: a patch from before the edits), and checks that
// every step changes the state.
std::vector<int> historyAfterMorphSession(int edits, SessionEnd end)
{
  const auto driveAfter = [](int edit) { return 0.2 + 0.005 * edit; };
  PluginInstance p;
  p.morphOff();
  for (int edit = 1; edit <= edits; ++edit)
    p.editorGesture(par_main_drive, driveAfter(edit));

  p.editorSet(par_morph_active, 1.0);
  for (int i = 0; i < 3; ++i)
    p->randomize();
  p.editorSet(par_morph_x, 0.3);
  if (end == SessionEnd::Revert)
    p->morphController().applyMorphPoint(1);
  if (end == SessionEnd::Bake)
    p.editorSet(par_morph_active, 0.0);
  else
    p.automate(par_morph_active, 0.0);
  p->OnIdle();
  EXPECT_FALSE(p->morphController().session().active);

  std::vector<int> stepsBack;
  while (p.undoSteps() > 0)
  {
    plugkit::IByteChunk before;
    p->SerializeState(before);
    p.presets().undo();
    plugkit::IByteChunk after;
    p->SerializeState(after);
    EXPECT_FALSE(after.IsEqual(before)) << "undo step " << stepsBack.size() << " changes nothing";
    int back = -1;
    for (int edit = 1; edit <= edits; ++edit)
    {
      if (std::abs(p.param(par_main_drive).Value() - driveAfter(edit)) < 1e-9)
        back = edits - edit;
    }
    stepsBack.push_back(back);
  }
  return stepsBack;
}

// With a full history every push of the session drops the oldest step; the session still ends as
// one step (bake) or none (revert, discard), as it does with room to spare.
TEST(PluginPatch, AMorphSessionLeavesTheSameHistoryWhenTheHistoryIsFull)
{
  struct Case
  {
    const char* name;
    SessionEnd end;
    int firstStepBack; // where the first undo returns to
  };
  const Case cases[] = {
    {"bake: one step back to the patch from before the session", SessionEnd::Bake, 0},
    {"revert: the patch is back, no step", SessionEnd::Revert, 1},
    {"discard: no step", SessionEnd::Discard, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<int> roomy = historyAfterMorphSession(10, c.end);
    const std::vector<int> full = historyAfterMorphSession(120, c.end);

    // With room, the steps walk back through every edit, then to the patch before them.
    ASSERT_GT(roomy.size(), static_cast<size_t>(10 - c.firstStepBack));
    const size_t editSteps = static_cast<size_t>(10 - c.firstStepBack);
    for (size_t i = 0; i < editSteps; ++i)
      EXPECT_EQ(roomy[i], c.firstStepBack + static_cast<int>(i)) << "10 edits, step " << i;
    EXPECT_EQ(roomy[editSteps], -1);

    // Full: the same steps at the top, and every step below them one edit further back.
    ASSERT_GT(full.size(), editSteps);
    EXPECT_EQ(std::vector<int>(full.begin(), full.begin() + static_cast<long>(editSteps)),
              std::vector<int>(roomy.begin(), roomy.begin() + static_cast<long>(editSteps)));
    for (size_t i = 0; i < full.size(); ++i)
      EXPECT_EQ(full[i], c.firstStepBack + static_cast<int>(i)) << "120 edits, step " << i;
  }
}

} // namespace
} // namespace vemlor::plugintest
