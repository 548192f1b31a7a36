// What the morph pad's callbacks do to the plug-in: selection, point sounds, point edits as undo
// steps, the axes' controller learn, rig files and the clipboard, and the patch history.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "product/params/morph_param_table.h"
#include "product/patch/prefs_access.h"
#include "tests/product/editor/headless_morph_page.h"
#include "tests/gfx_harness/fake_component_handler.h"
#include "tests/gfx_harness/input_driver.h"
#include "tests/support/field_edit.h"
#include "tests/support/morph_pad_probe.h"

namespace vemlor::ui::test {
namespace {

using zarvo::morph::MorphEngine;
using zarvo::morph::MorphPadControl;
using Source = MorphPadControl::PointSoundSource;

// Fixture that builds the morph page headless and puts the engine in a known state: editing,
// moving and the pad option off, and points 2 and 3 active at x 0.3 and 0.7 on y 0.5. Point 3
// alone gets a drive value of 0.123, so selecting it has a visible effect on the drive parameter.
class PadWiring : public ::testing::Test
{
protected:
  void SetUp() override
  {
    s.buildMorphPage();
    pad = s.pad();
    ASSERT_NE(pad, nullptr);
    // These are switched off before the points are placed, so a selection applies a point's sound
    // unless a test turns moving or the pad option back on.
    engine().edit({.editing = false});
    engine().edit({.moving = false});
    engine().edit({.padOption = false});
    // Points 2 and 3 active, apart, with sounds of their own.
    for (size_t i : {size_t{2}, size_t{3}})
    {
      engine().edit({.point = i, .active = true});
      engine().edit({.point = i, .x = i == 2 ? 0.3 : 0.7, .y = 0.5});
    }
    // The first test checks that drive is not already 0.123 before it selects anything, so a later
    // match can only come from point 3's sound being applied.
    engine().edit({.point = 3, .row = driveRow(), .value = 0.123});
    // Tests that compare snapshot sequence numbers read them after this publish, so the setup's
    // own edits are not counted.
    engine().publish();
  }

  MorphEngine& engine() { return s.morph().engine(); }
  // The cast assumes drive has a row. The history test treats a negative rowOf as a parameter the
  // field does not carry.
  static size_t driveRow() { return static_cast<size_t>(zarvo::morph::rowOf(zarvo::par_main_drive)); }
  // Values are compared on the normalized 0..1 scale, the same scale as the drive row's 0.123 in
  // setup.
  double normalized(int param) { return s.plug->GetParam(param)->GetNormalized(); }

  HeadlessMorphPage s;
  MorphPadControl* pad = nullptr;
};

TEST_F(PadWiring, SelectingOnePointAppliesItsSoundAsTheCleanPatch)
{
  // Without this guard, the EXPECT_NEAR below could pass even if the selection applied nothing.
  ASSERT_NE(normalized(zarvo::par_main_drive), 0.123);
  // Bits above the 17 points are dropped.
  pad->callbacks().onSelectionChanged((1u << 3) | (1u << 20));
  // The mask (1<<3)|(1<<20) is 0x100008. Only 0x8 is expected to survive, because bit 20 lies
  // above the points' bits 0..16.
  EXPECT_EQ(engine().selection(), 1u << 3);
  EXPECT_EQ(engine().editState().focus, 3);
  EXPECT_NEAR(normalized(zarvo::par_main_drive), 0.123, 1e-6);
  // Applying a point's sound counts as loading a clean patch: no edit is pending and the identity
  // is not marked modified.
  EXPECT_FALSE(s.presets().editPending());
  EXPECT_FALSE(s.presets().patchIdentity().modified);
}

TEST_F(PadWiring, SelectingTwoPointsClearsTheFocusAndPublishesWithoutTouchingParameters)
{
  pad->callbacks().onSelectionChanged(1u << 3);
  const double drive = normalized(zarvo::par_main_drive);
  engine().edit({.point = 2, .row = driveRow(), .value = 0.9});
  // Taken after point 2's drive is set to 0.9, so only the publishes caused by the selection below
  // are counted.
  const uint32_t sequence = engine().snapshot().sequence();
  // Controls are marked clean here, so the IsDirty check at the end shows that the selection
  // change itself asked for a redraw.
  s.G().SetAllControlsClean();

  pad->callbacks().onSelectionChanged((1u << 2) | (1u << 3));
  EXPECT_EQ(engine().selection(), (1u << 2) | (1u << 3));
  EXPECT_EQ(engine().editState().focus, -1);
  // Checked for exact equality: a multi-selection applies neither point's sound, even though point
  // 2 now holds a drive of 0.9.
  EXPECT_EQ(normalized(zarvo::par_main_drive), drive);
  // The change to two points is expected to advance the snapshot sequence by exactly two.
  EXPECT_EQ(engine().snapshot().sequence(), sequence + 2);
  EXPECT_TRUE(pad->IsDirty());
}

TEST_F(PadWiring, MovingModeSelectsWithoutApplyingAndThePositionLockRefusesNewSelections)
{
  // In moving mode a selection only marks points: focus stays -1 and no parameter changes.
  engine().edit({.moving = true});
  const double drive = normalized(zarvo::par_main_drive);
  pad->callbacks().onSelectionChanged(1u << 3);
  EXPECT_EQ(engine().selection(), 1u << 3);
  EXPECT_EQ(engine().editState().focus, -1);
  EXPECT_EQ(normalized(zarvo::par_main_drive), drive);

  // With moving and the pad option both on, a new non-empty selection is refused and the mask
  // stays 1<<3. Clearing the selection with 0 still goes through.
  engine().edit({.padOption = true});
  pad->callbacks().onSelectionChanged(1u << 2);
  EXPECT_EQ(engine().selection(), 1u << 3);
  pad->callbacks().onSelectionChanged(0);
  EXPECT_EQ(engine().selection(), 0u);
}

// Copying point 2 records its factory identity. Committing as Paste hands that identity to point
// 5. Committing as Bake leaves point 6 with an empty identity, even though point 6 had a file
// identity before.
TEST_F(PadWiring, CommittedSoundsCarryTheCopiedIdentityOnlyWhenPasted)
{
  const zarvo::PatchIdentity factory{1, "Dirt Road", 4, false};
  s.morph().setPointIdentity(2, factory);
  s.morph().setPointIdentity(5, {2, "/somewhere/else.fxp", -1, true});
  s.morph().setPointIdentity(6, {2, "/somewhere/else.fxp", -1, true});
  pad->callbacks().onCopyPointSound(2);
  EXPECT_EQ(s.morph().copiedPointIdentity(), factory);

  // These are point 3's values with drive changed to 0.77, so both commits store a set that
  // differs from each target's own values.
  zarvo::morph::MorphValues values = engine().editState().points[3].values;
  values[driveRow()] = 0.77;
  struct Case
  {
    const char* name;
    int point;
    Source source;
    zarvo::PatchIdentity want;
  };
  const Case cases[] = {
    {"pasted sound", 5, Source::Paste, factory},
    {"baked blend", 6, Source::Bake, zarvo::PatchIdentity{}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The commit takes a mask of target points, here a single bit per case.
    pad->callbacks().onCommitPointSound(1u << c.point, values, c.source);
    EXPECT_EQ(s.morph().pointIdentity()[static_cast<size_t>(c.point)], c.want);
    EXPECT_EQ(engine().editState().points[static_cast<size_t>(c.point)].values, values);
  }
}

TEST_F(PadWiring, DraggingSeveralPointsIsOneUndoStepThatRestoresTheirPositions)
{
  pad->callbacks().onSelectionChanged((1u << 2) | (1u << 3));
  const auto before = engine().editState().points;
  const size_t depth = s.presets().undoStack().size();

  float cx = 0.f;
  float cy = 0.f;
  // modeCenter writes into cx and cy the pixel centre at which the pad draws point 2 in its
  // current mode.
  padProbe(*pad).modeCenter(engine().editState().points[2], cx, cy);
  plugkit::gfx::test::InputDriver input(s.G());
  input.Press(cx, cy);
  // Five drags of +12, -8 pixels each end at +60, -40, the same spot where the release lands.
  for (int step = 1; step <= 5; ++step)
    input.DragTo(cx + 12.f * static_cast<float>(step), cy - 8.f * static_cast<float>(step));
  input.Release(cx + 60.f, cy - 40.f);

  // Only point 2 was grabbed, yet both points move: the drag acts on the whole selection.
  EXPECT_NE(engine().editState().points[2].x, before[2].x);
  EXPECT_NE(engine().editState().points[3].x, before[3].x);
  EXPECT_FALSE(s.morph().pointsEditOpen());
  // The whole drag becomes one undo step, not one step per DragTo.
  EXPECT_EQ(s.presets().undoStack().size(), depth + 1);
  const auto moved = engine().editState().points;

  // Undo must restore both x and y of both points exactly. Redo must return them to the positions
  // recorded after the drag.
  pad->callbacks().onUndo();
  for (size_t i : {size_t{2}, size_t{3}})
  {
    EXPECT_EQ(engine().editState().points[i].x, before[i].x) << i;
    EXPECT_EQ(engine().editState().points[i].y, before[i].y) << i;
  }
  EXPECT_TRUE(pad->callbacks().canRedo());
  pad->callbacks().onRedo();
  EXPECT_EQ(engine().editState().points[2].x, moved[2].x);
  EXPECT_EQ(engine().editState().points[3].x, moved[3].x);
}

// Each case pairs a name with an action that takes the pointer away from the pad in the middle of
// a drag.
struct LostPadPressCase
{
  const char* name;
  std::function<void(HeadlessMorphPage&)> takeCapture;
};

// A message box, a resize or the editor closing mid-drag: no release comes, yet the pad's own
// gestures end as at one.
const LostPadPressCase kLostPadPressCases[] = {
  {"a message box",
   [](HeadlessMorphPage& s) { s.G().ShowMessageBox("text", "caption", plugkit::gfx::EMsgBoxType::OK, nullptr); }},
  {"a resize", [](HeadlessMorphPage& s) { s.G().Resize(s.G().Width(), s.G().Height(), 1.25f); }},
  {"the editor closed", [](HeadlessMorphPage& s) { s.plug->CloseWindow(); }},
};

// Each case builds a fresh page, so no case runs on a page that an earlier case closed or resized.
TEST(PadLostPointer, APointDragThatLosesThePointerIsStillOneUndoStep)
{
  for (const LostPadPressCase& c : kLostPadPressCases)
  {
    SCOPED_TRACE(c.name);
    HeadlessMorphPage page;
    page.buildMorphPage();
    MorphPadControl* lost = page.pad();
    ASSERT_NE(lost, nullptr);
    MorphEngine& e = page.morph().engine();
    e.edit({.editing = false});
    e.edit({.moving = false});
    e.edit({.padOption = false});
    e.edit({.point = 2, .active = true});
    e.edit({.point = 2, .x = 0.3, .y = 0.5});
    e.publish();
    lost->callbacks().onSelectionChanged(1u << 2);
    const double before = e.editState().points[2].x;
    const size_t depth = page.presets().undoStack().size();

    float cx = 0.f;
    float cy = 0.f;
    padProbe(*lost).modeCenter(e.editState().points[2], cx, cy);
    plugkit::gfx::test::InputDriver input(page.G());
    input.Press(cx, cy);
    input.DragTo(cx + 30.f, cy);
    // Precondition: the drag has opened a points edit. The lost pointer must close it as a release
    // would, leaving one undo step that undo reverts.
    ASSERT_TRUE(page.morph().pointsEditOpen());
    c.takeCapture(page);
    EXPECT_FALSE(page.morph().pointsEditOpen());
    EXPECT_NE(e.editState().points[2].x, before);
    EXPECT_EQ(page.presets().undoStack().size(), depth + 1);
    page.presets().undo();
    EXPECT_EQ(e.editState().points[2].x, before);
  }
}

TEST(PadLostPointer, AMorphPositionDragThatLosesThePointerEndsTheHostGestureOnBothAxes)
{
  for (const LostPadPressCase& c : kLostPadPressCases)
  {
    SCOPED_TRACE(c.name);
    HeadlessMorphPage page;
    page.buildMorphPage();
    MorphPadControl* lost = page.pad();
    ASSERT_NE(lost, nullptr);
    // The fake handler logs host calls as strings, which are counted below by their "begin " and
    // "end " prefixes.
    plugkit::gfx::test::FakeComponentHandler handler;
    page.plug->setComponentHandler(&handler);
    // The empty field below the middle: a press there moves the morph position.
    const float cx = lost->GetRECT().MW();
    // This point sits at the pad's horizontal middle, three quarters of the way down.
    const float cy = lost->GetRECT().T + lost->GetRECT().H() * 0.75f;
    plugkit::gfx::test::InputDriver input(page.G());
    input.Press(cx, cy);
    ASSERT_TRUE(padProbe(*lost).userDragActive());
    input.DragTo(cx + 20.f, cy + 10.f);
    c.takeCapture(page);
    auto count = [&handler](const char* kind) {
      const std::vector<std::string>& log = handler.Log();
      // rfind(kind, 0) == 0 is a prefix test: it matches only entries that start with kind.
      return std::count_if(log.begin(), log.end(), [kind](const std::string& e) { return e.rfind(kind, 0) == 0; });
    };
    // Two begins and two ends mean one host gesture per axis, X and Y, each closed even though no
    // release came.
    EXPECT_EQ(count("begin "), 2);
    EXPECT_EQ(count("end "), 2);
    // The handler is detached before the local goes out of scope at the end of this iteration, so
    // the plug-in keeps no pointer to it.
    page.plug->setComponentHandler(nullptr);
  }
}

TEST_F(PadWiring, PointsEditOpensOnceAndClosesOnce)
{
  const size_t depth = s.presets().undoStack().size();
  // Ending an edit that was never begun pushes nothing onto the undo stack.
  pad->callbacks().onPointsEdit(false);
  EXPECT_EQ(s.presets().undoStack().size(), depth);

  pad->callbacks().onPointsEdit(true);
  EXPECT_TRUE(s.morph().pointsEditOpen());
  // The snapshot's bytes are copied into a string, so they can be compared after the second begin.
  const std::string snapshot(reinterpret_cast<const char*>(s.morph().pointsEditSnapshot().GetData()),
                             static_cast<size_t>(s.morph().pointsEditSnapshot().Size()));
  vemlor_test::editPoint(engine(), 2, [&](auto& point) { point.x = 0.5; });
  // A second begin keeps the state from before the first.
  pad->callbacks().onPointsEdit(true);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.morph().pointsEditSnapshot().GetData()),
                        static_cast<size_t>(s.morph().pointsEditSnapshot().Size())),
            snapshot);
  const uint32_t sequence = engine().snapshot().sequence();
  pad->callbacks().onPointsEdit(false);
  EXPECT_FALSE(s.morph().pointsEditOpen());
  EXPECT_EQ(s.presets().undoStack().size(), depth + 1);
  // Closing the edit is expected to publish twice.
  EXPECT_EQ(engine().snapshot().sequence(), sequence + 2);
  // A second end with no edit open changes nothing.
  pad->callbacks().onPointsEdit(false);
  EXPECT_EQ(s.presets().undoStack().size(), depth + 1);
}

TEST_F(PadWiring, LearningAnAxisTwiceCancelsAndTheOtherAxisSwitches)
{
  zarvo::midi_cc::Mapper& mapper = s.plug->ccMediator().mapper();
  // wantState is 1 while X is learning, 2 while Y is learning and 0 when nothing is pending.
  // wantListening is the parameter the mapper waits for.
  struct Step
  {
    const char* name;
    std::function<void()> press;
    int wantState;
    int wantListening; // -1: no learn pending
  };
  const Step steps[] = {
    {"learn X", [&] { pad->callbacks().onLearnX(); }, 1, zarvo::par_morph_x},
    {"learn X again cancels", [&] { pad->callbacks().onLearnX(); }, 0, -1},
    {"learn X", [&] { pad->callbacks().onLearnX(); }, 1, zarvo::par_morph_x},
    {"learn Y switches", [&] { pad->callbacks().onLearnY(); }, 2, zarvo::par_morph_y},
    {"learn Y again cancels", [&] { pad->callbacks().onLearnY(); }, 0, -1},
  };
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.name);
    // Controls are marked clean before each press, so IsDirty shows that every press, cancels
    // included, redraws the pad.
    s.G().SetAllControlsClean();
    step.press();
    EXPECT_EQ(s.morph().xyLearnPending(), step.wantState);
    EXPECT_EQ(pad->callbacks().learnInfo().pending, step.wantState);
    EXPECT_EQ(mapper.isLearning(), step.wantListening >= 0);
    if (step.wantListening >= 0)
    {
      EXPECT_EQ(mapper.listeningParam(), step.wantListening);
    }
    EXPECT_TRUE(pad->IsDirty());
  }
}

TEST_F(PadWiring, SwapAndClearActOnBothAxesControllers)
{
  zarvo::midi_cc::Mapper& mapper = s.plug->ccMediator().mapper();
  mapper.addMapping(20, zarvo::par_morph_x);
  mapper.addMapping(21, zarvo::par_morph_y);
  mapper.addMapping(22, zarvo::par_morph_x);
  mapper.addMapping(23, zarvo::par_main_drive);

  // The mappings are CC 20 and 22 on X, CC 21 on Y and CC 23 on drive. After the swap, the pad
  // reports 21 for X and 20 for Y.
  pad->callbacks().onSwapXY();
  MorphPadControl::XYLearnInfo info = pad->callbacks().learnInfo();
  EXPECT_EQ(info.ccX, 21);
  EXPECT_EQ(info.ccY, 20);

  pad->callbacks().onLearnX();
  ASSERT_TRUE(mapper.isLearning());
  s.G().SetAllControlsClean();
  // Clearing removes both axes' controllers and cancels the pending X learn, but leaves CC 23 on
  // drive.
  pad->callbacks().onClearXY();
  info = pad->callbacks().learnInfo();
  EXPECT_EQ(info.pending, 0);
  EXPECT_EQ(info.ccX, -1);
  EXPECT_EQ(info.ccY, -1);
  EXPECT_FALSE(mapper.isLearning());
  EXPECT_EQ(mapper.getCCForParam(zarvo::par_main_drive), 23);
  EXPECT_TRUE(pad->IsDirty());
}

TEST_F(PadWiring, UserGestureIsTheHostGestureOnBothAxes)
{
  plugkit::gfx::test::FakeComponentHandler handler;
  s.plug->setComponentHandler(&handler);
  // One begin/end pair from the pad is expected to reach the host as a begin and an end for each
  // of the two axes.
  pad->callbacks().onUserGesture(true);
  pad->callbacks().onUserGesture(false);
  const std::vector<std::string>& log = handler.Log();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("begin ", 0) == 0; }), 2);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("end ", 0) == 0; }), 2);
  s.plug->setComponentHandler(nullptr);
}

TEST_F(PadWiring, RigAndFileActionsReachTheControllerAndItsDialogs)
{
  // The controller reaches the clipboard and file dialogs only while the plug-in reports its editor open.
  ASSERT_TRUE(s.plug->editorOpen());
  // Before the copy, the clipboard does not hold a rig.
  EXPECT_FALSE(pad->callbacks().clipboardHasRig());
  pad->callbacks().onCopyRig();
  ASSERT_TRUE(s.Platform().clipboard.has_value());
  EXPECT_TRUE(pad->callbacks().clipboardHasRig());

  const double x = engine().editState().points[2].x;
  vemlor_test::editPoint(engine(), 2, [&](auto& point) { point.x = 0.9; });
  // Pasting restores point 2's x from the rig copied before it moved to 0.9.
  pad->callbacks().onPasteRig();
  EXPECT_DOUBLE_EQ(engine().editState().points[2].x, x);

  struct Case
  {
    const char* name;
    std::function<void()> press;
  };
  const Case dialogs[] = {
    {"save blend", [&] { pad->callbacks().onSaveBlend(); }},
    {"load into points", [&] { pad->callbacks().onLoadPointsFromFile(1u << 2); }},
    {"save point", [&] { pad->callbacks().onSavePointToFile(2); }},
    {"import rig", [&] { pad->callbacks().onImportRig(); }},
    {"export rig", [&] { pad->callbacks().onExportRig(); }},
  };
  for (const Case& c : dialogs)
  {
    SCOPED_TRACE(c.name);
    // Each action is expected to ask the platform for a file exactly once, which is counted by
    // fileDialogExtensions growing by one.
    const size_t asked = s.Platform().fileDialogExtensions.size();
    c.press();
    EXPECT_EQ(s.Platform().fileDialogExtensions.size(), asked + 1);
  }
}

// The action bar's buttons pressed as the user presses them, in settings mode, each answered by the
// file dialog where it asks for a file: the rig through the clipboard and through a file, a point's
// sound through a file into another point, the blend into a file, and undo and redo of the last step.
TEST_F(PadWiring, TheActionButtonsDoWhatTheyName)
{
  using HeadlessPlatform = plugkit::gfx::test::HeadlessPlatform;
  // This directory sits beside the prefs file and is cleared first, so files left from an earlier
  // run cannot satisfy the is_regular_file checks.
  const std::filesystem::path dir = std::filesystem::path(zarvo::vemlorPrefsFilePath("")).parent_path() / "pad_actions";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string pointFile = (dir / "point.fxp").string();
  const std::string blendFile = (dir / "blend.fxp").string();
  const std::string rigFile = (dir / "rig.zarvo").string();
  // Settings mode is switched on here, so the action buttons are there to be clicked.
  engine().edit({.editing = true});
  // The cast assumes the page draws through HeadlessGfx, whose Tick is needed to let the bar
  // notice the clipboard.
  auto& headless = static_cast<plugkit::gfx::test::HeadlessGfx&>(s.G());
  plugkit::gfx::test::InputDriver input(s.G());
  const double x2 = engine().editState().points[2].x;
  const auto moveAway = [&] { vemlor_test::editPoint(engine(), 2, [](auto& point) { point.x = 0.9; }); };
  // select returns a closure, so it can serve as a step's before action.
  const auto select = [&](uint32_t mask) { return [this, mask] { pad->callbacks().onSelectionChanged(mask); }; };

  struct Step
  {
    const char* name;
    // This is the index of the pad's action button, used by both actionEnabled and actionBtnRect.
    int action;
    std::optional<std::string> answer; // the file the dialog answers, when the action asks for one
    std::function<void()> before;
    std::function<void()> check;
  };
  const Step steps[] = {
    {"copy rig", 6, std::nullopt, [] {},
     [&] {
       ASSERT_TRUE(s.Platform().clipboard.has_value());
       EXPECT_TRUE(pad->callbacks().clipboardHasRig());
     }},
    {"paste rig", 7, std::nullopt,
     [&] {
       moveAway();
       // The bar learns of the rig on the clipboard while it is drawn.
       for (int frame = 0; frame < 25 && !padProbe(*pad).actionEnabled(7); ++frame)
       {
         pad->SetDirty(false);
         headless.Tick();
       }
     },
     [&] { EXPECT_DOUBLE_EQ(engine().editState().points[2].x, x2); }},
    {"save point", 3, pointFile, select(1u << 3), [&] { EXPECT_TRUE(std::filesystem::is_regular_file(pointFile)); }},
    {"load into selected", 2, pointFile, select((1u << 2) | (1u << 4)),
     [&] {
       for (size_t i : {size_t{2}, size_t{4}})
       {
         EXPECT_NEAR(engine().editState().points[i].values[driveRow()], 0.123, 1e-9) << i;
         EXPECT_EQ(s.morph().pointIdentity()[i], (zarvo::PatchIdentity{2, pointFile, -1, false})) << i;
       }
     }},
    {"save blend", 5, blendFile, [] {},
     [&] {
       // The file holds the blend heard at the pad's position.
       zarvo::morph::MorphValues saved{};
       uint32_t noteMask = 0;
       ASSERT_EQ(s.morph().fileRouter().readFXPMorphParams(blendFile, saved, noteMask), plugkit::EFileResult::kOk);
       // The expected blend is the engine's result at the current morph x and y parameter values.
       const zarvo::morph::MorphValues heard = engine().resolvedAt(s.plug->GetParam(zarvo::par_morph_x)->Value(),
                                                                   s.plug->GetParam(zarvo::par_morph_y)->Value());
       EXPECT_NEAR(saved[driveRow()], heard[driveRow()], 1e-9);
     }},
    {"save rig", 9, rigFile, [] {}, [&] { EXPECT_TRUE(std::filesystem::is_regular_file(rigFile)); }},
    {"load rig", 8, rigFile, moveAway, [&] { EXPECT_DOUBLE_EQ(engine().editState().points[2].x, x2); }},
    {"undo", 10, std::nullopt, [] {}, [&] { EXPECT_DOUBLE_EQ(engine().editState().points[2].x, 0.9); }},
    {"redo", 11, std::nullopt, [] {}, [&] { EXPECT_DOUBLE_EQ(engine().editState().points[2].x, x2); }},
  };
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.name);
    step.before();
    // Each button must be enabled before it is clicked, so a disabled button can never make a step
    // pass by accident.
    ASSERT_TRUE(padProbe(*pad).actionEnabled(step.action));
    const size_t dialogs = s.Platform().fileDialogExtensions.size();
    if (step.answer)
      s.Platform().fileAnswers.push_back(HeadlessPlatform::FileAnswer{*step.answer, dir.string()});
    const plugkit::gfx::IRECT r = padProbe(*pad).actionBtnRect(step.action);
    input.Click(r.MW(), r.MH());
    // The dialog count grows by one exactly when the step supplies an answer, so actions that need
    // no file must not open a dialog.
    EXPECT_EQ(s.Platform().fileDialogExtensions.size(), dialogs + (step.answer ? 1 : 0));
    step.check();
  }
  std::filesystem::remove_all(dir);
}

TEST_F(PadWiring, HistoryFollowsThePresetManager)
{
  // A parameter of the sound that the field does not carry: undo reverts it whatever the field does.
  // The morph switch and position and the oversampling belong to the workspace, which undo keeps.
  const auto workspace = [](int p) {
    // These are the workspace parameters that the search below skips, because undo keeps them.
    return p == zarvo::par_morph_active || p == zarvo::par_morph_x || p == zarvo::par_morph_y ||
           p == zarvo::par_oversampling;
  };
  int param = -1;
  // The search picks the first double parameter that has no row in a point's values and is not
  // part of the workspace.
  for (int p = 0; p < zarvo::kNumParams && param < 0; ++p)
    if (zarvo::morph::rowOf(p) < 0 && !workspace(p) && s.plug->GetParam(p)->Type() == plugkit::IParam::kTypeDouble)
      param = p;
  ASSERT_GE(param, 0);
  s.presets().commitDirtyEdit();
  // The pending edit is committed and the undo floor is set at the current depth, so the setup's
  // own history is out of reach and canUndo starts false.
  s.presets().setUndoFloor(static_cast<int>(s.presets().undoStack().size()));
  EXPECT_FALSE(pad->callbacks().canUndo());

  const double before = normalized(param);
  // Example: a value of 0.6 goes to 0.1 and a value of 0.3 goes to 0.9, so the change is always at
  // least 0.4.
  const double after = before > 0.5 ? 0.1 : 0.9;
  s.plug->morphParams().editParamFromEditor(param, after);
  EXPECT_TRUE(s.presets().editPending());
  // The edit is still pending, not yet a step on the stack, but undo is already offered for it.
  EXPECT_TRUE(pad->callbacks().canUndo());
  EXPECT_FALSE(pad->callbacks().canRedo());

  pad->callbacks().onUndo();
  // Undo discards the pending edit and restores the old value.
  EXPECT_FALSE(s.presets().editPending());
  EXPECT_NEAR(normalized(param), before, 1e-9);
  EXPECT_TRUE(pad->callbacks().canRedo());
  s.G().SetAllControlsClean();
  pad->callbacks().onRedo();
  EXPECT_NEAR(normalized(param), after, 1e-3);
  EXPECT_FALSE(pad->callbacks().canRedo());
  // Controls were marked clean before the redo, so this shows that the redo repainted the pad.
  EXPECT_TRUE(pad->IsDirty());
}

} // namespace
} // namespace vemlor::ui::test
