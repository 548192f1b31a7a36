// Notes steering a filter stage's cutoff: glide, legato, release order, channel filter, shifts, chords.
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "product/audio/note_mode_controller.h"
#include "product/audio/relative_mod.h"
#include "tests/product/audio/fake_host.h"

namespace zarvo {
namespace {

// A tick is 16 oversampled samples, so a 100 ms glide here lasts 0.1 * 96000 / 16 = 600 ticks. The
// glide cases below are built on that count.
constexpr double kOsRate = 96000.0; // 48 kHz at 2x
// Marks a case whose glider position is not checked. No note in the cases (0 to 200) comes near
// it, so it cannot collide with a real expectation.
constexpr double kUnchecked = -1000.0;

// One step of a glide script. The test replays the steps in order on a fresh controller.
struct Step
{
  // On and Off send a note message, Ticks advances the main stage, and Octave sets the octave
  // shift and then starts a new block.
  enum Kind
  {
    On,
    Off,
    Ticks,
    Octave
  } kind;
  int a = 0;       // note, tick count or octave shift
  // Becomes the low nibble of the status byte as channel - 1 in noteMsg, so 1 maps to 0 and 16
  // maps to 15.
  int channel = 1; // 1-based
};

// The main stage's note settings, applied before its note switch goes on.
struct Settings
{
  double glideMs = 0.0;
  // False gives legato, as the cases expect it: a first note jumps and only a note played while
  // another is held glides.
  bool always = true;
  // 0 accepts every channel; any other value accepts only that 1-based channel.
  int noteChannel = 0;
};

// A script and the state it must leave in glider 0, the main stage.
struct GlideCase
{
  const char* name;
  Settings settings;
  std::vector<Step> steps;
  // In note numbers, like target.
  double current; // kUnchecked: not checked
  double target;
  // Glide length in ticks; 0 means the glide is at rest.
  double length;
  // Keys on the glider's stack after the script.
  int held;
};

// Presses first to first + count - 1 with one tick after each but the last. For 0 and 128 that
// gives notes 0..127 with 127 ticks between them, filling the stack the Note129 cases rely on.
std::vector<Step> pressEach(int first, int count)
{
  std::vector<Step> steps;
  for (int n = first; n < first + count; ++n)
  {
    steps.push_back({Step::On, n});
    steps.push_back({Step::Ticks, 1});
  }
  // Drops the trailing tick so the last note is the script's newest event and the caller decides
  // what follows.
  steps.pop_back();
  return steps;
}

// Takes a by value, so the caller's vector is left unchanged and the joined copy is returned.
std::vector<Step> join(std::vector<Step> a, const std::vector<Step>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The main stage starts idle at 440 Hz (note 69); every row is one script on a fresh controller.
const GlideCase kGlideCases[] = {
  {"GlideZeroJumps", {0.0}, {{Step::On, 60}}, 60, 60, 0, 1},
  {"GlideOf100msAt96kLasts600Ticks", {100.0}, {{Step::On, 60}, {Step::Ticks, 1}}, 69 - 9.0 / 600, 60, 600, 1},
  {"GlideEndsOnItsLastTick", {100.0}, {{Step::On, 60}, {Step::Ticks, 599}}, kUnchecked, 60, 600, 1},
  {"GlideReachedAfterGlideTime", {100.0}, {{Step::On, 60}, {Step::Ticks, 600}}, 60, 60, 0, 1},
  {"LegatoFirstNoteJumps", {100.0, false}, {{Step::On, 60}}, 60, 60, 0, 1},
  {"LegatoSecondNoteGlides", {100.0, false}, {{Step::On, 60}, {Step::Ticks, 1}, {Step::On, 64}}, 60, 64, 600, 2},
  {"ReleasingNewestGlidesBackToOlder",
   {100.0},
   {{Step::On, 60}, {Step::Ticks, 600}, {Step::On, 64}, {Step::Ticks, 600}, {Step::Off, 64}},
   64,
   60,
   600,
   1},
  {"ReleasingLastHeldNoteStaysPut", {100.0}, {{Step::On, 60}, {Step::Ticks, 100}, {Step::Off, 60}}, 67.5, 67.5, 0, 0},
  {"ReleasingUnheldNoteKeepsStack", {0.0}, {{Step::On, 60}, {Step::Off, 61}}, 60, 60, 0, 1},
  {"ChannelZeroAcceptsAnyChannel", {0.0, true, 0}, {{Step::On, 60, 7}}, 60, 60, 0, 1},
  {"ChannelFiveRejectsChannelOne", {0.0, true, 5}, {{Step::On, 60, 1}}, 69, 69, 0, 0},
  {"ChannelFiveAcceptsChannelFive", {0.0, true, 5}, {{Step::On, 60, 5}}, 60, 60, 0, 1},
  {"OctaveShiftMidGlideMovesTargetOnly",
   {100.0},
   {{Step::On, 60}, {Step::Ticks, 100}, {Step::Octave, 1}},
   67.5,
   72,
   600,
   1},
  {"OctaveShiftWhileIdleJumps", {0.0}, {{Step::On, 60}, {Step::Octave, 1}}, 72, 72, 0, 1},
  {"ChordInOneTickTakesNearestTarget", {100.0}, {{Step::On, 60}, {Step::On, 72}, {Step::On, 66}}, 69, 72, 600, 3},
  {"ChordTiesGoToEarliest", {100.0}, {{Step::On, 66}, {Step::On, 72}}, 69, 66, 600, 2},
  {"ChordWhoseFirstNoteJumpsKeepsIt", {100.0, false}, {{Step::On, 60}, {Step::On, 68}, {Step::On, 70}}, 60, 60, 0, 3},
  {"Note129IsNotStackedAndGlidesLikeLegato",
   {100.0, false},
   join(pressEach(0, 128), {{Step::Ticks, 600}, {Step::On, 200}}),
   127,
   200,
   600,
   128},
  {"ReleasingNote129LeavesStackAndReturnsToTop",
   {100.0, false},
   join(pressEach(0, 128), {{Step::Ticks, 600}, {Step::On, 200}, {Step::Ticks, 1}, {Step::Off, 200}}),
   kUnchecked,
   127,
   600,
   128},
};

class GlideTest : public testing::TestWithParam<GlideCase>
{};

// Builds a note-on (0x90) or note-off (0x80) on a 1-based channel. Off sends velocity 0, and
// mOffset keeps its default.
plugkit::IMidiMsg noteMsg(bool on, int note, int channel)
{
  plugkit::IMidiMsg msg;
  msg.mStatus = static_cast<uint8_t>((on ? 0x90 : 0x80) | (channel - 1));
  msg.mData1 = static_cast<uint8_t>(note);
  msg.mData2 = on ? 100 : 0;
  return msg;
}

TEST_P(GlideTest, FollowsTheScript)
{
  const GlideCase& c = GetParam();
  test::FakeHost host;
  NoteModeController notes;
  // 440 Hz is note 69, where every case starts.
  double cutoff = 440.0;
  double target = cutoff;
  // All three stages read and steer the same cutoff and target. The last field is the cutoff
  // ramp's length in ticks.
  const NoteModeController::CutoffRamps ramps{{&cutoff, &cutoff, &cutoff}, {&target, &target, &target}, 60.0};
  notes.onParamChanged(par_main_glide_ms, c.settings.glideMs);
  notes.onParamChanged(par_main_glide_always, c.settings.always ? 1.0 : 0.0);
  notes.onParamChanged(par_main_midi_note_channel, c.settings.noteChannel);
  // The switch comes after the glide settings, so it is already on when the first block begins.
  notes.onParamChanged(par_main_midi_note_on, 1.0);
  // takeSnapshots must precede beginBlock. Every test here calls them in that order before a
  // block's notes and ticks.
  const auto block = [&] {
    notes.takeSnapshots(host);
    notes.beginBlock(kOsRate, ramps);
  };
  // One block before the script sets glider 0 to the cutoff's note, 69, which is where
  // GlideOf100ms measures from. After one tick of a 600-tick glide to 60 it stands at 69 - 9/600.
  block();

  for (const Step& s : c.steps)
  {
    switch (s.kind)
    {
    case Step::On: notes.handleNoteMessage(noteMsg(true, s.a, s.channel), kOsRate); break;
    case Step::Off: notes.handleNoteMessage(noteMsg(false, s.a, s.channel), kOsRate); break;
    case Step::Ticks:
      for (int i = 0; i < s.a; ++i)
        notes.advanceTick(0);
      break;
    case Step::Octave:
      // A new shift only reaches the glider at the next beginBlock. The block that follows it
      // moves the target while a running glide keeps its position, as in
      // OctaveShiftMidGlideMovesTargetOnly, where the position stays at 67.5 and the target
      // becomes 72.
      notes.onParamChanged(par_main_note_oct_shift, s.a);
      block();
      break;
    }
  }

  const NoteGlider<double>& g = notes.glider(0);
  // Rows whose end position depends on rounding along a glide mark it kUnchecked and check only
  // target, length and held count.
  if (c.current != kUnchecked)
  {
    EXPECT_NEAR(g.current(), c.current, 1e-9);
  }
  EXPECT_NEAR(g.target(), c.target, 1e-9);
  EXPECT_DOUBLE_EQ(g.length(), c.length);
  EXPECT_EQ(g.heldCount(), c.held);
}

// Names each instance by its row's name. The names must therefore be unique, valid test-name
// identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, GlideTest, testing::ValuesIn(kGlideCases),
                         [](const testing::TestParamInfo<GlideCase>& info) { return std::string(info.param.name); });

// Keeps every listener call in arrival order, so a test can compare the whole sequence with the
// one it expects.
struct Recorder final : NoteModeListener
{
  void noteModeSwitchedOn(int cutoffParam) override { switchedOn.push_back(cutoffParam); }
  void controllerChannelChanged(int cutoffParam, int channel) override { channels.push_back({cutoffParam, channel}); }
  void playedCutoffKept(int cutoffParam, double hz) override { kept.push_back({cutoffParam, hz}); }
  std::vector<std::pair<int, double>> kept;
  std::vector<int> switchedOn;
  std::vector<std::pair<int, int>> channels;
};

TEST(NoteModeParams, OwnsExactlyTheNoteParametersAndTellsThePlugin)
{
  struct Row
  {
    const char* name;
    int param;
    double value;
    bool owned;
    std::vector<int> switchedOn;
    std::vector<std::pair<int, int>> channels;
    std::array<bool, 3> cutoffFollowsNotes;
  };
  const Row rows[] = {
    {"MainOn", par_main_midi_note_on, 1.0, true, {par_main_cutoff_hz}, {}, {true, false, false}},
    {"PreBOn", par_preB_midi_note_on, 1.0, true, {par_preFlt_B_hz}, {}, {false, false, true}},
    {"OffTellsNothing", par_preA_midi_note_on, 0.0, true, {}, {}, {false, false, false}},
    {"PreAControllerChannel", par_preA_midi_cc_channel, 5.0, true, {}, {{par_preFlt_A_hz, 5}}, {false, false, false}},
    {"LastNoteParam", par_preB_midi_cc_channel, 2.0, true, {}, {{par_preFlt_B_hz, 2}}, {false, false, false}},
    {"GainIsNotANoteParam", par_gain_on_dry, 1.0, false, {}, {}, {false, false, false}},
    {"MorphActiveIsNotANoteParam", par_morph_active, 1.0, false, {}, {}, {false, false, false}},
  };
  for (const Row& r : rows)
  {
    SCOPED_TRACE(r.name);
    Recorder recorder;
    NoteModeController notes(&recorder);
    // The return value says whether the controller consumed the parameter. Non-note parameters
    // such as dry gain or morph activity return false and reach no listener.
    EXPECT_EQ(notes.onParamChanged(r.param, r.value), r.owned);
    EXPECT_EQ(recorder.switchedOn, r.switchedOn);
    EXPECT_EQ(recorder.channels, r.channels);
    for (int s = 0; s < 3; ++s)
    {
      const int cutoff = NoteModeController::kStageCutoffParam[static_cast<size_t>(s)];
      EXPECT_EQ(notes.isCutoffNoteModeOn(cutoff), r.cutoffFollowsNotes[static_cast<size_t>(s)]);
      EXPECT_EQ(notes.allowsAbsoluteCC(cutoff), !r.cutoffFollowsNotes[static_cast<size_t>(s)]);
    }
    // A parameter that is not a stage's cutoff never reports note mode, even in the row that
    // switches the main stage on.
    EXPECT_FALSE(notes.isCutoffNoteModeOn(par_main_resonance));
  }
}

TEST(NoteModeBlocks, SwitchingOffLeavesTheCutoffAtTheLastPlayedPitch)
{
  test::FakeHost host;
  NoteModeController notes;
  // Separate cutoffs per stage, so the test can show that switching off main leaves pre-filter A
  // untouched.
  double main = 1000.0, a = 1000.0, b = 1000.0;
  // The targets copy the starting values. They are separate storage from the three cutoffs above.
  std::array<double, 3> targets = {main, a, b};
  const NoteModeController::CutoffRamps ramps{{&main, &a, &b}, {&targets[0], &targets[1], &targets[2]}, 60.0};
  notes.onParamChanged(par_main_midi_note_on, 1.0);
  notes.takeSnapshots(host);
  notes.beginBlock(kOsRate, ramps);
  // The first block places the glider at the note of whatever the cutoff ramp currently holds.
  EXPECT_NEAR(notes.glider(0).current(), NoteGlider<double>::noteOf(1000.0), 1e-12);

  // Note 81 is one octave above 69, so 880 Hz. With the default glide time it is reached in the
  // next tick.
  notes.handleNoteMessage(noteMsg(true, 81, 1), kOsRate); // 880 Hz, no glide
  notes.advanceTick(0);
  notes.publish();
  EXPECT_NEAR(notes.publishedFrequency(0), 880.0, 1e-9);
  EXPECT_TRUE(notes.noteHeld(0));
  // A stage that does not follow notes publishes -1.
  EXPECT_EQ(notes.publishedFrequency(1), -1.0);

  notes.onParamChanged(par_main_midi_note_on, 0.0);
  notes.takeSnapshots(host);
  notes.beginBlock(kOsRate, ramps);
  // The block that sees the off moves the main ramp's position to the last published pitch instead
  // of the 1000 Hz it held.
  EXPECT_NEAR(main, 880.0, 1e-9);
  EXPECT_EQ(a, 1000.0);
}

// A stage switched on while its cutoff ramp stands at `from` and heads for `to` (the block's target,
// which holds the edits of this block and of the time without blocks before it) rests at `to`,
// reached in the ramp's ticks, whatever else changed along with the switch.
TEST(NoteModeBlocks, AStageSwitchedOnRestsAtItsRampsTarget)
{
  enum class Along
  {
    kNothing,
    kOctaveShift, // the octave shift set along with the switch
    kGlideTime,   // a glide time of 500 ms set along with the switch
    kRestore,     // a restored patch switches the stage on with its own cutoff, 500 Hz
    kOnBefore,    // the stage followed notes in the block before: no switch in this one
  };
  struct Row
  {
    const char* name;
    double from;
    double to;
    Along along;
    double rest;        // Hz
    double ticksToRest; // 0: at rest at once
  };
  // 60 ticks of 16 samples at 96 kHz are the ramp's 10 ms.
  constexpr double kRampTicks = 60.0;
  const Row rows[] = {
    {"RampAtItsTargetRestsThereAtOnce", 1000.0, 1000.0, Along::kNothing, 1000.0, 0.0},
    {"RampStillMovingGlidesToItsTargetInTheRampsTicks", 2440.8, 352.3, Along::kNothing, 352.3, kRampTicks},
    {"RampUpwardsGlidesToItsTargetInTheRampsTicks", 352.3, 2440.8, Along::kNothing, 2440.8, kRampTicks},
    {"OctaveShiftSetAlongIsForTheNotesToCome", 2440.8, 352.3, Along::kOctaveShift, 352.3, kRampTicks},
    {"GlideTimeSetAlongLeavesTheRampsTicks", 2440.8, 352.3, Along::kGlideTime, 352.3, kRampTicks},
    {"RestoredCutoffIsWhereTheGlideRests", 2440.8, 352.3, Along::kRestore, 500.0, 0.0},
    {"StageOnBeforeKeepsItsPitch", 2440.8, 352.3, Along::kOnBefore, 2440.8, 0.0},
  };
  for (const Row& r : rows)
  {
    for (int stage = 0; stage < NoteModeController::kNumStages; ++stage)
    {
      SCOPED_TRACE(std::string(r.name) + ", stage " + std::to_string(stage));
      // The stage's note switch. The rows reach its octave shift at first + 2 and its glide time
      // at first + 5.
      const int first = NoteModeController::kStageFirstParam[static_cast<size_t>(stage)];
      test::FakeHost host;
      NoteModeController notes;
      std::array<double, 3> current = {r.from, r.from, r.from};
      std::array<double, 3> targets = current;
      NoteModeController::CutoffRamps ramps{
        {&current[0], &current[1], &current[2]}, {&targets[0], &targets[1], &targets[2]}, kRampTicks};
      const auto block = [&] {
        notes.takeSnapshots(host);
        notes.beginBlock(kOsRate, ramps);
      };
      // The switch goes on before the first block, so the second block carries no switch-on and
      // the glider keeps the pitch it took from the ramp's 2440.8.
      if (r.along == Along::kOnBefore)
        notes.onParamChanged(first, 1.0);
      block();

      // Set after the first block, as an edit carried into the next block's ramp target, while the
      // ramp's position stays at from.
      targets[static_cast<size_t>(stage)] = r.to;
      notes.onParamChanged(first, 1.0);
      if (r.along == Along::kOctaveShift)
        notes.onParamChanged(first + 2, 1.0);
      if (r.along == Along::kGlideTime)
        notes.onParamChanged(first + 5, 500.0);
      // Takes precedence over the ramp: the glide rests at the restored 500 Hz at once, with
      // length 0.
      if (r.along == Along::kRestore)
        notes.restartAtRestoredCutoff(stage, 500.0);
      block();

      const NoteGlider<double>& g = notes.glider(stage);
      const double rest = NoteGlider<double>::noteOf(r.rest);
      EXPECT_EQ(g.target(), rest);
      EXPECT_EQ(g.length(), r.ticksToRest);
      // Leaves the glider one tick short of a 60-tick glide so the check below can see it still
      // moving. With 0 ticks the loop and that check are skipped.
      for (int tick = 1; tick < static_cast<int>(r.ticksToRest); ++tick)
        notes.advanceTick(stage);
      if (r.ticksToRest > 0.0)
      {
        EXPECT_NE(g.current(), rest) << "one tick before the ramp's end";
        notes.advanceTick(stage);
      }
      EXPECT_EQ(g.current(), rest);
      // advanceTick returns the stage's cutoff in Hz, so at rest it gives back the row's rest
      // frequency.
      EXPECT_NEAR(notes.advanceTick(stage), r.rest, 1e-9 * r.rest);
    }
  }
}

// The octave shift set along with the switch moves the notes that come after it.
TEST(NoteModeBlocks, AShiftSetAlongWithTheSwitchMovesTheNextNote)
{
  test::FakeHost host;
  NoteModeController notes;
  double cutoff = 352.3;
  double target = cutoff;
  const NoteModeController::CutoffRamps ramps{{&cutoff, &cutoff, &cutoff}, {&target, &target, &target}, 60.0};
  notes.takeSnapshots(host);
  // A first block with the switch off, so the next block sees the switch-on together with the
  // shift.
  notes.beginBlock(kOsRate, ramps);
  notes.onParamChanged(par_main_midi_note_on, 1.0);
  notes.onParamChanged(par_main_note_oct_shift, 1.0);
  notes.takeSnapshots(host);
  notes.beginBlock(kOsRate, ramps);
  // The switch-on places the glider at the unshifted cutoff's note. The shift applies only to
  // notes that follow.
  EXPECT_EQ(notes.glider(0).current(), NoteGlider<double>::noteOf(352.3));
  // Note 60 shifted up one octave jumps to 72.
  notes.handleNoteMessage(noteMsg(true, 60, 1), kOsRate); // glide 0: a jump
  EXPECT_EQ(notes.glider(0).current(), 72.0);
}

// A stage that followed notes to 880 Hz, switched off and on again with its cutoff set to 352.3 Hz
// between: the glide rests at the cutoff set whether or not a block saw the off, and the pitch from
// before the off never reaches the cutoff, not even from a block that began with the switch on.
TEST(NoteModeBlocks, EverySwitchOnRestartsAtTheCutoffSetAndNoPitchFromBeforeIsStored)
{
  enum class Way
  {
    kNoBlockBetween,    // off, edit and on while no block runs (a stopped host)
    kBlockSeesTheOff,   // a block runs between the off and the on
    kPublishAfterTheOff // a block that began with the switch on publishes after the off, edit and on
  };
  struct Row
  {
    const char* name;
    Way way;
  };
  const Row rows[] = {
    {"NoBlockBetween", Way::kNoBlockBetween},
    {"ABlockSeesTheOff", Way::kBlockSeesTheOff},
    {"ABlockThatBeganOnPublishesAfterTheOffAndOn", Way::kPublishAfterTheOff},
  };
  constexpr double kSet = 352.3;
  for (const Row& r : rows)
  {
    for (int stage = 0; stage < NoteModeController::kNumStages; ++stage)
    {
      SCOPED_TRACE(std::string(r.name) + ", stage " + std::to_string(stage));
      const int first = NoteModeController::kStageFirstParam[static_cast<size_t>(stage)];
      test::FakeHost host;
      Recorder recorder;
      NoteModeController notes(&recorder);
      std::array<double, 3> current = {1000.0, 1000.0, 1000.0};
      std::array<double, 3> targets = current;
      const NoteModeController::CutoffRamps ramps{
        {&current[0], &current[1], &current[2]}, {&targets[0], &targets[1], &targets[2]}, 1.0};
      // One block: begin, advance the stage one tick, and publish, after which playedCutoff
      // reports that tick's pitch.
      const auto block = [&] {
        notes.takeSnapshots(host);
        notes.beginBlock(kOsRate, ramps);
        notes.advanceTick(stage);
        notes.publish();
      };
      notes.onParamChanged(first, 1.0);
      block();
      notes.handleNoteMessage(noteMsg(true, 81, 1), kOsRate); // 880 Hz, no glide
      block();
      ASSERT_EQ(notes.playedCutoff(stage), std::optional<double>(880.0));

      // A block begins while the switch is still on, and its publish comes only after the off, the
      // edit and the on.
      if (r.way == Way::kPublishAfterTheOff)
      {
        notes.takeSnapshots(host); // the block begins with the switch on
        notes.beginBlock(kOsRate, ramps);
        notes.advanceTick(stage);
      }
      notes.onParamChanged(first, 0.0);
      EXPECT_EQ(notes.playedCutoff(stage), std::nullopt) << "the pitch is forgotten at the off";
      if (r.way == Way::kBlockSeesTheOff)
        block();
      // Marks the cutoff as edited, then sets the ramp target to the new value. Both happen while
      // the stage is off.
      notes.cutoffSet(stage);
      targets[static_cast<size_t>(stage)] = kSet;
      notes.onParamChanged(first, 1.0);
      // The late publish must not store the 880 Hz from before the off.
      if (r.way == Way::kPublishAfterTheOff)
        notes.publish();
      EXPECT_EQ(notes.playedCutoff(stage), std::nullopt) << "no block has played since the switch-on";

      // A full block plays at the cutoff set, which the one-tick ramp reaches in that block's
      // tick.
      block();
      EXPECT_EQ(notes.glider(stage).target(), NoteGlider<double>::noteOf(kSet));
      EXPECT_EQ(notes.glider(stage).heldCount(), 0) << "the switch-on let go of the key";
      EXPECT_NEAR(notes.playedCutoff(stage).value_or(0.0), kSet, 1e-9 * kSet);
    }
  }
}

// A stage switched off goes on playing the pitch it played: its ramp's target becomes that pitch and
// the plug-in is asked to keep it, unless the cutoff was set since the switch went off or the morph
// field blends the cutoff.
TEST(NoteModeBlocks, ASwitchOffKeepsThePitchThatPlayedUnlessTheCutoffWasSetSince)
{
  enum class Since
  {
    kNothing,
    kCutoffSetAfterTheOff,
    kCutoffSetBeforeTheOff, // while the stage followed notes: the pitch played over it
    kFieldBlendsTheCutoff,
  };
  struct Row
  {
    const char* name;
    Since since;
    bool kept;
  };
  const Row rows[] = {
    {"Nothing", Since::kNothing, true},
    {"CutoffSetAfterTheOff", Since::kCutoffSetAfterTheOff, false},
    {"CutoffSetBeforeTheOff", Since::kCutoffSetBeforeTheOff, true},
    {"FieldBlendsTheCutoff", Since::kFieldBlendsTheCutoff, false},
  };
  // Equal to the ramps' starting value, so a target of kSet below shows the stage heading back to
  // its cutoff instead of staying at 880 Hz.
  constexpr double kSet = 1000.0;
  for (const Row& r : rows)
  {
    for (int stage = 0; stage < NoteModeController::kNumStages; ++stage)
    {
      SCOPED_TRACE(std::string(r.name) + ", stage " + std::to_string(stage));
      const int first = NoteModeController::kStageFirstParam[static_cast<size_t>(stage)];
      const int cutoffParam = NoteModeController::kStageCutoffParam[static_cast<size_t>(stage)];
      test::FakeHost host;
      Recorder recorder;
      NoteModeController notes(&recorder);
      std::array<double, 3> current = {kSet, kSet, kSet};
      std::array<double, 3> targets = current;
      const NoteModeController::CutoffRamps ramps{
        {&current[0], &current[1], &current[2]}, {&targets[0], &targets[1], &targets[2]}, 60.0};
      const auto block = [&] {
        notes.takeSnapshots(host);
        if (r.since == Since::kFieldBlendsTheCutoff)
        {
          ParamSnapshot snap;
          OutputStage out;
          applyMorphedValue(snap, out, notes.snapshots(), host, cutoffParam, kSet);
        }
        notes.beginBlock(kOsRate, ramps);
      };
      notes.onParamChanged(first, 1.0);
      block();
      notes.handleNoteMessage(noteMsg(true, 81, 1), kOsRate); // 880 Hz, no glide
      // One tick plays 880 Hz before the switch goes off.
      notes.advanceTick(stage);
      // An edit while the stage followed notes is played over, so the pitch is still kept.
      if (r.since == Since::kCutoffSetBeforeTheOff)
        notes.cutoffSet(stage);
      notes.onParamChanged(first, 0.0);
      // Only an edit after the off makes the stage return to the set cutoff.
      if (r.since == Since::kCutoffSetAfterTheOff)
        notes.cutoffSet(stage);
      block();

      const size_t s = static_cast<size_t>(stage);
      EXPECT_NEAR(current[s], 880.0, 1e-9) << "the ramp starts at the played pitch";
      if (r.kept)
      {
        EXPECT_NEAR(targets[s], 880.0, 1e-9) << "and stays there";
        EXPECT_EQ(recorder.kept, (std::vector<std::pair<int, double>>{{cutoffParam, 880.0}}));
        // The kept pitch is handed out once. The following call returns nothing in every row.
        EXPECT_NEAR(notes.takeKeptCutoff(stage).value_or(0.0), 880.0, 1e-9);
      }
      else
      {
        EXPECT_EQ(targets[s], kSet) << "it heads for the cutoff set";
        EXPECT_TRUE(recorder.kept.empty());
        EXPECT_EQ(notes.takeKeptCutoff(stage), std::nullopt);
      }
      EXPECT_EQ(notes.takeKeptCutoff(stage), std::nullopt) << "taken once";
    }
  }
}

// The plug-in's main thread stores a kept pitch only while nothing set the cutoff since.
TEST(NoteModeBlocks, AKeptPitchGivesWayToACutoffSetBeforeTheMainThreadTakesIt)
{
  test::FakeHost host;
  NoteModeController notes;
  double cutoff = 1000.0, target = 1000.0;
  const NoteModeController::CutoffRamps ramps{{&cutoff, &cutoff, &cutoff}, {&target, &target, &target}, 60.0};
  notes.onParamChanged(par_main_midi_note_on, 1.0);
  notes.takeSnapshots(host);
  notes.beginBlock(kOsRate, ramps);
  notes.handleNoteMessage(noteMsg(true, 81, 1), kOsRate);
  notes.advanceTick(0);
  notes.onParamChanged(par_main_midi_note_on, 0.0);
  notes.takeSnapshots(host);
  notes.beginBlock(kOsRate, ramps);
  // A cutoff edit after the block that saw the off, but before the main thread takes the pitch,
  // cancels the kept value.
  notes.cutoffSet(0); // a host's write lands before the idle tick
  EXPECT_EQ(notes.takeKeptCutoff(0), std::nullopt);
}

} // namespace
} // namespace zarvo
