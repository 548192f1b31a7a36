// The preset strip on the recording backend with synthetic input: zones, stepping with wrap-around,
// labels and path fitting, the collapsed strip, hover texts and the file dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "IGfx/Controls/IPanelControl.h"
#include "tests/gfx_harness/editor_session.h"
#include "tests/utils/ui/fake_preset_library.h"
#include "utils/ui/PresetStripControl.h"

namespace zarvo::ui::test {
namespace {

using namespace plugkit::gfx;
using plugkit::gfx::test::EditorSession;
using plugkit::gfx::test::HeadlessPlatform;

// 7 px per byte on the recording backend.
IVStyle stripStyle()
{
  // PR and HL get distinct near-black colours, (1,2,3) and (4,5,6), so press and hover fills can
  // be picked out of the recorded draw calls by colour alone.
  IVStyle style;
  style.valueText = IText(14.f, IColor(255, 200, 200, 200), "RobotoMono-Regular");
  style.colorSpec.SetColor(EVColor::BG, IColor(255, 40, 40, 40));
  style.colorSpec.SetColor(EVColor::PR, IColor(255, 1, 2, 3));
  style.colorSpec.SetColor(EVColor::FR, IColor(255, 90, 90, 90));
  style.colorSpec.SetColor(EVColor::HL, IColor(255, 4, 5, 6));
  return style;
}

// The strip spans x 100 to 700 (600 wide) and y 10 to 30, and every expected zone below spans that
// same height.
constexpr IRECT kStripRect{100.f, 10.f, 700.f, 30.f}; // 20 high

class PresetStrip : public ::testing::Test
{
protected:
  PresetStripControl& make()
  {
    // Mouse-over is enabled so Hover input sets hoveredZone. The strip is forced expanded, which
    // every test assumes until it sets collapsed itself.
    s.G().EnableMouseOver(true);
    s.Attach<IPanelControl>(s.G().GetBounds(), COLOR_BLACK); // index 0 is never hovered
    strip = s.Attach<PresetStripControl>(kStripRect, lib, stripStyle());
    strip->collapsed = false;
    return *strip;
  }
  void click(int zone)
  {
    // Clicks the centre of the zone's current rect, as laid out by the strip's present settings.
    const IRECT r = strip->zoneRect(zone);
    s.Input().Click(r.MW(), r.MH());
  }
  std::vector<plugkit::gfx::test::DrawCall> drawn()
  {
    // Clears the recorder and draws only the strip, so the returned calls hold this strip's
    // drawing alone, with nothing from the panel or earlier frames.
    s.recorder.Clear();
    strip->Draw(s.G());
    return s.recorder.Calls();
  }

  EditorSession s;
  // Three factory names then one user name give indices 0 to 3; stepping wraps between 0 and 3.
  FakePresetLibrary lib{{"BASS/DEEP SUB", "LEAD/SAW", "PAD"}, {"mine"}};
  PresetStripControl* strip = nullptr;
};

// Describes one layout: the button width (0 for automatic), whether the optional buttons show,
// whether redo shows, and the expected horizontal extent of selected zones.
struct ZoneCase
{
  const char* name;
  float buttonWidth;
  bool showAll;
  bool redo;
  std::vector<std::pair<int, IRECT>> zones;
};

class PresetStripZones : public PresetStrip, public ::testing::WithParamInterface<ZoneCase>
{};

TEST_P(PresetStripZones, AreLaidOutFromTheRightEdge)
{
  PresetStripControl& st = make();
  // All four optional buttons follow showAll, and redo is forced off when showAll is false. That
  // case is left with collapse, previous, name and next only.
  st.buttonWidth = GetParam().buttonWidth;
  st.showRedo = GetParam().redo;
  st.showSaveLoad = st.showUndo = st.showOpenFolder = st.showAddFolder = GetParam().showAll;
  if (!GetParam().showAll)
    st.showRedo = false;
  // Each listed zone must match within 1e-3 horizontally, span the strip's full height, and be
  // what hitZone returns at its centre.
  for (const auto& [zone, rect] : GetParam().zones)
  {
    const IRECT got = st.zoneRect(zone);
    EXPECT_NEAR(got.L, rect.L, 1e-3) << "zone " << zone;
    EXPECT_NEAR(got.R, rect.R, 1e-3) << "zone " << zone;
    EXPECT_EQ(got.T, 10.f);
    EXPECT_EQ(got.B, 30.f);
    EXPECT_EQ(st.hitZone(rect.MW(), 20.f), zone);
  }
}

// With automatic width, collapse is 24 units, previous and next 36, and each of the five optional
// buttons 56: 700 − 5·56 = 420, so next runs 384–420 and the name takes the rest, 160–384. With
// 34.2 and redo shown, buttons run leftward from 700: 665.8, 631.6, 597.4, 563.2, 529, 494.8, and
// next keeps its 36, starting at 458.8. Without optional buttons, next ends at the edge and the
// name reaches 664.
INSTANTIATE_TEST_SUITE_P(Widths, PresetStripZones,
                         ::testing::Values(ZoneCase{"automatic",
                                                    0.f,
                                                    true,
                                                    false,
                                                    {{PresetStripControl::kCollapse, {100, 10, 124, 30}},
                                                     {PresetStripControl::kPrevious, {124, 10, 160, 30}},
                                                     {PresetStripControl::kName, {160, 10, 384, 30}},
                                                     {PresetStripControl::kNext, {384, 10, 420, 30}},
                                                     {PresetStripControl::kUndo, {420, 10, 476, 30}},
                                                     {PresetStripControl::kSave, {476, 10, 532, 30}},
                                                     {PresetStripControl::kLoad, {532, 10, 588, 30}},
                                                     {PresetStripControl::kOpenFolder, {588, 10, 644, 30}},
                                                     {PresetStripControl::kAddFolder, {644, 10, 700, 30}}}},
                                           ZoneCase{"editor_widths_with_redo",
                                                    34.2f,
                                                    true,
                                                    true,
                                                    {{PresetStripControl::kNext, {458.8f, 10, 494.8f, 30}},
                                                     {PresetStripControl::kUndo, {494.8f, 10, 529.f, 30}},
                                                     {PresetStripControl::kRedo, {529.f, 10, 563.2f, 30}},
                                                     {PresetStripControl::kSave, {563.2f, 10, 597.4f, 30}},
                                                     {PresetStripControl::kAddFolder, {665.8f, 10, 700, 30}}}},
                                           ZoneCase{"no_optional_buttons",
                                                    0.f,
                                                    false,
                                                    false,
                                                    {{PresetStripControl::kName, {160, 10, 664, 30}},
                                                     {PresetStripControl::kNext, {664, 10, 700, 30}}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetStrip, CollapsedToggleTakesItsOwnWidthAndNothingElseIsHit)
{
  PresetStripControl& st = make();
  st.collapsed = true;
  st.collapsedToggleWidth = 55.f;
  // Collapsed, the toggle takes collapsedToggleWidth from the left edge, 100 to 155. No other x is
  // hit, the name zone is an empty rect, and a click where the name was calls nothing on the
  // library.
  EXPECT_EQ(st.zoneRect(PresetStripControl::kCollapse), IRECT(100, 10, 155, 30));
  EXPECT_EQ(st.hitZone(154.f, 20.f), PresetStripControl::kCollapse);
  for (float x : {160.f, 300.f, 690.f})
    EXPECT_EQ(st.hitZone(x, 20.f), PresetStripControl::kNone);
  EXPECT_EQ(st.nameZoneRect(), IRECT(0, 10, 0, 30));
  s.Input().Click(300.f, 20.f);
  EXPECT_TRUE(lib.calls.empty());
}

// Holds the current index before the click, the zone clicked, and the index the single navigateTo
// must carry.
struct StepCase
{
  const char* name;
  int current;
  int zone;
  int expected;
};

class PresetStripSteps : public PresetStrip, public ::testing::WithParamInterface<StepCase>
{};

TEST_P(PresetStripSteps, CallTheLibraryAndWrap)
{
  make();
  lib.current = GetParam().current;
  click(GetParam().zone);
  // Each click makes exactly one library call.
  ASSERT_EQ(lib.calls.size(), 1u);
  EXPECT_EQ(lib.calls[0], "navigateTo " + std::to_string(GetParam().expected));
}

// With four entries (0 to 3), previous from 0 gives 3 and next from 3 gives 0. A current of −1, a
// patch outside the list, steps to the last entry on previous and to the first on next.
INSTANTIATE_TEST_SUITE_P(
  Wrap, PresetStripSteps,
  ::testing::Values(StepCase{"next_from_middle", 1, PresetStripControl::kNext, 2},
                    StepCase{"previous_from_middle", 2, PresetStripControl::kPrevious, 1},
                    StepCase{"previous_from_first_goes_to_last", 0, PresetStripControl::kPrevious, 3},
                    StepCase{"next_from_last_goes_to_first", 3, PresetStripControl::kNext, 0},
                    StepCase{"previous_from_custom_goes_to_last", -1, PresetStripControl::kPrevious, 3},
                    StepCase{"next_from_custom_goes_to_first", -1, PresetStripControl::kNext, 0}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetStrip, StepsEvenWhileLockedNotWithAnEmptyListAndTwiceOnADoubleClick)
{
  make();
  lib.current = 0;
  lib.navLocked = true; // dimmed, but the library's own hooks decide
  click(PresetStripControl::kNext);
  EXPECT_EQ(lib.calls, std::vector<std::string>{"navigateTo 1"});

  lib.calls.clear();
  // current here follows each navigateTo, so from 1 the click steps to 2 and the double click
  // counts as one more step, to 3.
  const IRECT next = strip->zoneRect(PresetStripControl::kNext);
  s.Input().Click(next.MW(), next.MH());
  s.Input().DoubleClick(next.MW(), next.MH());
  EXPECT_EQ(lib.calls, (std::vector<std::string>{"navigateTo 2", "navigateTo 3"}));
  // The double click's release reaches the strip: the zone is not left drawn pressed.
  s.Input().Release(next.MW(), next.MH());
  EXPECT_EQ(strip->pressedZone, PresetStripControl::kNone);

  FakePresetLibrary empty;
  // The empty library's strip lays out its own zones, but a click on next calls nothing.
  auto* bare = s.Attach<PresetStripControl>(IRECT(100, 50, 700, 70), empty, stripStyle());
  bare->collapsed = false;
  const IRECT r = bare->zoneRect(PresetStripControl::kNext);
  s.Input().Click(r.MW(), r.MH());
  EXPECT_TRUE(empty.calls.empty());
}

TEST_F(PresetStrip, UndoRedoFolderAndNameClicksGoWhereTheyBelong)
{
  make();
  strip->showRedo = true;
  int nameClicks = 0;
  // The name zone goes to onNameClicked rather than the library, so only undo, redo and openFolder
  // show up in the calls.
  strip->onNameClicked = [&] { ++nameClicks; };
  click(PresetStripControl::kUndo);
  click(PresetStripControl::kRedo);
  click(PresetStripControl::kOpenFolder);
  click(PresetStripControl::kName);
  EXPECT_EQ(lib.calls, (std::vector<std::string>{"undo", "redo", "openFolder"}));
  EXPECT_EQ(nameClicks, 1);

  // With navigation locked, a name click no longer reaches the callback.
  lib.navLocked = true;
  click(PresetStripControl::kName);
  EXPECT_EQ(nameClicks, 1);
}

TEST_F(PresetStrip, CollapseToggleFlipsAndReportsUnlessNotCollapsible)
{
  make();
  std::vector<bool> reported;
  // Each toggle reports the new state: the first click collapses (true), the second expands
  // (false).
  strip->onCollapseToggled = [&](bool c) { reported.push_back(c); };
  click(PresetStripControl::kCollapse);
  click(PresetStripControl::kCollapse);
  EXPECT_EQ(reported, (std::vector<bool>{true, false}));

  // When the strip is not collapsible, a click neither flips collapsed nor reports.
  strip->collapsible = false;
  click(PresetStripControl::kCollapse);
  EXPECT_FALSE(strip->collapsed);
  EXPECT_EQ(reported.size(), 2u);
  // The toggle is drawn dimmed: frame and glyph at alpha 89.
  bool dimmedGlyph = false, dimmedFrame = false;
  for (const auto& c : drawn())
  {
    // "<<" is the toggle's text while the strip is expanded.
    if (c.op == "DoDrawText" && c.text == "<<")
      dimmedGlyph = c.color.A == 89;
    if (c.op == "PathStroke" && c.color.A == 89)
      dimmedFrame = true;
  }
  EXPECT_TRUE(dimmedGlyph);
  EXPECT_TRUE(dimmedFrame);
}

TEST_F(PresetStrip, CollapsedStripDrawsOnlyItsBackgroundAndToggle)
{
  make();
  strip->collapsed = true;
  strip->collapsedToggleWidth = 55.f;
  const auto calls = drawn();
  std::vector<std::string> texts;
  int fills = 0;
  for (const auto& c : calls)
  {
    if (c.op == "DoDrawText")
      texts.push_back(c.text);
    if (c.op == "PathFill")
      ++fills;
  }
  // Collapsed, the toggle shows ">>", and no other text is drawn.
  EXPECT_EQ(texts, std::vector<std::string>{">>"});
  EXPECT_EQ(fills, 1);                          // the background; no hover, no press
  EXPECT_EQ(s.recorder.Count("PathStroke"), 1); // the toggle's frame
}

struct LabelCase
{
  const char* name;
  int current;
  bool edited;
  bool showNumbers;
  std::string expected;
};

class PresetStripLabels : public PresetStrip, public ::testing::WithParamInterface<LabelCase>
{};

TEST_P(PresetStripLabels, ShowNumberGroupNameAndMarker)
{
  // The names are set before make. Six one-letter names push "BASS/DEEP SUB" to index 6, so its
  // number reads 7.
  lib.factoryNames = {"a", "b", "c", "d", "e", "f", "BASS/DEEP SUB"};
  lib.userNames = {"mine/warm"};
  make();
  strip->showNumbers = GetParam().showNumbers;
  lib.current = GetParam().current;
  lib.edited = GetParam().edited;
  // The text drawn in the name zone must equal the prefix followed by the label.
  const auto [label, prefix] = strip->labelAndPrefix();
  EXPECT_EQ(prefix + label, GetParam().expected);
  std::string shown;
  for (const auto& c : drawn())
    if (c.op == "DoDrawText" && c.rect == strip->zoneRect(PresetStripControl::kName))
      shown = c.text;
  EXPECT_EQ(shown, GetParam().expected);
}

// Factory entries get their one-based number, so index 6 reads "7 : ". The user entry at 7 gets no
// number, and " *" marks an edited preset. A current of −1 reads "custom preset" with no marker,
// even when edited.
INSTANTIATE_TEST_SUITE_P(Cases, PresetStripLabels,
                         ::testing::Values(LabelCase{"modified_factory", 6, true, true, "7 : BASS/DEEP SUB *"},
                                           LabelCase{"factory_without_numbers", 6, false, false, "BASS/DEEP SUB"},
                                           LabelCase{"user_preset_has_no_number", 7, true, true, "mine/warm *"},
                                           LabelCase{"custom_patch_never_marked", -1, true, true, "custom preset"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetStrip, NameOverrideReplacesTheLabelWithoutNumber)
{
  make();
  strip->showNumbers = true;
  lib.current = 1;
  // An override drops the number prefix. An empty name with the edited flag reads "custom preset
  // *", and a named override shows its name unmarked.
  std::optional<PresetStripControl::NameOverride> answer = PresetStripControl::NameOverride{"", true};
  strip->nameOverride = [&] { return answer; };
  EXPECT_EQ(strip->labelAndPrefix(), (std::pair<std::string, std::string>{"custom preset *", ""}));
  answer = PresetStripControl::NameOverride{"LEAD/SAW", false};
  EXPECT_EQ(strip->labelAndPrefix(), (std::pair<std::string, std::string>{"LEAD/SAW", ""}));
  answer.reset();
  // With the override reset, index 1 gets its own name back with the prefix "2 : ".
  EXPECT_EQ(strip->labelAndPrefix(), (std::pair<std::string, std::string>{"LEAD/SAW", "2 : "}));
}

struct FitCase
{
  const char* name;
  std::string label;
  float maxWidth;
  std::string expected;
};

class PresetStripFit : public PresetStrip, public ::testing::WithParamInterface<FitCase>
{};

TEST_P(PresetStripFit, DropsLeadingFoldersThenTheNamesFront)
{
  const IText style(14.f, COLOR_WHITE); // 7 px per byte
  EXPECT_EQ(PresetStripControl::fitPathLabel(s.G(), style, GetParam().label, GetParam().maxWidth), GetParam().expected);
}

// At 7 px per byte, the 21-byte path is 147 px and fits at 147. Below that, leading folders give
// way to "..." one at a time: 133, 98 and 56 px. Then the name loses its slash and first byte
// together, giving "...ame" at 42 px, then one byte per cut: 35 and 28 px. At 10 px "..." (21 px)
// is still returned. The 9-byte multibyte label becomes "...xyz" (42 px) at 49, dropping the
// two-byte character whole.
INSTANTIATE_TEST_SUITE_P(
  Widths, PresetStripFit,
  ::testing::Values(FitCase{"fits", "alpha/beta/gamma/name", 147.f, "alpha/beta/gamma/name"},
                    FitCase{"first_folder_dropped", "alpha/beta/gamma/name", 146.f, ".../beta/gamma/name"},
                    FitCase{"two_folders_dropped", "alpha/beta/gamma/name", 100.f, ".../gamma/name"},
                    FitCase{"only_the_name", "alpha/beta/gamma/name", 60.f, ".../name"},
                    FitCase{"name_cut_once", "alpha/beta/gamma/name", 50.f, "...ame"},
                    FitCase{"name_cut_twice", "alpha/beta/gamma/name", 40.f, "...me"},
                    FitCase{"name_cut_thrice", "alpha/beta/gamma/name", 30.f, "...e"},
                    FitCase{"nothing_fits", "alpha/beta/gamma/name", 10.f, "..."},
                    FitCase{"empty_stays_empty", "", 0.f, ""},
                    FitCase{"multibyte_never_halved", "abcd\xC3\xA9xyz", 49.f, "...xyz"}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetStrip, HoverTextsFollowTheZoneAndTheNameHasNone)
{
  make();
  strip->showRedo = true;
  // Tooltips are indexed in zone order, from tip0 for collapse through tip8 for add folder.
  for (size_t i = 0; i < strip->zoneTooltips.size(); ++i)
    strip->zoneTooltips[i] = "tip" + std::to_string(i);
  const std::vector<std::pair<int, std::string>> cases = {
    {PresetStripControl::kCollapse, "tip0"},  {PresetStripControl::kPrevious, "tip1"},
    {PresetStripControl::kNext, "tip2"},      {PresetStripControl::kUndo, "tip3"},
    {PresetStripControl::kRedo, "tip4"},      {PresetStripControl::kSave, "tip5"},
    {PresetStripControl::kLoad, "tip6"},      {PresetStripControl::kOpenFolder, "tip7"},
    {PresetStripControl::kAddFolder, "tip8"}, {PresetStripControl::kName, ""}};
  // Hovering each zone's centre sets hoveredZone. The name zone has no text, and its tooltip rect
  // is the whole strip, the same rect given once the mouse leaves.
  for (const auto& [zone, text] : cases)
  {
    const IRECT r = strip->zoneRect(zone);
    s.Input().Hover(r.MW(), r.MH());
    EXPECT_EQ(strip->hoveredZone, zone);
    EXPECT_STREQ(strip->hoveredTooltip(), text.c_str());
    EXPECT_EQ(strip->hoveredTooltipRect(), zone == PresetStripControl::kName ? kStripRect : r);
  }
  s.Input().Leave();
  EXPECT_EQ(strip->hoveredZone, PresetStripControl::kNone);
  EXPECT_STREQ(strip->hoveredTooltip(), "");
  EXPECT_EQ(strip->hoveredTooltipRect(), kStripRect);
}

TEST_F(PresetStrip, HoverAndPressFillOnlyEnabledButtons)
{
  make();
  // With undo disabled, hovering it draws no HL fill.
  lib.undoable = false;
  const IRECT undo = strip->zoneRect(PresetStripControl::kUndo);
  s.Input().Hover(undo.MW(), undo.MH());
  int highlightFills = 0;
  for (const auto& c : drawn())
    highlightFills += c.op == "PathFill" && c.color == IColor(255, 4, 5, 6);
  EXPECT_EQ(highlightFills, 0);

  // Enabling undo with the mouse unmoved gives exactly one HL fill, since hoveredZone still holds
  // undo.
  lib.undoable = true;
  highlightFills = 0;
  for (const auto& c : drawn())
    highlightFills += c.op == "PathFill" && c.color == IColor(255, 4, 5, 6);
  EXPECT_EQ(highlightFills, 1);

  // While pressed, the zone is filled with PR; the release clears pressedZone.
  s.Input().Press(undo.MW(), undo.MH());
  EXPECT_EQ(strip->pressedZone, PresetStripControl::kUndo);
  int pressFills = 0;
  for (const auto& c : drawn())
    pressFills += c.op == "PathFill" && c.color == IColor(255, 1, 2, 3);
  EXPECT_EQ(pressFills, 1);
  s.Input().Release(undo.MW(), undo.MH());
  EXPECT_EQ(strip->pressedZone, PresetStripControl::kNone);
}

TEST_F(PresetStrip, LockedNavigationDimsSteppingAndNameLockedLoadDimsLoad)
{
  make();
  lib.current = 1;
  lib.navLocked = true;
  lib.loadLocked = true;
  // Each drawn text maps to its alpha. Index 1 draws as "LEAD/SAW" with no number prefix. Locked
  // navigation dims previous, next and the name; the load lock dims load only.
  std::map<std::string, int> alpha;
  for (const auto& c : drawn())
    if (c.op == "DoDrawText")
      alpha[c.text] = c.color.A;
  EXPECT_EQ(alpha["<"], 89);
  EXPECT_EQ(alpha[">"], 89);
  EXPECT_EQ(alpha["LEAD/SAW"], 89);
  EXPECT_EQ(alpha["load"], 89);
  EXPECT_EQ(alpha["save"], 255);
  EXPECT_EQ(alpha["dir"], 255);
}

TEST_F(PresetStrip, DialogsReachTheLibraryAndCancelChangesNothing)
{
  // The user folder, two levels deep, is removed first, so the is_directory check after the clicks
  // sees the folder that saving created.
  lib.userFolder = ::testing::TempDir() + "strip_user_presets/a/b";
  std::filesystem::remove_all(lib.userFolder);
  make();
  // Answers are used in order, one per dialog. Save gets /x/p.fxp and load gets /y/q.fxp. Add
  // folder uses only the folder /z of an answer with an empty file, and nullopt cancels the second
  // load.
  s.platform.fileAnswers.push_back(HeadlessPlatform::FileAnswer{"/x/p.fxp", "/x"});
  s.platform.fileAnswers.push_back(HeadlessPlatform::FileAnswer{"/y/q.fxp", "/y"});
  s.platform.fileAnswers.push_back(HeadlessPlatform::FileAnswer{"", "/z"});
  s.platform.fileAnswers.push_back(std::nullopt);
  click(PresetStripControl::kSave);
  click(PresetStripControl::kLoad);
  click(PresetStripControl::kAddFolder);
  click(PresetStripControl::kLoad); // cancelled: nothing
  EXPECT_EQ(lib.calls, (std::vector<std::string>{"save /x/p.fxp", "load /y/q.fxp", "addFolder /z"}));
  // The save and load dialogs ask for "fxp", and the folder dialog for no extension.
  EXPECT_EQ(s.platform.fileDialogExtensions, (std::vector<std::string>{"fxp", "fxp", "", "fxp"}));
  EXPECT_TRUE(std::filesystem::is_directory(lib.userFolder)); // saving creates the user folder first
  EXPECT_FALSE(strip->dialogOpen());
}

TEST_F(PresetStrip, OneDialogAtATimeEvenOnADoubleClick)
{
  make();
  // Deferred dialogs hold their answers until the platform's tasks are drained.
  s.platform.deferDialogs = true;
  s.platform.fileAnswers.push_back(HeadlessPlatform::FileAnswer{"/x/p.fxp", "/x"});
  s.platform.fileAnswers.push_back(HeadlessPlatform::FileAnswer{"/x/second.fxp", "/x"});
  const IRECT save = strip->zoneRect(PresetStripControl::kSave);
  // While the save dialog is pending, the double click and the load click open nothing more: only
  // one extension is recorded.
  s.Input().Click(save.MW(), save.MH());
  s.Input().DoubleClick(save.MW(), save.MH());
  click(PresetStripControl::kLoad);
  EXPECT_TRUE(strip->dialogOpen());
  EXPECT_EQ(s.platform.fileDialogExtensions.size(), 1u);
  // Draining delivers the first answer to the save alone. The later load opens a new dialog and
  // takes the second queued answer.
  s.platform.tasks.Drain();
  EXPECT_EQ(lib.calls, std::vector<std::string>{"save /x/p.fxp"});
  EXPECT_FALSE(strip->dialogOpen());
  click(PresetStripControl::kLoad);
  s.platform.tasks.Drain();
  EXPECT_EQ(lib.calls.back(), "load /x/second.fxp");
}

TEST_F(PresetStrip, AnAnswerAfterTheStripIsGoneStillReachesTheLibrary)
{
  make();
  s.platform.deferDialogs = true;
  s.platform.fileAnswers.push_back(HeadlessPlatform::FileAnswer{"/x/p.fxp", "/x"});
  click(PresetStripControl::kSave);
  // All controls, the strip included, are removed while the answer is pending.
  s.G().RemoveAllControls(); // the editor rebuilt its controls while the dialog was open
  s.platform.tasks.Drain();
  EXPECT_EQ(lib.calls, std::vector<std::string>{"save /x/p.fxp"});
}

// An idle editor draws nothing: the strip is dirty only when what it shows has changed.
TEST_F(PresetStrip, IsDirtyOnlyWhenWhatItShowsChanged)
{
  make();
  struct Case
  {
    const char* name;
    std::function<void()> change;
  };
  // The changes build on each other: each case sets or toggles one thing the strip shows, on top
  // of the earlier cases.
  const Case cases[] = {
    {"another preset", [this] { lib.current = 1; }},
    {"undo becomes possible", [this] { lib.undoable = !lib.undoable; }},
    {"navigation locked", [this] { lib.navLocked = !lib.navLocked; }},
    {"collapsed", [this] { strip->collapsed = !strip->collapsed; }},
    {"hovered zone", [this] { strip->hoveredZone = PresetStripControl::kNext; }},
  };
  for (const Case& c : cases)
  {
    // The first Tick draws whatever is pending. Right after it the strip must be clean, and a
    // second Tick must return false, drawing nothing, until the change dirties the strip.
    s.G().Tick();
    EXPECT_FALSE(strip->IsDirty()) << c.name << ": nothing changed since the last frame";
    EXPECT_FALSE(s.G().Tick()) << c.name << ": an idle frame draws nothing";
    c.change();
    EXPECT_TRUE(strip->IsDirty()) << c.name;
  }
}

} // namespace
} // namespace zarvo::ui::test
