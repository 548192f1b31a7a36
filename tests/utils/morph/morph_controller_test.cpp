// The morph controller: default points, the morph parameters, sessions with their bake or revert,
// points and the parameters they drive, and randomizing points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "fake_morph_host.h"
#include "product/params/morph_param_table.h"
#include "tests/support/field_edit.h"

namespace {

using namespace morph_test;
using plugkit::EParamSource;
using State = MorphEngine::RTState;

// Short names for the two change sources the tests contrast: edits made in the editor and
// automation from the host.
constexpr EParamSource kEditor = EParamSource::kUI;
constexpr EParamSource kHost = EParamSource::kHost;

// A host and its controller, wired as the plug-in wires them.
struct Rig
{
  // Points the host back at this controller, so editor edits and whole-state serialization go
  // through it as they do in the plug-in.
  Rig() { host.controller = &ctrl; }

  // The engine's edit state, which the tests read as the morph field.
  const State& field() { return ctrl.engine().editState(); }
  const MorphPoint& point(size_t i) { return field().points[i]; }
  // Reads a point's stored normalized value at the morph row of a parameter index.
  double value(size_t i, int param) { return point(i).values[static_cast<size_t>(rowOf(param))]; }
  void setValue(size_t i, int param, double normalized)
  {
    // Writes one row of one point through an engine edit that names only the point, the row and
    // the value.
    ctrl.engine().edit({.point = i, .row = static_cast<size_t>(rowOf(param)), .value = normalized});
  }
  // Converts the plain value to normalized form with the controller's own conversion before
  // storing it.
  void setPlain(size_t i, int param, double plain) { setValue(i, param, ctrl.normalizedOf(param, plain)); }
  // Positions a point and then activates it, in two separate edits.
  void place(size_t i, double x, double y)
  {
    ctrl.engine().edit({.point = i, .x = x, .y = y});
    ctrl.engine().edit({.point = i, .active = true});
  }
  // Writes the pad parameters directly and does not call the controller. Tests that need the
  // controller to hear of a move call onMetaParamChanged themselves.
  void moveTo(double x, double y)
  {
    host.param(zarvo::par_morph_x).Set(x);
    host.param(zarvo::par_morph_y).Set(y);
  }
  // The editor switches morph on (the parameter first, then the handler, as the plug-in does).
  void switchMorph(double on, EParamSource source)
  {
    // The parameter is set before the handler runs, so the handler reads a value that already
    // agrees with what it is told.
    host.param(zarvo::par_morph_active).Set(on);
    ctrl.onMetaParamChanged(zarvo::par_morph_active, on, source);
  }
  // The preset "Base" loaded with a history `depth` steps deep and the drive at `drive`; point 3 at
  // (x, y) drives harder.
  void loadBase(int depth, double drive, double x, double y)
  {
    // Sets up the loaded preset "Base" at list index 7 with the given undo depth and drive. Point
    // 3 goes to (x, y) with drive 0.9, so moving onto point 3 changes the sound.
    host.withPresetManager = true;
    host.depth = depth;
    host.current = {1, "Base", 7, false};
    host.param(zarvo::par_main_drive).Set(drive);
    place(3, x, y);
    setPlain(3, zarvo::par_main_drive, 0.9);
  }
  // A parameter changed as the plug-in's handler learns it: by the editor or by the host.
  void change(int param, double plain, EParamSource source)
  {
    // Value first and handler second, the same order as editParamFromEditor.
    host.param(param).Set(plain);
    ctrl.noteParamChanged(param, source);
  }
  // The publication counter of the engine's snapshot. The tests expect it to rise by two per
  // publish, so two reconcile ticks add four.
  uint32_t sequence() const { return ctrl.engine().snapshot().sequence(); }
  bool called(const std::string& call) const
  {
    return std::find(host.calls.begin(), host.calls.end(), call) != host.calls.end();
  }

  // Declared before ctrl, so it is built first and ctrl can take it by reference.
  FakeMorphHost host;
  MorphController ctrl{host, zarvo::kVemlorConfig, zarvo::kRigParamNaming, zarvo::kMorphPassShapes};
};

// Every point takes its position and activity from kDefaultLayout, plus the current drive and the
// note-anchor bit of the preA switch set below. Point 0 and the active points get the layout's y
// minus 4.5/101.
TEST(MorphController, DefaultPointsTakeTheParametersAndTheLayout)
{
  Rig r;
  r.host.param(zarvo::par_main_drive).Set(0.3);
  r.host.param(zarvo::par_preA_cutoff_note_anchored).Set(1.0);
  r.ctrl.initDefaultPoints();
  for (size_t i = 0; i < kNumPoints; ++i)
  {
    const MorphController::LayoutRow& place = MorphController::kDefaultLayout[i];
    const MorphPoint& p = r.point(i);
    EXPECT_EQ(p.x, place.x) << "point " << i;
    EXPECT_NEAR(p.y, place.y - ((i == 0 || place.active) ? 4.5 / 101.0 : 0.0), 1e-15) << "point " << i;
    EXPECT_EQ(p.active, place.active) << "point " << i;
    EXPECT_EQ(p.noteMask, 1u << kRowPreACutoff) << "point " << i;
    // Points copy the parameter values current when initDefaultPoints runs, so the drive set above
    // appears in each point.
    EXPECT_EQ(r.value(i, zarvo::par_main_drive), r.ctrl.currentNormalized(zarvo::par_main_drive)) << "point " << i;
  }
  // The centre point sits where a fresh instance's pad position is.
  EXPECT_NEAR(r.point(0).y, r.host.param(zarvo::par_morph_y).GetDefault(), 1e-15);
}

// Pad position changes are reported as handled and mirrored, but nothing is published. Only an
// editor move while morph is on counts as movedSinceOn; a non-pad parameter returns false.
TEST(MorphController, PositionChangesOnlyMirror)
{
  Rig r;
  const uint32_t sequence = r.sequence();
  EXPECT_TRUE(r.ctrl.onMetaParamChanged(zarvo::par_morph_x, 0.3, kEditor));
  EXPECT_EQ(r.ctrl.morphX(), 0.3);
  EXPECT_FALSE(r.ctrl.movedSinceOn()) << "morph is off";
  r.ctrl.mirrorMorphSwitch(true);
  EXPECT_TRUE(r.ctrl.onMetaParamChanged(zarvo::par_morph_y, 0.7, kHost));
  EXPECT_FALSE(r.ctrl.movedSinceOn()) << "not from the editor";
  EXPECT_TRUE(r.ctrl.onMetaParamChanged(zarvo::par_morph_y, 0.6, kEditor));
  EXPECT_EQ(r.ctrl.morphY(), 0.6);
  EXPECT_TRUE(r.ctrl.movedSinceOn());
  EXPECT_FALSE(r.ctrl.onMetaParamChanged(zarvo::par_main_drive, 0.5, kEditor));
  // An unchanged sequence shows that none of these calls published.
  EXPECT_EQ(r.sequence(), sequence);
}

// Switching on from the editor opens a session. It captures a baseline, sets the session mark to
// the current undo depth of 4, holds redo steps, clears selection and focus, updates the layout
// once and publishes once.
TEST(MorphController, SwitchingOnInTheEditorOpensASession)
{
  Rig r;
  r.host.withPresetManager = true;
  r.host.depth = 4;
  r.host.current = {1, "Base", 7, false};
  r.host.param(zarvo::par_main_drive).Set(0.42);
  r.moveTo(0.3, 0.6);
  // Points 1 and 2 are selected and point 2 is focused, to show that switching on clears both.
  r.ctrl.engine().edit({.selection = 0b110});
  r.ctrl.engine().edit({.focus = 2});
  const uint32_t sequence = r.sequence();

  r.switchMorph(1.0, kEditor);
  EXPECT_TRUE(r.ctrl.morphOn());
  EXPECT_TRUE(r.ctrl.session().active);
  EXPECT_TRUE(r.ctrl.session().preMorphValid);
  EXPECT_EQ(r.ctrl.session().preMorphIdentity.name, "Base");
  EXPECT_EQ(r.ctrl.session().undoDepthAtStart, 4);
  EXPECT_EQ(r.host.calls, (std::vector<std::string>{"captureBaseline", "sessionMark 4", "holdRedo"}));
  EXPECT_EQ(r.ctrl.engine().selection(), 0u);
  EXPECT_EQ(r.field().focus, -1);
  EXPECT_EQ(r.host.layoutUpdates, 1);
  EXPECT_EQ(r.sequence(), sequence + 2);

  // The snapshot holds the patch with morph off; the parameter itself stays on.
  double storedActive = -1.0;
  // The snapshot is a serializePluginState chunk, whose parameters are doubles in index order, so
  // the morph switch is read at byte 8 * par_morph_active.
  r.ctrl.session().preMorphChunk.Get(storedActive, 8 * zarvo::par_morph_active);
  EXPECT_EQ(storedActive, 0.0);
  EXPECT_EQ(r.host.param(zarvo::par_morph_active).Value(), 1.0);

  // The centre point becomes the base sound where the pad is.
  const MorphPoint& teleport = r.point(0);
  // Point 0 becomes the current patch at the pad position (0.3, 0.6) and takes the loaded preset's
  // identity.
  EXPECT_TRUE(teleport.active);
  EXPECT_EQ(teleport.x, 0.3);
  EXPECT_EQ(teleport.y, 0.6);
  EXPECT_EQ(r.value(0, zarvo::par_main_drive), r.ctrl.currentNormalized(zarvo::par_main_drive));
  EXPECT_EQ(r.ctrl.pointIdentity()[0].name, "Base");

  // Switching on again inside the session takes no new snapshot.
  r.switchMorph(1.0, kEditor);
  // Still only the three calls from the first switch-on.
  EXPECT_EQ(r.host.calls.size(), 3u);
}

// Points 1 and 2 sit on either side of the pad, which starts on point 1. A host switch-off takes
// effect at once. An editor switch-off takes effect at once only if nothing happened since
// switching on; otherwise it stays pending until a bake, and morph still reads as on.
TEST(MorphController, SwitchingOff)
{
  struct Case
  {
    const char* name;
    std::function<void(Rig&)> during; // between switching on in the editor and switching off
    EParamSource offSource;
    bool pending;
  };
  const Case cases[] = {
    {"host automation turns off at once, whatever happened",
     [](Rig& r) {
       r.ctrl.onMetaParamChanged(zarvo::par_morph_x, 0.7, kEditor);
       r.ctrl.engine().edit({.focus = 1});
     },
     kHost, false},
    {"editor right after switching on: at once", [](Rig&) {}, kEditor, false},
    {"editor after moving: waits for the bake",
     [](Rig& r) { r.ctrl.onMetaParamChanged(zarvo::par_morph_x, 0.7, kEditor); }, kEditor, true},
    {"editor with a focused point: waits", [](Rig& r) { r.ctrl.engine().edit({.focus = 1}); }, kEditor, true},
    {"editor on blended pass types: waits",
     [](Rig& r) {
       // Only point 2 gets pass type 3, and the pad half way between the points blends it with
       // point 1's type.
       r.setPlain(2, zarvo::par_main_pass_type, 3);
       r.moveTo(0.5, 0.5);
     },
     kEditor, true},
  };
  for (const Case& c : cases)
  {
    Rig r;
    r.place(1, 0.2, 0.5);
    r.place(2, 0.8, 0.5);
    r.moveTo(0.2, 0.5);
    r.switchMorph(1.0, kEditor);
    c.during(r);
    const uint32_t sequence = r.sequence();
    r.switchMorph(0.0, c.offSource);
    EXPECT_EQ(r.ctrl.morphOn(), c.pending) << c.name;
    EXPECT_EQ(r.ctrl.turnOffPending(), c.pending) << c.name;
    // Each case publishes once and updates the layout a second time, the first update coming from
    // switching on.
    EXPECT_EQ(r.sequence(), sequence + 2) << c.name;
    EXPECT_EQ(r.host.layoutUpdates, 2) << c.name;
    // Baking happens only in commitTurningOffIfPending, which these cases never call.
    EXPECT_TRUE(r.host.edits.empty()) << c.name << ": nothing is baked yet";
  }
}

// The session starts at depth 2 on a modified "Base"; steps inside it raise the depth to 5 and
// clear the identity. Closing with nothing baked trims back to depth 2, captures the baseline
// again, reselects "Base modified", resets the mark to 0 and releases redo.
TEST(MorphController, TurningOffWithoutMovingNeitherBakesNorRecordsAStep)
{
  Rig r;
  r.host.withPresetManager = true;
  r.host.depth = 2;
  r.host.current = {1, "Base", 7, true};
  r.switchMorph(1.0, kEditor);
  r.host.depth = 5;
  r.host.current = {};
  r.switchMorph(0.0, kEditor);
  r.host.calls.clear();
  r.ctrl.reconcileSession();
  // The loaded entry from before the session is back, whatever steps inside it made of it.
  EXPECT_EQ(r.host.calls, (std::vector<std::string>{"trimUndoTo 2", "captureBaseline", "selectIdentity Base modified",
                                                    "sessionMark 0", "releaseRedo"}));
  EXPECT_TRUE(r.host.edits.empty());
  EXPECT_FALSE(r.ctrl.session().active);
}

// What a session leaves in the history is measured on its own changes, the editor's and the bake's:
// one whose own changes end where they started records no step and keeps the mark from before it,
// whatever the host changed meanwhile; one that keeps an edit is one step back to where it started,
// and an edit the bake leaves marks the baked preset modified.
TEST(MorphController, ASessionRecordsAStepAndAMarkOnlyForItsOwnChanges)
{
  struct Case
  {
    const char* name;
    std::function<void(Rig&)> during;
    std::vector<std::string> calls; // at the close
  };
  // loadBase left the depth at 2, so a session that keeps nothing trims back there. One that keeps
  // something commits the pre-morph state at depth 2 as a single step.
  const std::vector<std::string> nothingKept{"trimUndoTo 2", "captureBaseline", "selectIdentity Base", "sessionMark 0",
                                             "releaseRedo"};
  const std::vector<std::string> editKept{"commitFromState state 2", "selectIdentity Base modified", "sessionMark 0",
                                          "releaseRedo"};
  // The pad is already at x 0.5 from the setup, so this counts as an editor move that lands on the
  // teleported point 0, the patch's own sound.
  const auto cursorWhereItWas = [](Rig& r) { r.ctrl.onMetaParamChanged(zarvo::par_morph_x, 0.5, kEditor); };
  // loadBase placed point 3 at (0.2, 0.2) with drive 0.9. Giving it the "Hard" identity and moving
  // the pad there makes the bake take both that preset's sound and its name.
  const auto moveOntoPoint3 = [](Rig& r) {
    r.ctrl.setPointIdentity(3, {1, "Hard", 3, false});
    r.moveTo(0.2, 0.2);
    r.ctrl.onMetaParamChanged(zarvo::par_morph_x, 0.2, kEditor);
  };
  const Case cases[] = {
    {"the cursor set where it was: baked onto the patch's own sound", cursorWhereItWas, nothingKept},
    {"an edit made and taken back",
     [](Rig& r) {
       r.change(zarvo::par_main_drive, 0.9, kEditor);
       r.change(zarvo::par_main_drive, 0.42, kEditor);
     },
     nothingKept},
    {"an edit kept", [](Rig& r) { r.change(zarvo::par_main_midi_note_on, 1.0, kEditor); }, editKept},
    {"the host automates a switch", [](Rig& r) { r.change(zarvo::par_main_midi_note_on, 1.0, kHost); }, nothingKept},
    {"the host writes a value the controller does not hear of",
     [](Rig& r) { r.host.param(zarvo::par_main_drive).Set(0.9); }, nothingKept},
    {"the host automates, the cursor set where it was: baked onto the patch's own sound",
     [&](Rig& r) {
       r.change(zarvo::par_main_midi_note_on, 1.0, kHost);
       cursorWhereItWas(r);
     },
     nothingKept},
    {"the editor turns a switch, the host turns it back",
     [](Rig& r) {
       r.change(zarvo::par_main_midi_note_on, 1.0, kEditor);
       r.change(zarvo::par_main_midi_note_on, 0.0, kHost);
     },
     nothingKept},
    {"the host automates a switch, the editor turns a knob",
     [](Rig& r) {
       r.change(zarvo::par_main_midi_note_on, 1.0, kHost);
       r.change(zarvo::par_main_drive, 0.9, kEditor);
     },
     editKept},
    {"the host turns a switch on, the editor off, the host on again through the controller",
     [](Rig& r) {
       r.change(zarvo::par_main_midi_note_on, 1.0, kHost);
       r.change(zarvo::par_main_midi_note_on, 0.0, kEditor);
       r.change(zarvo::par_main_midi_note_on, 1.0, kHost);
     },
     nothingKept},
    {"the host turns a switch on, the editor off, the host on again where the controller does not hear of it",
     [](Rig& r) {
       r.change(zarvo::par_main_midi_note_on, 1.0, kHost);
       r.change(zarvo::par_main_midi_note_on, 0.0, kEditor);
       r.host.param(zarvo::par_main_midi_note_on).Set(1.0);
     },
     nothingKept},
    {"the editor turns a switch on, Undo takes it back, the host turns it on where the controller does not hear of it",
     [](Rig& r) {
       r.change(zarvo::par_main_midi_note_on, 1.0, kEditor);
       // This case drives the Undo as a preset-recall change followed by noteHistoryRestored.
       r.change(zarvo::par_main_midi_note_on, 0.0, EParamSource::kPresetRecall);
       r.ctrl.noteHistoryRestored();
       r.host.param(zarvo::par_main_midi_note_on).Set(1.0);
     },
     nothingKept},
    {"the editor turns a switch on, the host off, Undo, the host on where the controller does not hear of it",
     [](Rig& r) {
       r.change(zarvo::par_main_midi_note_on, 1.0, kEditor);
       // Set without telling the controller, so only the value changes.
       r.host.param(zarvo::par_main_midi_note_on).Set(0.0);
       r.ctrl.noteHistoryRestored();
       r.host.param(zarvo::par_main_midi_note_on).Set(1.0);
     },
     nothingKept},
    {"the cursor moved onto another preset's sound: baked as that preset",
     moveOntoPoint3,
     {"commitFromState state 2", "selectIdentity Hard", "sessionMark 0", "releaseRedo"}},
    {"a switch turned, the cursor moved onto another preset's sound: baked as that preset, modified",
     [&](Rig& r) {
       r.change(zarvo::par_main_midi_note_on, 1.0, kEditor);
       moveOntoPoint3(r);
     },
     {"commitFromState state 2", "selectIdentity Hard modified", "sessionMark 0", "releaseRedo"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Rig r;
    // Each case begins on "Base" at depth 2 with drive 0.42, point 3 at (0.2, 0.2) and the pad at
    // the centre.
    r.loadBase(2, 0.42, 0.2, 0.2);
    r.moveTo(0.5, 0.5);
    r.switchMorph(1.0, kEditor);
    // Raised to show steps made inside the session, which the close must ignore.
    r.host.depth = 4;
    c.during(r);
    r.switchMorph(0.0, kEditor);
    r.host.calls.clear();
    // Bakes first if the editor switch-off left a bake pending, then reconcileSession closes the
    // session. The call list was cleared just before, so only the close is compared.
    r.ctrl.commitTurningOffIfPending();
    r.ctrl.reconcileSession();
    EXPECT_EQ(r.host.calls, c.calls);
    EXPECT_FALSE(r.ctrl.session().active);
  }
}

// Morphing found on (a new instance on its starter preset, a restore) and switched off: the host's
// values are not the session's, an edit made in the editor meanwhile and a bake are one step back to
// the patch from when the session began.
TEST(MorphController, ASessionFoundOnKeepsOnlyTheEditorsEdits)
{
  struct Case
  {
    const char* name;
    std::function<void(Rig&)> during;
    std::vector<std::string> calls; // at the close
    EParamSource off = kHost;       // who switches morph off; the editor bakes
  };
  // The host put the cursor on point 3, which holds another preset's sound.
  const auto cursorOnPoint3 = [](Rig& r) {
    r.ctrl.setPointIdentity(3, {1, "Hard", 3, false});
    r.moveTo(0.2, 0.2);
    r.ctrl.onMetaParamChanged(zarvo::par_morph_x, 0.2, kHost);
  };
  const Case cases[] = {
    {"the host sets values",
     [](Rig& r) {
       r.change(zarvo::par_main_drive, 0.9, kHost);
       r.change(zarvo::par_main_midi_note_on, 1.0, kHost);
     },
     {"trimUndoTo 3", "captureBaseline", "selectIdentity Base", "sessionMark 0", "releaseRedo"}},
    {"the editor turns a switch",
     [](Rig& r) { r.change(zarvo::par_main_midi_note_on, 1.0, kEditor); },
     {"commitFromState state 3", "selectIdentity Base modified", "sessionMark 0", "releaseRedo"}},
    {"the editor bakes another preset's sound",
     cursorOnPoint3,
     {"commitFromState state 3", "selectIdentity Hard", "sessionMark 0", "releaseRedo"},
     kEditor},
    {"the editor turns a switch and bakes another preset's sound",
     [&](Rig& r) {
       cursorOnPoint3(r);
       r.change(zarvo::par_main_midi_note_on, 1.0, kEditor);
     },
     {"commitFromState state 3", "selectIdentity Hard modified", "sessionMark 0", "releaseRedo"},
     kEditor},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Rig r;
    r.loadBase(3, 0.42, 0.2, 0.2);
    // Morph switched on outside the editor: the parameter is set, noteSwitchedOnElsewhere and the
    // mirror follow, and then a reconcile tick must open the session.
    r.host.param(zarvo::par_morph_active).Set(1.0);
    r.ctrl.noteSwitchedOnElsewhere();
    r.ctrl.mirrorMorphSwitch(true);
    r.ctrl.reconcileSession();
    ASSERT_TRUE(r.ctrl.session().active);
    c.during(r);
    r.switchMorph(0.0, c.off);
    // Only an editor switch-off leaves a bake pending; a host switch-off closes without one.
    ASSERT_EQ(r.ctrl.turnOffPending(), c.off == kEditor);
    r.host.calls.clear();
    r.ctrl.commitTurningOffIfPending();
    r.ctrl.reconcileSession();
    EXPECT_EQ(r.host.calls, c.calls);
    EXPECT_FALSE(r.ctrl.session().active);
  }
}

// Points 1 and 2 share pass type 3 and tilt 0.5 but hold depths 0.2 and 0.6. With the pad half way
// between them, the bake writes the type, the tilt and a depth of 0.4, the plain average.
TEST(MorphController, BakingASinglePassTypeWritesItsTypeDepthAndTilt)
{
  Rig r;
  r.host.withPresetManager = true;
  r.host.depth = 3;
  r.host.param(zarvo::par_main_ub_on).Set(1.0);
  r.place(1, 0.2, 0.5);
  r.place(2, 0.8, 0.5);
  for (size_t i : {size_t{1}, size_t{2}})
  {
    r.setPlain(i, zarvo::par_main_pass_type, 3);
    r.setPlain(i, zarvo::par_main_pt_tilt, 0.5);
  }
  r.setPlain(1, zarvo::par_main_pt_depth, 0.2);
  r.setPlain(2, zarvo::par_main_pt_depth, 0.6);
  r.ctrl.setPointIdentity(1, {1, "Left", 1, false});
  r.moveTo(0.2, 0.5);
  r.switchMorph(1.0, kEditor);
  // Deactivated so that the blend is between points 1 and 2 only.
  r.ctrl.engine().edit({.point = 0, .active = false}); // the captured base sound takes no part
  r.moveTo(0.5, 0.5);
  r.ctrl.onMetaParamChanged(zarvo::par_morph_x, 0.5, kEditor);
  r.switchMorph(0.0, kEditor);
  ASSERT_TRUE(r.ctrl.turnOffPending());
  r.host.calls.clear();

  r.ctrl.commitTurningOffIfPending();
  // The bake writes par_main_ub_on off, although it was on before the session.
  EXPECT_EQ(r.host.param(zarvo::par_main_ub_on).Value(), 0.0);
  EXPECT_EQ(r.host.param(zarvo::par_main_pass_type).Value(), 3.0);
  EXPECT_NEAR(r.host.param(zarvo::par_main_pt_depth).Value(), 0.4, 1e-9);
  EXPECT_NEAR(r.host.param(zarvo::par_main_pt_tilt).Value(), 0.5, 1e-9);
  // At least one edit per morph row plus four more, all made through editParamFromEditor.
  EXPECT_GE(r.host.edits.size(), kNumMorphParams + 4);
  EXPECT_FALSE(r.ctrl.morphOn());
  EXPECT_FALSE(r.ctrl.session().active);
  // Half way between two points no preset is shown.
  EXPECT_EQ(r.host.calls,
            (std::vector<std::string>{"commitFromState state 3", "selectIdentity ", "sessionMark 0", "releaseRedo"}));

  const size_t edits = r.host.edits.size();
  // A second call with nothing pending changes nothing.
  r.ctrl.commitTurningOffIfPending();
  EXPECT_EQ(r.host.edits.size(), edits) << "nothing is pending any more";
}

// A host switch-off leaves no bake, so reconcileSession reverts the parameters to the pre-morph
// snapshot. The points edited during the session and the editor state keep their new values.
TEST(MorphController, RevertingKeepsThePointsEditedDuringTheSession)
{
  Rig r;
  r.loadBase(1, 0.2, 0.3, 0.3);
  r.switchMorph(1.0, kEditor);

  // Applying point 3 sets drive 0.9, which the revert must undo.
  r.ctrl.applyMorphPoint(3);
  EXPECT_EQ(r.host.param(zarvo::par_main_drive).Value(), 0.9);
  r.setValue(5, zarvo::par_main_drive, 0.77);
  r.host.editorValue = 5;
  r.switchMorph(0.0, kHost);
  r.host.calls.clear();

  r.ctrl.reconcileSession();
  EXPECT_EQ(r.host.param(zarvo::par_main_drive).Value(), 0.2) << "the base patch is back";
  EXPECT_EQ(r.host.param(zarvo::par_morph_active).Value(), 0.0);
  EXPECT_EQ(r.value(5, zarvo::par_main_drive), 0.77) << "the field keeps its session edits";
  EXPECT_EQ(r.value(3, zarvo::par_main_drive), r.ctrl.normalizedOf(zarvo::par_main_drive, 0.9));
  EXPECT_EQ(r.host.editorValue, 5);
  // The before-state passed is empty, at the starting depth of 1.
  EXPECT_EQ(r.host.calls, (std::vector<std::string>{"commitFromState empty 1", "selectIdentity Base", "sessionMark 0",
                                                    "releaseRedo"}));
  EXPECT_FALSE(r.ctrl.session().active);
  EXPECT_EQ(r.ctrl.engine().selection(), 0u);
}

// Morph found on without an editor switch-on has no pre-morph snapshot, so the session opens
// without capturing a baseline. Later ticks make no more calls but publish the field again each
// time.
TEST(MorphController, ReconcileOpensASessionForMorphSwitchedOnElsewhere)
{
  Rig r;
  r.host.withPresetManager = true;
  r.host.depth = 3;
  r.ctrl.mirrorMorphSwitch(true);
  const uint32_t sequence = r.sequence();
  r.ctrl.reconcileSession();
  EXPECT_TRUE(r.ctrl.session().active);
  EXPECT_FALSE(r.ctrl.session().preMorphValid);
  EXPECT_EQ(r.host.calls, (std::vector<std::string>{"sessionMark 3", "holdRedo"}));
  r.ctrl.reconcileSession();
  EXPECT_EQ(r.sequence(), sequence + 4) << "republished on every tick";
  EXPECT_EQ(r.host.calls.size(), 2u);
}

// Applying a point sends each morph row as an editor edit while applyingPoint() is true, and skips
// rows held by a controller. It also sets the note-anchor switches from the point's mask and
// selects and focuses the point.
TEST(MorphController, ApplyingAPointSendsItsSoundAsEditorEdits)
{
  Rig r;
  r.host.held.insert(zarvo::par_main_drive);
  r.setPlain(4, zarvo::par_main_resonance, 0.8);
  r.ctrl.engine().edit({.point = 4, .noteMask = 1u << kRowPreBCutoff});
  bool guarded = true;
  r.host.onEditorEdit = [&](int) { guarded = guarded && r.ctrl.applyingPoint(); };

  // Index 17 names no point, so nothing is applied.
  r.ctrl.applyMorphPoint(17);
  EXPECT_TRUE(r.host.edits.empty());
  EXPECT_FALSE(r.ctrl.session().pointApplied);

  r.ctrl.applyMorphPoint(4);
  EXPECT_TRUE(guarded);
  EXPECT_FALSE(r.ctrl.applyingPoint());
  EXPECT_TRUE(r.ctrl.session().pointApplied);
  // One edit per morph row except the held drive, plus three more.
  EXPECT_EQ(r.host.edits.size(), kNumMorphParams - 1 + 3);
  EXPECT_TRUE(
    std::none_of(r.host.edits.begin(), r.host.edits.end(), [](auto& e) { return e.first == zarvo::par_main_drive; }));
  EXPECT_NEAR(r.host.param(zarvo::par_main_resonance).Value(), 0.8, 1e-9);
  // Point 4's mask holds only the preB bit, so preB's anchor switch turns on and the main one
  // turns off.
  EXPECT_EQ(r.host.param(zarvo::par_preB_cutoff_note_anchored).Value(), 1.0);
  EXPECT_EQ(r.host.param(zarvo::par_main_cutoff_note_anchored).Value(), 0.0);
  EXPECT_EQ(r.ctrl.engine().selection(), 1u << 4);
  EXPECT_EQ(r.field().focus, 4);

  r.ctrl.engine().edit({.moving = true});
  r.ctrl.applyMorphPoint(6);
  // While points are being moved, the applied point is not focused.
  EXPECT_EQ(r.field().focus, -1) << "no focus while points are being moved";
}

// An editor edit of a morph parameter is copied into every selected point only when morph is on,
// the source is the editor, no points are being moved and the parameter has a morph row. Points
// written this way are marked modified.
TEST(MorphController, EditorEditsGoIntoSelectedPoints)
{
  struct Case
  {
    const char* name;
    int param;
    EParamSource source;
    uint32_t selection;
    bool moving;
    bool written;
  };
  const Case cases[] = {
    {"a morph row into both selected points", zarvo::par_main_drive, kEditor, 0b1010, false, true},
    {"nothing selected: only the parameter", zarvo::par_main_drive, kEditor, 0, false, false},
    {"not from the editor", zarvo::par_main_drive, kHost, 0b1010, false, false},
    {"while points are being moved", zarvo::par_main_drive, kEditor, 0b1010, true, false},
    {"a parameter that is never morphed", zarvo::par_oversampling, kEditor, 0b1010, false, false},
    {"a note-anchor switch sets the mask bit", zarvo::par_preA_cutoff_note_anchored, kEditor, 0b1010, false, true},
  };
  for (const Case& c : cases)
  {
    Rig r;
    r.ctrl.mirrorMorphSwitch(true);
    r.ctrl.engine().edit({.selection = c.selection});
    r.ctrl.engine().edit({.moving = c.moving});
    // Drive gets 0.66 so the copy can be checked by value; the note-anchor switch gets 1.0 so that
    // its bit is set.
    r.host.param(c.param).Set(c.param == zarvo::par_main_drive ? 0.66 : 1.0);
    const State before = r.field();
    r.ctrl.mirrorParamEditIntoPoint(c.param, c.source);
    if (!c.written)
    {
      EXPECT_EQ(r.field(), before) << c.name;
      continue;
    }
    for (size_t i : {size_t{1}, size_t{3}})
    {
      if (c.param == zarvo::par_main_drive)
        EXPECT_NEAR(r.value(i, c.param), 0.66, 1e-12) << c.name;
      else
        EXPECT_EQ(r.point(i).noteMask, 1u << kRowPreACutoff) << c.name;
      EXPECT_TRUE(r.ctrl.pointIdentity()[i].modified) << c.name;
    }
    // Selection 0b1010 holds points 1 and 3, so point 2 stays as it was.
    EXPECT_EQ(r.point(2), before.points[2]) << c.name;
  }
}

// writePoints stores a sound, a note mask and an identity into each point in the mask, as one undo
// step. Bits outside kPointBits are ignored, and when exactly one point is written its sound is
// also applied.
TEST(MorphController, WritingPointsIsOneStep)
{
  struct Case
  {
    const char* name;
    uint32_t mask;
    size_t edits;
  };
  const Case cases[] = {
    {"no point bit: nothing", 0, 0},
    {"only bits beyond the points: nothing", 1u << 20, 0},
    {"two points: written, not applied", 0b110, 0},
    {"one point: written and applied", 1u << 9, kNumMorphParams + 3},
  };
  MorphValues sound{};
  sound.fill(0.25);
  const PatchIdentity identity{2, "/x.fxp", -1, false};
  for (const Case& c : cases)
  {
    Rig r;
    r.host.withPresetManager = true;
    const uint32_t sequence = r.sequence();
    // The all-ones note mask is cut down to kNoteMaskBits in each written point.
    r.ctrl.writePoints(c.mask, sound, 0xFFFFFFFFu, identity);
    EXPECT_EQ(r.host.edits.size(), c.edits) << c.name;
    if ((c.mask & kPointBits) == 0)
    {
      EXPECT_TRUE(r.host.calls.empty()) << c.name;
      EXPECT_EQ(r.sequence(), sequence) << c.name;
      continue;
    }
    // One undo step: pushUndo, the list index cleared to -1 and a new baseline.
    EXPECT_EQ(r.host.calls, (std::vector<std::string>{"pushUndo", "listIndex -1", "captureBaseline"})) << c.name;
    EXPECT_EQ(r.sequence(), sequence + 2) << c.name;
    for (size_t i = 0; i < kNumPoints; ++i)
    {
      const bool chosen = c.mask & (1u << i);
      EXPECT_EQ(r.point(i).values == sound, chosen) << c.name << " point " << i;
      EXPECT_EQ(r.point(i).noteMask, chosen ? kNoteMaskBits : 0u) << c.name << " point " << i;
      EXPECT_EQ(r.ctrl.pointIdentity()[i] == identity, chosen) << c.name << " point " << i;
    }
  }
}

// Mode parameters that come with a preset set the morph switch and the pad position without editor
// edits. The open editor is refreshed once with pushParams, the layout updates once, and the field
// is published once.
TEST(MorphController, ModeParamsFromAPresetReachTheMirrorsSilently)
{
  Rig r;
  r.host.editorIsOpen = true;
  const uint32_t sequence = r.sequence();
  r.ctrl.applyMorphModeParams(1.0, 0.25, 0.75);
  EXPECT_TRUE(r.ctrl.morphOn());
  EXPECT_EQ(r.ctrl.morphX(), 0.25);
  EXPECT_EQ(r.host.param(zarvo::par_morph_y).Value(), 0.75);
  EXPECT_TRUE(r.host.edits.empty());
  EXPECT_EQ(r.host.calls, (std::vector<std::string>{"pushParams"}));
  EXPECT_EQ(r.host.layoutUpdates, 1);
  EXPECT_EQ(r.sequence(), sequence + 2);
}

// A cutoff counts as anchored only when two things hold: its row's note-mask bit is set in the
// point the pad rests on, and its frequency lies near an equal-tempered note. 20 cents off still
// counts; 30 cents off does not.
TEST(MorphController, CutoffsAnchoredToNotes)
{
  struct Case
  {
    const char* name;
    int param;
    double hz;
    bool bit;
    bool anchored;
  };
  const double a4 = 440.0;
  // 20 cents above A4 is 440 × 2^(20/1200), about 445.1 Hz, and 30 cents is about 447.7 Hz. A4 ×
  // 2^(5/12) is the note five semitones up.
  const Case cases[] = {
    {"on a note with the bit", zarvo::par_main_cutoff_hz, a4, true, true},
    {"on another note with the bit", zarvo::par_preFlt_B_hz, a4 * std::pow(2.0, 5.0 / 12.0), true, true},
    {"20 cents off a note", zarvo::par_main_cutoff_hz, a4 * std::pow(2.0, 20.0 / 1200.0), true, true},
    {"30 cents off a note", zarvo::par_main_cutoff_hz, a4 * std::pow(2.0, 30.0 / 1200.0), true, false},
    {"on a note without the bit", zarvo::par_preFlt_A_hz, a4, false, false},
    {"a parameter without a row", zarvo::par_oversampling, a4, true, false},
  };
  for (const Case& c : cases)
  {
    Rig r;
    r.place(2, 0.4, 0.4);
    r.moveTo(0.4, 0.4);
    const int row = rowOf(c.param);
    // A parameter without a row has no point value to set.
    if (row >= 0)
    {
      r.setPlain(2, c.param, c.hz);
      r.ctrl.engine().edit({.point = 2, .noteMask = c.bit ? 1u << row : 0u});
    }
    EXPECT_EQ(r.ctrl.morphFreqNoteAnchored(c.param), c.anchored) << c.name;
  }
}

// With morph on and the editor open, each morphed control is driven from the blend. A free
// parameter gets the value and a disabled control. A held one is left alone. A cutoff that follows
// notes is disabled without a value.
TEST(MorphController, DrivenControls)
{
  Rig r;
  r.place(1, 0.2, 0.5);
  r.setPlain(1, zarvo::par_main_drive, 0.35);
  r.setPlain(1, zarvo::par_main_resonance, 0.9);
  r.setPlain(1, zarvo::par_main_cutoff_hz, 300.0);
  r.moveTo(0.2, 0.5);
  r.host.held.insert(zarvo::par_main_resonance);
  r.host.followingNotes.insert(zarvo::par_main_cutoff_hz);
  r.ctrl.mirrorMorphSwitch(true);

  // Nothing is driven while the editor is closed.
  r.ctrl.syncControls();
  EXPECT_TRUE(r.host.driven.empty()) << "the editor is closed";

  r.host.editorIsOpen = true;
  r.ctrl.syncControls();
  // The pad sits on point 1, and the drive takes that point's 0.35.
  EXPECT_NEAR(r.host.param(zarvo::par_main_drive).Value(), 0.35, 1e-9);
  EXPECT_EQ(r.host.driven[zarvo::par_main_drive],
            (std::pair<std::optional<double>, bool>{r.value(1, zarvo::par_main_drive), true}));
  // Held by a controller: the parameter keeps its value, and the control is neither given a value
  // nor disabled.
  EXPECT_NE(r.host.param(zarvo::par_main_resonance).Value(), 0.9);
  EXPECT_EQ(r.host.driven[zarvo::par_main_resonance], (std::pair<std::optional<double>, bool>{std::nullopt, false}));
  // Following notes: the value is not written, but the control is still disabled.
  EXPECT_NE(r.host.param(zarvo::par_main_cutoff_hz).Value(), 300.0);
  EXPECT_EQ(r.host.driven[zarvo::par_main_cutoff_hz].first, std::nullopt);
  EXPECT_TRUE(r.host.driven[zarvo::par_main_cutoff_hz].second);

  // A focused, selected point is edited, not driven.
  r.host.driven.clear();
  r.ctrl.engine().edit({.selection = 1u << 1});
  r.ctrl.engine().edit({.focus = 1});
  r.ctrl.syncControls();
  // With point 1 selected and focused, the drive control gets no value and is not disabled.
  EXPECT_EQ(r.host.driven[zarvo::par_main_drive], (std::pair<std::optional<double>, bool>{std::nullopt, false}));
}

// The identity shown for the blend follows point 1's weight: point 1's own identity when the pad
// is right on it, marked modified at weight 0.95, and none at 0.85.
TEST(MorphController, PresetIdentityOfTheBlend)
{
  struct Case
  {
    const char* name;
    double targetWeight; // of point 1, on the line towards point 2; 1 means on point 1
    PatchIdentity shown;
  };
  const PatchIdentity left{1, "Left", 4, false};
  const Case cases[] = {
    {"on the point: its own flag", 1.0, left},
    {"weight 0.95: modified", 0.95, {1, "Left", 4, true}},
    {"weight 0.85: none", 0.85, {}},
  };
  for (const Case& c : cases)
  {
    Rig r;
    r.place(1, 0.3, 0.5);
    r.place(2, 0.7, 0.5);
    r.ctrl.setPointIdentity(1, left);
    r.ctrl.mirrorMorphSwitch(true);
    // Finds the position by bisection on the field's own weights.
    double lo = 0.3;
    // The search runs between x 0.3, on point 1, and 0.5, half way to point 2; point 1's weight
    // falls as x grows.
    double hi = 0.5;
    const auto weightAt = [&](double x) {
      r.moveTo(x, 0.5);
      Scales scales{};
      r.ctrl.engine().computeScales(r.field(), scales);
      Weights w{};
      // The weights come from the engine's own computation, so the search finds the same position
      // the controller will see.
      r.ctrl.engine().computeWeightsInto(r.field(), x, 0.5, w, scales, true, 1.0);
      return w[1];
    };
    if (c.targetWeight < 1.0)
    {
      // lo always keeps a weight above the target and hi one at or below it; sixty halvings of the
      // 0.2 interval leave lo just on the high-weight side.
      for (int k = 0; k < 60; ++k)
        (weightAt((lo + hi) / 2) > c.targetWeight ? lo : hi) = (lo + hi) / 2;
    }
    // For the on-point case no search is needed, so x is 0.3.
    r.moveTo(c.targetWeight < 1.0 ? lo : 0.3, 0.5);
    EXPECT_EQ(r.ctrl.bakedPointIdentity(), c.shown) << c.name;
    EXPECT_EQ(r.ctrl.stripPresetIdentity(), c.shown) << c.name;
  }

  Rig r;
  r.ctrl.setPointIdentity(6, {2, "/six.fxp", -1, true});
  // With morph off there is no strip identity at all.
  EXPECT_EQ(r.ctrl.stripPresetIdentity(), std::nullopt) << "morph off";
  r.ctrl.mirrorMorphSwitch(true);
  r.ctrl.engine().edit({.focus = 6});
  // A focused point shows its own identity, here a kind-2 file identity.
  EXPECT_EQ(r.ctrl.stripPresetIdentity(), r.ctrl.pointIdentity()[6]);
}

// ---- randomizing and mutating points

TEST(MorphRandomize, RefillsActivePointsOnlyAsOneStep)
{
  // randomize fills every active point with a generated patch as one undo step and marks the
  // controls dirty. Inactive points stay as they were, and rows the generated patch does not name
  // keep their values.
  Rig r;
  r.host.withPresetManager = true;
  r.host.editorIsOpen = true;
  r.ctrl.initDefaultPoints();
  for (size_t i = 0; i < kNumPoints; ++i)
    r.setValue(i, zarvo::par_main_resonance, 0.123);
  const State before = r.field();
  r.ctrl.mirrorMorphSwitch(true);

  r.ctrl.randomize();
  // The default layout's active points each take one generated patch, five in all.
  EXPECT_EQ(r.host.generated, 5);
  EXPECT_EQ(r.host.calls, (std::vector<std::string>{"pushUndo", "listIndex -1", "captureBaseline", "dirty"}));
  int k = 0;
  for (size_t i = 0; i < kNumPoints; ++i)
  {
    if (!before.points[i].active)
    {
      EXPECT_EQ(r.point(i), before.points[i]) << "parked point " << i;
      continue;
    }
    ++k;
    // The k-th active point gets the k-th generated patch, whose drive is k / 100.
    EXPECT_NEAR(r.value(i, zarvo::par_main_drive), r.ctrl.normalizedOf(zarvo::par_main_drive, k / 100.0), 1e-12);
    EXPECT_EQ(r.value(i, zarvo::par_main_resonance), 0.123) << "a value the randomizer leaves alone";
    // generatePatch turns the main cutoff anchor on, so the mask holds exactly that bit.
    EXPECT_EQ(r.point(i).noteMask, 1u << kRowMainCutoff);
  }
}

// With a point focused, mutate changes that point through mutatePatch and applies it to the
// parameters. It also marks the point's identity modified and adds one history entry to its
// session.
TEST(MorphRandomize, FocusedPointIsMutatedAndApplied)
{
  Rig r;
  r.place(2, 0.5, 0.5);
  r.setPlain(2, zarvo::par_main_drive, 0.8);
  r.ctrl.setPointIdentity(2, {1, "Two", 2, false});
  r.ctrl.engine().edit({.focus = 2});
  r.ctrl.mutate();
  EXPECT_EQ(r.host.mutated, 1);
  // mutatePatch halves the drive, so 0.8 becomes 0.4 in the parameter.
  EXPECT_NEAR(r.host.param(zarvo::par_main_drive).Value(), 0.4, 1e-9);
  EXPECT_TRUE(r.ctrl.pointIdentity()[2].modified);
  EXPECT_EQ(r.ctrl.pointSession(2).history.size(), 1u);

  r.ctrl.engine().edit({.moving = true});
  r.ctrl.randomize();
  // randomize does nothing while points are being moved.
  EXPECT_EQ(r.host.generated, 0) << "nothing while points are being moved";
}

// Seeding a fresh instance fills points 1 to 5 from starter presets and generated patches,
// publishes once, and leaves point 0 unchanged and the points from 6 on inactive.
TEST(MorphRandomize, FreshInstanceSeedsFromStartersAndRandomSounds)
{
  for (int starters : {2, 0})
  {
    Rig r;
    r.host.withPresetManager = true;
    for (int k = 0; k < starters; ++k)
    {
      // Starter k gets drive 0.9 + 0.05k and list index 10(k+1), so the identities come out as
      // "Preset 10" and "Preset 20".
      r.host.starterParams.push_back({{zarvo::par_main_drive, 0.9 + 0.05 * k}});
      r.host.starterIndices.push_back(10 * (k + 1));
    }
    r.ctrl.initDefaultPoints();
    const MorphPoint centre = r.point(0);
    const uint32_t sequence = r.sequence();
    r.ctrl.seedFreshInstancePoints();

    std::map<std::string, int> fromStarter;
    for (size_t i = 1; i <= 5; ++i)
    {
      // A nonzero kind marks a point that received a preset identity; starters get kind 1 from
      // identityForListIndex.
      if (r.ctrl.pointIdentity()[i].kind != 0)
        ++fromStarter[r.ctrl.pointIdentity()[i].name];
    }
    if (starters == 2)
    {
      // Three starter seeds over two starters: both appear, one of them twice.
      ASSERT_EQ(fromStarter.size(), 2u);
      EXPECT_EQ(fromStarter["Preset 10"] + fromStarter["Preset 20"], 3);
      // The totals of generated patches the controller asks for: 13 with two starters and 16
      // without.
      EXPECT_EQ(r.host.generated, 2 + 11);
    }
    else
    {
      EXPECT_TRUE(fromStarter.empty());
      EXPECT_EQ(r.host.generated, 16);
    }
    EXPECT_EQ(r.point(0), centre);
    for (size_t i = 6; i < kNumPoints; ++i)
      EXPECT_FALSE(r.point(i).active);
    EXPECT_EQ(r.sequence(), sequence + 2);
  }
}

// ---- rig text through the clipboard and files

TEST(MorphController, RigThroughClipboardAndFiles)
{
  // Rig text goes out through the clipboard and the file dialog and comes back in another
  // controller. Clipboard actions need the open editor, and texts that are not a rig are refused.
  Rig r;
  r.ctrl.copyRigToClipboard();
  EXPECT_FALSE(r.host.clipboard) << "the editor is closed";
  EXPECT_FALSE(r.ctrl.pasteRigFromClipboard());

  r.host.editorIsOpen = true;
  // fillDistinctField gives every row of every point its own value, so a match at point 7 shows
  // that the rows were not mixed up.
  vemlor_test::editField(r.ctrl.engine(), [](auto& f) { fillDistinctField(f); });
  r.ctrl.copyRigToClipboard();
  ASSERT_TRUE(r.host.clipboard);
  EXPECT_TRUE(r.ctrl.clipboardHasRig());

  Rig other;
  other.host.editorIsOpen = true;
  other.host.clipboard = r.host.clipboard;
  ASSERT_TRUE(other.ctrl.pasteRigFromClipboard());
  // The text round trip keeps values to within 5e-7, not exactly.
  EXPECT_NEAR(other.value(7, zarvo::par_main_drive), r.value(7, zarvo::par_main_drive), 5e-7);

  // An empty text, arbitrary text and a zarvo file with another section are all refused.
  for (const char* text : {"", "not a file", "# zarvo v1\nVemlor 1.3.0\n[user-tab]\n"})
  {
    other.host.clipboard = text;
    EXPECT_FALSE(other.ctrl.clipboardHasRig()) << text;
    EXPECT_FALSE(other.ctrl.pasteRigFromClipboard()) << text;
  }

  const std::string path = testing::TempDir() + "morph_rig_test.zarvo";
  r.ctrl.promptExportRig();
  // Choosing the path completes the save dialog and writes the rig file.
  r.host.choose(path);
  other.ctrl.promptImportRig();
  other.setValue(7, zarvo::par_main_drive, 0.0);
  // An empty path cancels: nothing is imported and no file result is reported.
  other.host.choose("");
  EXPECT_EQ(other.value(7, zarvo::par_main_drive), 0.0) << "a cancelled dialog does nothing";
  other.ctrl.promptImportRig();
  other.host.choose(path);
  EXPECT_NEAR(other.value(7, zarvo::par_main_drive), r.value(7, zarvo::par_main_drive), 5e-7);
  EXPECT_EQ(r.host.dialogs, (std::vector<std::string>{"save morph.zarvo .zarvo"}));
  // The open dialog passes no file name and no folder, hence the two spaces before the extension.
  EXPECT_EQ(other.host.dialogs, (std::vector<std::string>{"open  .zarvo", "open  .zarvo"}));
  EXPECT_EQ(r.host.fileResults, (std::vector<plugkit::EFileResult>{plugkit::EFileResult::kOk}));
  EXPECT_EQ(other.host.fileResults, (std::vector<plugkit::EFileResult>{plugkit::EFileResult::kOk}));
  // Only the successful import reports a result, with content MorphField.
  EXPECT_EQ(other.host.fileContents, std::vector<EFileContent>{EFileContent::MorphField});

  // A controller map is a zarvo file but no rig; a missing file cannot be read.
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("# zarvo v1\n[midi-cc]\n", f);
    std::fclose(f);
  }
  // A zarvo file with a [midi-cc] section can be read, but it is not a rig.
  EXPECT_EQ(other.ctrl.importRigFile(path), plugkit::EFileResult::kNotOurs);
  std::remove(path.c_str());
  // Once the file is removed, reading it gives kUnreadable.
  EXPECT_EQ(other.ctrl.importRigFile(path), plugkit::EFileResult::kUnreadable);
}

} // namespace
