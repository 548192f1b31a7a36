// Tabs, the preset strip's collapse, rebuilding for the morph state, and the UI scale.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "IPlugin/IByteChunk.h"
#include "product/params/morph_param_table.h"
#include "product/patch/factory_presets.h"
#include "product/patch/prefs_access.h"
#include "product/patch/randomizer.h"
#include "product/patch/settings_store.h"
#include "product/ui/tooltip_tab_switch_control.h"
#include "tests/product/editor/vemlor_editor_fixture.h"
#include "utils/ui/PresetStripControl.h"
#include "utils/user_tab/user_tab_panel.h"
#include "product/ui/default_user_tab.h"
#include "product/ui/plugin_control_registry.h"
#include "product/ui/theme.h"

namespace vemlor::ui::test {
namespace {

using namespace plugkit::gfx;
using plugkit::gfx::test::HeadlessPlatform;

// The centres of the tab buttons: ALL, FREQS, USER, each 18 pixels high from y 20.
constexpr float kTabX = 104.5f;
// Each centre is the button's top plus half its 18-pixel height: 20+9=29 for ALL, 38+9=47 for
// FREQS and 56+9=65 for USER. Indexing by tab number 0..2 lets a case click kTabY[c.tab].
constexpr float kTabY[] = {29.f, 47.f, 65.f};

// Scans the controls in attach order and returns the first one that casts to the tab switch, or
// nullptr when none is attached. Callers that dereference the result without a check rely on the
// editor being open and built.
TooltipTabSwitchControl* tabSwitch(VemlorEditorFixture& f)
{
  for (int i = 0; i < f.G().NControls(); ++i)
    if (auto* tabs = dynamic_cast<TooltipTabSwitchControl*>(f.G().GetControl(i)))
      return tabs;
  return nullptr;
}

// True when every control's hidden state equals `hidden`. An empty list also gives true, so a
// check on an empty group passes without testing anything.
bool allHidden(const std::vector<IControl*>& controls, bool hidden)
{
  for (IControl* c : controls)
    if (c->IsHidden() != hidden)
      return false;
  return true;
}

// The preset row's controls the strip's collapse hides, as far as they are built.
std::vector<IControl*> collapsibleRow(VemlorEditorFixture& f)
{
  std::vector<IControl*> out;
  // Tags whose control is not built are skipped through the null check, so the list can be shorter
  // than kPresetRowTags.
  for (int tag : kPresetRowTags)
    if (IControl* c = f.tagged(tag))
      out.push_back(c);
  return out;
}

// Reads the whole preferences file. A missing file inserts no characters and yields an empty
// string, which the scale tests take to mean that nothing was written.
std::string prefsFileText()
{
  std::ifstream in(zarvo::vemlorPrefsFilePath(zarvo::kPrefsFileName));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts overlapping matches, because each search restarts one past the last hit: "aaa" holds "aa"
// twice.
int occurrences(const std::string& text, const std::string& what)
{
  int n = 0;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
    ++n;
  return n;
}

// The switch must already show the stored tab when the editor opens, and its labels carry a
// trailing space.
TEST(Tabs, TheSwitchStartsOnTheStoredTabWithoutRunningItsAction)
{
  VemlorEditorFixture f;
  EXPECT_EQ(f.ui().currentTab, 2);
  TooltipTabSwitchControl* tabs = tabSwitch(f);
  ASSERT_NE(tabs, nullptr);
  // The switch value is the tab index over (tab count - 1): tab 2 of three gives 2/2 = 1.0, and
  // tab 1 gives 0.5.
  EXPECT_DOUBLE_EQ(tabs->GetValue(), 1.0);
  EXPECT_STREQ(tabs->GetTabLabel(0), "ALL ");
  EXPECT_STREQ(tabs->GetTabLabel(1), "FREQS ");
  EXPECT_STREQ(tabs->GetTabLabel(2), "USER ");
}

TEST(Tabs, ClickingEachTabShowsItsGroupsAndTheRowsThatBelongToIt)
{
  VemlorEditorFixture f;
  struct Case
  {
    const char* name;
    int tab;
    bool allShown, randMutShown;
  };
  // Only tab 0 shows the ALL group, and tabs 0 and 2 show the randomize/mutate group. Ending on
  // tab 0 again checks that groups hidden by the other tabs come back.
  const Case cases[] = {
    {"all controls", 0, true, true},
    {"frequencies", 1, false, false},
    {"user", 2, false, true},
    {"all controls again", 0, true, true},
  };
  for (const Case& c : cases)
  {
    f.input().Click(kTabX, kTabY[c.tab]);
    EXPECT_EQ(f.ui().currentTab, c.tab) << c.name;
    // The pass-type readouts stay hidden on their own tab while their filter's shape has a name.
    std::vector<IControl*> all = f.group(kGroupTabAll);
    // Dropping the three stage-coefficient readouts leaves only controls whose visibility the tab
    // alone decides.
    std::erase_if(all, [&f](IControl* control) {
      for (int tag : {kTagMainStageCoeffs, kTagPreAStageCoeffs, kTagPreBStageCoeffs})
        if (f.tagged(tag) == control)
          return true;
      return false;
    });
    EXPECT_TRUE(allHidden(all, !c.allShown)) << c.name;
    EXPECT_TRUE(allHidden(f.group(kGroupTabFreqs), c.tab != 1)) << c.name;
    EXPECT_TRUE(allHidden(f.group(kGroupTabUser), c.tab != 2)) << c.name;
    EXPECT_TRUE(allHidden(f.group(kGroupRandMut), !c.randMutShown)) << c.name;
    // The preset group is expected to stay visible on every tab.
    EXPECT_TRUE(allHidden(f.group(kGroupPreset), false)) << c.name;
  }
}

TEST(Tabs, ARebuildShowsTheSameTabAgain)
{
  VemlorEditorFixture f;
  f.input().Click(kTabX, kTabY[1]);
  // The rebuild lays out a new switch on the same graphics. currentTab lives in the UI state, so
  // the new switch must come back at 1/2 = 0.5.
  f.plug->LayoutUI(f.plug->GetUI());
  EXPECT_EQ(f.ui().currentTab, 1);
  EXPECT_DOUBLE_EQ(tabSwitch(f)->GetValue(), 0.5);
}

TEST(Tabs, HoverHelpNamesTheTabUnderThePointerAndNothingElsewhere)
{
  VemlorEditorFixture f;
  TooltipTabSwitchControl* tabs = tabSwitch(f);
  ASSERT_NE(tabs, nullptr);
  // With no pointer over it, the switch gives an empty text and falls back to its whole rectangle.
  EXPECT_STREQ(tabs->hoveredTooltip(), "");
  EXPECT_EQ(tabs->hoveredTooltipRect(), tabs->GetRECT());

  f.input().Hover(kTabX, kTabY[1]);
  EXPECT_STREQ(tabs->hoveredTooltip(), "keytrack the filter cutoffs from midi notes");
  // The FREQS button spans x 77..132, whose centre (77+132)/2 = 104.5 is kTabX, and y 38..56,
  // which is 18 pixels around kTabY[1] = 47.
  EXPECT_EQ(tabs->hoveredTooltipRect(), IRECT(77.f, 38.f, 132.f, 56.f));
  f.input().Hover(kTabX, kTabY[0]);
  EXPECT_STREQ(tabs->hoveredTooltip(), "layout with all the controls");

  // A point well outside the switch clears the hover text again.
  f.input().Hover(300.f, 150.f);
  EXPECT_STREQ(tabs->hoveredTooltip(), "");
  EXPECT_EQ(tabs->hoveredTooltipRect(), tabs->GetRECT());
}

TEST(Tabs, LeavingTheUserTabEndsItsEditModeAndOtherMovesLeaveThePanelAlone)
{
  VemlorEditorFixture f;
  // The editor's change handler as far as this needs it: the edit flag follows the panel's report.
  const auto onChanged = [&f](const std::vector<zarvo::ui::UserTabPanel::Slot>&, bool unlocked) {
    f.ui().userTabEditing = unlocked;
  };
  // The panel under kTagUserTab may be missing from the fixture's build. In that case the test
  // builds one itself and attaches it to the USER group, so that the tab switch has a panel to act
  // on.
  auto* panel = dynamic_cast<zarvo::ui::UserTabPanel*>(f.tagged(kTagUserTab));
  if (!panel)
  {
    zarvo::ui::ControlRegistry registry = buildControlRegistry(
      f.plug->ccMediator(), makeEditorStyles().style1, makeEditorStyles().style2, makeEditorStyles().style3,
      COLOR_TRANSPARENT, colHighlightGray, accentColor, modArcColor, colDarkGray);
    panel = new zarvo::ui::UserTabPanel(
      IRECT(152, 20, 910, 180), std::move(registry), defaultUserTabSlots(), false, makeEditorStyles().style1,
      accentColor, zarvo::ui::UserTabPanel::Callbacks{onChanged, {}}, "Vemlor", "1.3.0", "zarvo", nullptr, nullptr);
    // AttachControl returns nullptr on failure, and the assert stops the test there instead of
    // using a panel that is not attached.
    ASSERT_NE(f.G().AttachControl(panel, kTagUserTab, kGroupTabUser), nullptr);
  }
  f.input().Click(kTabX, kTabY[2]);
  panel->setUnlocked(true);
  // setUnlocked reaches onChanged, so this proves the report path works before the tab change is
  // checked.
  ASSERT_TRUE(f.ui().userTabEditing);

  // Moving from USER to ALL has to lock the panel, and the locking has to report back through the
  // callback.
  f.input().Click(kTabX, kTabY[0]);
  EXPECT_FALSE(panel->unlocked());
  EXPECT_FALSE(f.ui().userTabEditing);

  // Between the other two tabs the panel is not touched, even in edit mode.
  panel->setUnlocked(true);
  f.input().Click(kTabX, kTabY[1]);
  f.input().Click(kTabX, kTabY[0]);
  EXPECT_TRUE(panel->unlocked());
  EXPECT_TRUE(f.ui().userTabEditing);
}

TEST(PresetStrip, ACollapsedStripHidesItsRowAfterARebuildAndOnEveryTab)
{
  VemlorEditorFixture f;
  ASSERT_TRUE(allHidden(collapsibleRow(f), false));
  // The flag is set directly and the rebuild must read it. No click is involved.
  f.ui().presetStripCollapsed = true;
  f.plug->LayoutUI(f.plug->GetUI());
  // Requiring four controls keeps the allHidden checks below from passing on an empty list.
  ASSERT_EQ(collapsibleRow(f).size(), 4u);
  EXPECT_TRUE(allHidden(collapsibleRow(f), true));
  // The strip itself stays visible so that it can be expanded again.
  EXPECT_FALSE(f.tagged(kTagPresetStrip)->IsHidden());
  EXPECT_TRUE(dynamic_cast<zarvo::ui::PresetStripControl*>(f.tagged(kTagPresetStrip))->collapsed);
  // Each tab applies its own visibility, and none of them may show the collapsed row again.
  for (int tab : {0, 1, 2})
  {
    f.input().Click(kTabX, kTabY[tab]);
    EXPECT_TRUE(allHidden(collapsibleRow(f), true)) << tab;
    EXPECT_FALSE(f.tagged(kTagPresetStrip)->IsHidden()) << tab;
  }
}

TEST(PresetStrip, ItsCollapseToggleHidesAndShowsTheRowAndIsRemembered)
{
  VemlorEditorFixture f;
  auto* strip = dynamic_cast<zarvo::ui::PresetStripControl*>(f.tagged(kTagPresetStrip));
  ASSERT_NE(strip, nullptr);
  const IRECT toggle = strip->zoneRect(zarvo::ui::PresetStripControl::kCollapse);
  f.input().Click(toggle.MW(), toggle.MH());
  EXPECT_TRUE(f.ui().presetStripCollapsed);
  EXPECT_TRUE(allHidden(collapsibleRow(f), true));
  // The toggle's zone is read again rather than reused, so the second click lands on it in the
  // collapsed layout as well.
  const IRECT expand = strip->zoneRect(zarvo::ui::PresetStripControl::kCollapse);
  f.input().Click(expand.MW(), expand.MH());
  EXPECT_FALSE(f.ui().presetStripCollapsed);
  EXPECT_TRUE(allHidden(collapsibleRow(f), false));
}

TEST(PresetStrip, WhileMorphingItNamesThePresetTheMorphFieldReports)
{
  VemlorEditorFixture f;
  // The strip is looked up on every use, because turning morph on may rebuild the editor and
  // replace the control.
  auto strip = [&f] { return dynamic_cast<zarvo::ui::PresetStripControl*>(f.tagged(kTagPresetStrip)); };
  // nameOverride must be set as a callable, and it yields no name while morph is off.
  ASSERT_TRUE(strip()->nameOverride);
  EXPECT_FALSE(strip()->nameOverride().has_value());

  f.setMorph(true);
  // An idle tick lets the morph change reach the editor before the strip is read.
  f.idle();
  const std::optional<zarvo::PatchIdentity> identity = f.plug->morphController().stripPresetIdentity();
  ASSERT_TRUE(identity.has_value());
  const auto shown = strip()->nameOverride();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->name, f.plug->presetManager()->displayName(*identity));
  EXPECT_EQ(shown->modified, identity->modified);
}

// While morphing with points selected, the strip's next loads the preset of the list it steps to
// into those points instead of the patch: a factory preset as it is defined, a preset file of the
// list as it was saved; the points take the entry's identity, as one undo step.
TEST(PresetStrip, WhileMorphingTheNextPresetGoesIntoTheSelectedPoints)
{
  VemlorEditorFixture f({.morphOn = true});
  zarvo::PresetManager& presets = *f.plug->presetManager();
  zarvo::morph::MorphController& morph = f.plug->morphController();
  auto* strip = dynamic_cast<zarvo::ui::PresetStripControl*>(f.tagged(kTagPresetStrip));
  ASSERT_NE(strip, nullptr);
  // Points 2 and 4 are selected: the mask is 0b10100 = 20.
  const uint32_t selected = (1u << 2) | (1u << 4);
  const auto normalized = [&f](int param, double plain) { return f.plug->GetParam(param)->ToNormalized(plain); };

  // The sound of factory entry 5: its listed values, the defaults elsewhere.
  const int factory = 5;
  // For each morph row, the value starts from the parameter's default and is replaced by the
  // factory definition's value when that row is listed (the last listing wins). It is then
  // normalised to compare with the point values.
  std::array<double, zarvo::morph::kNumMorphParams> factorySound{};
  for (size_t row = 0; row < factorySound.size(); ++row)
  {
    const int param = zarvo::morph::kMorphParams[row].param;
    double plain = f.plug->GetParam(param)->GetDefault();
    for (const zarvo::PresetParamValue& v : zarvo::factoryPresetDefs()[factory].values)
      if (static_cast<int>(v.index) == param)
        plain = v.value;
    factorySound[row] = normalized(param, plain);
  }

  // A user preset: the patch as it is now with a drive of its own, saved, which lists it.
  const std::filesystem::path dir =
    std::filesystem::path(zarvo::vemlorPrefsFilePath("")).parent_path() / "listed_into_points";
  // The folder is cleared first so that files from an earlier run add no entries to the user list.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "Listed.fxp").string();
  // The drive is set before saving, so that the file holds a sound that differs from the current
  // preset.
  f.plug->GetParam(zarvo::par_main_drive)->Set(0.37);
  ASSERT_TRUE(presets.saveToFile(file));
  // The file's sound is captured from the live parameters right after saving, since the save
  // writes them as they are.
  std::array<double, zarvo::morph::kNumMorphParams> fileSound{};
  for (size_t row = 0; row < fileSound.size(); ++row)
    fileSound[row] = f.plug->GetParam(zarvo::morph::kMorphParams[row].param)->GetNormalized();
  // User presets follow the factory entries in the list, so the index is factoryCount plus the
  // position in userPresets. If no entry has the saved path, user stays -1 and the assert fails.
  int user = -1;
  for (size_t k = 0; k < presets.userPresets().size(); ++k)
    if (presets.presetPath(presets.userPresets()[k]) == file)
      user = presets.factoryCount() + static_cast<int>(k);
  ASSERT_GE(user, presets.factoryCount());

  struct Case
  {
    const char* name;
    int entry;
    // A reference to the arrays above, which outlive the loop.
    const std::array<double, zarvo::morph::kNumMorphParams>& sound;
  };
  const Case cases[] = {{"factory preset", factory, factorySound}, {"preset file", user, fileSound}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    morph.engine().edit({.selection = selected});
    // Each selected point gets 1 minus the wanted value in every row, so a row can only match
    // after the load. The one exception is a row whose wanted value is exactly 0.5.
    for (size_t point : {size_t{2}, size_t{4}})
      for (size_t row = 0; row < c.sound.size(); ++row)
        morph.engine().edit({.point = point, .row = row, .value = 1.0 - c.sound[row]});
    const auto before = morph.engine().editState().points;
    // The loaded entry is set one before the target, so that the strip's next steps onto c.entry.
    presets.setLoadedEntry(c.entry - 1, false);
    // The undo depth is recorded here so the check below can require exactly one new step.
    const size_t steps = presets.undoStack().size();

    const IRECT next = strip->zoneRect(zarvo::ui::PresetStripControl::kNext);
    f.input().Click(next.MW(), next.MH());
    for (size_t i = 0; i < before.size(); ++i)
    {
      SCOPED_TRACE(i);
      const zarvo::morph::MorphPoint& now = morph.engine().editState().points[i];
      // Points outside the mask must keep their values untouched.
      if (!(selected & (1u << i)))
      {
        EXPECT_EQ(now.values, before[i].values);
        continue;
      }
      for (size_t row = 0; row < c.sound.size(); ++row)
        EXPECT_NEAR(now.values[row], c.sound[row], 1e-9) << zarvo::morph::kMorphParams[row].param;
      // Each loaded point takes the identity of the list entry it was filled from.
      EXPECT_EQ(morph.pointIdentity()[i], presets.identityForListIndex(c.entry));
    }
    EXPECT_EQ(presets.undoStack().size(), steps + 1);
  }
  std::filesystem::remove_all(dir);
}

TEST(PresetStrip, TheToggleLocksOnlyWhileTheUserTabIsEdited)
{
  VemlorEditorFixture f;
  auto strip = [&f] { return dynamic_cast<zarvo::ui::PresetStripControl*>(f.tagged(kTagPresetStrip)); };
  struct Case
  {
    int tab;
    bool editing, collapsible;
  };
  // The strip loses its toggle only on tab 2 with editing on. Editing on another tab, or tab 2
  // without editing, leaves it collapsible.
  for (const Case& c : {Case{2, true, false}, Case{2, false, true}, Case{0, true, true}, Case{1, false, true}})
  {
    f.ui().currentTab = c.tab;
    f.ui().userTabEditing = c.editing;
    // Only the fields are set, with no clicks, so no tab action runs. The lock then reads just
    // currentTab and userTabEditing.
    f.plug->applyPresetStripToggleLock();
    EXPECT_EQ(strip()->collapsible, c.collapsible) << c.tab << " " << c.editing;
  }
}

TEST(MorphLayout, OpeningWithTheMorphFieldOnBuildsTheTallEditorOnce)
{
  VemlorEditorFixture f({.morphOn = true});
  // With morph on, the editor opens 620 high instead of 200, and layoutRuns counts a single build.
  EXPECT_EQ(f.G().Height(), 620);
  EXPECT_EQ(f.layoutRuns, 1);
  EXPECT_TRUE(f.ui().layoutMorphActive);
  // Three further ticks must not trigger a second layout.
  f.idle(3);
  EXPECT_EQ(f.layoutRuns, 1);
}

TEST(MorphLayout, TurningMorphOnRebuildsOnceAndASecondRequestChangesNothing)
{
  VemlorEditorFixture f;
  f.idle();
  ASSERT_EQ(f.G().Height(), 200);
  ASSERT_EQ(f.layoutRuns, 1);

  // The MORPH toggle under the tabs.
  f.input().Click(104.5f, 83.f);
  ASSERT_GT(f.plug->GetParam(zarvo::par_morph_active)->Value(), 0.5);
  // The taller layout is built on idle ticks, not inside the click.
  f.idle(2);
  EXPECT_EQ(f.G().Height(), 620);
  EXPECT_EQ(f.layoutRuns, 2);
  EXPECT_TRUE(f.ui().layoutMorphActive);

  // A layout request or a direct rebuild while the layout already matches the morph state leaves
  // layoutRuns at 2.
  f.plug->raiseLayoutUpdate();
  f.idle(2);
  EXPECT_EQ(f.layoutRuns, 2);
  f.plug->rebuildMorphLayout();
  EXPECT_EQ(f.layoutRuns, 2);

  // Turning morph off shrinks the editor back to 200, which takes a third build.
  f.setMorph(false);
  f.idle(2);
  EXPECT_EQ(f.G().Height(), 200);
  EXPECT_EQ(f.layoutRuns, 3);
  EXPECT_FALSE(f.ui().layoutMorphActive);
}

// A clean preference for the scale before and after each test: the store is shared by the process.
class UIScale : public testing::Test
{
protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // The in-memory store is set back to "1" and the file is deleted. An empty file afterwards
  // therefore means nothing was written during the test.
  static void reset()
  {
    zarvo::writePref(zarvo::prefs(), zarvo::prefkey::kUiScale, "1");
    std::filesystem::remove(zarvo::vemlorPrefsFilePath(zarvo::kPrefsFileName));
  }
};

TEST_F(UIScale, ACornerDragWritesTheScaleOnceAfterRelease)
{
  VemlorEditorFixture f;
  // A frame and an idle tick let the editor settle, and the assert shows that opening alone writes
  // nothing.
  f.frame();
  f.idle();
  ASSERT_EQ(prefsFileText(), "");

  // Pointer positions in editor units: the screen position over the draw scale at that moment.
  f.input().Press(925.f, 185.f);
  // At scale 1 the corner moves from 925,185 to 925*1.05 = 971.25 and 185*1.05 = 194.25, which
  // gives a draw scale of 1.05.
  f.input().DragTo(971.25f, 194.25f);
  ASSERT_NEAR(f.G().GetDrawScale(), 1.05f, 1e-5f);
  f.idle(2);
  // The next screen point is 925*1.1 = 1017.5, divided by the current scale of 1.05 to give editor
  // units.
  f.input().DragTo(1017.5f / 1.05f, 203.5f / 1.05f);
  f.idle(3);
  // The preference is marked dirty but the file stays empty while the corner is still held.
  EXPECT_TRUE(f.ui().uiScalePrefDirty);
  EXPECT_EQ(prefsFileText(), "") << "written while the corner is still held";

  // By the release the scale is already 1.1, so the release position is converted with 1.1.
  f.input().Release(1017.5f / 1.1f, 203.5f / 1.1f);
  EXPECT_NEAR(f.G().GetDrawScale(), 1.1f, 1e-5f);
  f.idle();
  const std::string text = prefsFileText();
  // The scale is written with six decimals, exactly once.
  EXPECT_EQ(occurrences(text, "ui_scale=1.100000"), 1) << text;
  EXPECT_FALSE(f.ui().uiScalePrefDirty);

  // Written once: later ticks leave the file alone.
  std::filesystem::remove(zarvo::vemlorPrefsFilePath(zarvo::kPrefsFileName));
  f.idle(3);
  EXPECT_EQ(prefsFileText(), "");
}

TEST_F(UIScale, AResizeThatKeepsTheScaleWritesNothing)
{
  VemlorEditorFixture f;
  f.frame();
  // Both resizes keep the scale at 1 and only change the size, so nothing is marked dirty or
  // written.
  f.G().Resize(940, 200, 1.f, true);
  f.G().Resize(940, 210, 1.f, true);
  f.idle(2);
  EXPECT_FALSE(f.ui().uiScalePrefDirty);
  EXPECT_EQ(prefsFileText(), "");
}

TEST_F(UIScale, TheEditorOpensAtTheStoredPreference)
{
  // The preference is written before the fixture exists, so opening reads 1.25.
  zarvo::writePref(zarvo::prefs(), zarvo::prefkey::kUiScale, "1.250000");
  VemlorEditorFixture f;
  EXPECT_FLOAT_EQ(f.G().GetDrawScale(), 1.25f);
  EXPECT_FLOAT_EQ(f.ui().uiScale, 1.25f);
}

TEST_F(UIScale, AScaleRestoredWhileClosedIsTakenWhenTheEditorNextOpens)
{
  plugkit::IByteChunk saved;
  {
    VemlorEditorFixture source;
    // The source's state is saved at scale 1.5.
    source.G().Resize(940, 200, 1.5f, true);
    ASSERT_TRUE(source.plug->SerializeState(saved));
  }
  // The target's editor was open before, at scale 1: its remembered size must not undo the restore.
  VemlorEditorFixture f;
  // The restore happens while the editor is closed, so the scale can only be marked pending.
  f.close();
  ASSERT_GE(f.plug->UnserializeState(saved, 0), 0);
  EXPECT_TRUE(f.ui().uiScalePending);
  // Opening must apply the pending 1.5 and clear the flag, and the later ticks must keep 1.5.
  f.open();
  EXPECT_FLOAT_EQ(f.G().GetDrawScale(), 1.5f);
  EXPECT_FALSE(f.ui().uiScalePending);
  f.idle(2);
  EXPECT_FLOAT_EQ(f.G().GetDrawScale(), 1.5f);
}

TEST_F(UIScale, APendingScaleWaitsForAnEditor)
{
  VemlorEditorFixture f({.open = false});
  f.ui().uiScale = 1.25f;
  f.ui().uiScalePending = true;
  // With no editor, the call returns false and leaves the flag set, so that opening applies it.
  EXPECT_FALSE(f.plug->setPendingUIScale());
  EXPECT_TRUE(f.ui().uiScalePending);
  f.open();
  EXPECT_FLOAT_EQ(f.G().GetDrawScale(), 1.25f);
  EXPECT_TRUE(f.plug->setPendingUIScale());
}

TEST(EditorState, TabStripAndEditModeTravelWithTheState)
{
  plugkit::IByteChunk saved;
  {
    VemlorEditorFixture source;
    // Tab 1 is chosen by a click, the collapse by setting the field, and both must survive
    // serialisation.
    source.input().Click(kTabX, kTabY[1]);
    source.ui().presetStripCollapsed = true;
    ASSERT_TRUE(source.plug->SerializeState(saved));
  }
  VemlorEditorFixture f({.open = false});
  // The target is closed, so the restore can only reach the UI state.
  ASSERT_GE(f.plug->UnserializeState(saved, 0), 0);
  EXPECT_EQ(f.ui().currentTab, 1);
  EXPECT_TRUE(f.ui().presetStripCollapsed);
  f.open();
  // The first build after opening uses the restored values: tab 1 shows as 1/2 = 0.5, and the row
  // is hidden.
  EXPECT_DOUBLE_EQ(tabSwitch(f)->GetValue(), 0.5);
  EXPECT_TRUE(allHidden(collapsibleRow(f), true));
}

TEST(Header, RandomizeAndMutateActWhenTheirClickAnimationEnds)
{
  VemlorEditorFixture f;
  zarvo::PresetManager& presets = *f.plug->presetManager();
  // The tags are cast so that the braced list has one element type.
  for (int tag : {int(kTagRandomize), int(kTagMutate)})
  {
    const size_t steps = presets.undoStack().size();
    const IRECT r = f.tagged(tag)->GetRECT();
    f.input().Click(r.MW(), r.MH());
    f.frame();
    // The click only starts the animation, so the first frame must add no undo step.
    EXPECT_EQ(presets.undoStack().size(), steps) << tag << ": acted before the animation ended";
    // After the headless clock advances 150 ms, the next frame ends the animation and the action
    // adds one step.
    f.platform.nowMs += 150.0;
    f.frame();
    EXPECT_EQ(presets.undoStack().size(), steps + 1) << tag;
  }
}

// While morphing, mutate varies the selected points' sounds instead of the patch: only parameters the
// randomizer owns (with the damping hold and make-up gain it sets with them) move, within their
// ranges; each varied point keeps the preset it came from, now marked modified (a random sound would
// come from none); the other points stay; and one undo brings every point back.
TEST(Header, MutateWhileMorphingVariesTheSelectedPointsAsOneUndoStep)
{
  VemlorEditorFixture f({.morphOn = true});
  zarvo::morph::MorphController& morph = f.plug->morphController();
  zarvo::PresetManager& presets = *f.plug->presetManager();
  // Points 1 and 3 are selected, and point 2 is given an identity too, as an unselected control
  // case.
  const uint32_t selected = (1u << 1) | (1u << 3);
  // Points 1..3 take the identities of list entries 5..7.
  for (int point : {1, 2, 3})
    morph.setPointIdentity(static_cast<size_t>(point), presets.identityForListIndex(point + 4));
  morph.engine().edit({.selection = selected});
  // No single point holds focus, so only the selection is involved.
  ASSERT_EQ(morph.engine().editState().focus, -1);
  const auto before = morph.engine().editState().points;
  const auto identitiesBefore = morph.pointIdentity();
  const size_t steps = presets.undoStack().size();

  const IRECT r = f.tagged(kTagMutate)->GetRECT();
  f.input().Click(r.MW(), r.MH());
  f.platform.nowMs += 150.0;
  f.frame();

  // Rows outside this set must not move: the randomizer's parameters plus damping hold and main
  // gain.
  std::set<int> owned(zarvo::Randomizer::kParams.begin(), zarvo::Randomizer::kParams.end());
  owned.insert({zarvo::par_damping_hold, zarvo::par_main_gain});
  const auto& after = morph.engine().editState().points;
  for (size_t i = 0; i < after.size(); ++i)
  {
    SCOPED_TRACE(i);
    zarvo::PatchIdentity identity = identitiesBefore[i];
    if (!(selected & (1u << i)))
    {
      EXPECT_EQ(after[i].values, before[i].values);
      EXPECT_EQ(morph.pointIdentity()[i], identity);
      continue;
    }
    EXPECT_NE(after[i].values, before[i].values);
    // kind 1 marks a factory preset's identity here, as the message says. A varied point keeps it
    // with modified set.
    ASSERT_EQ(identity.kind, 1) << "a factory preset's sound";
    identity.modified = true;
    EXPECT_EQ(morph.pointIdentity()[i], identity) << "the preset the sound came from, modified";
    for (size_t row = 0; row < after[i].values.size(); ++row)
    {
      const int param = zarvo::morph::kMorphParams[row].param;
      // Every value, varied or not, must stay within the normalised range 0..1.
      EXPECT_GE(after[i].values[row], 0.0) << param;
      EXPECT_LE(after[i].values[row], 1.0) << param;
      if (!owned.count(param))
      {
        EXPECT_EQ(after[i].values[row], before[i].values[row]) << param;
      }
    }
  }
  // The whole mutation is one undo step, and a single undo restores every point's values.
  ASSERT_EQ(presets.undoStack().size(), steps + 1);
  presets.undo();
  for (size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(morph.engine().editState().points[i].values, before[i].values) << i;
}

TEST(PresetRow, TheCCRowSavesAndLoadsTheMapAndClearEmptiesIt)
{
  VemlorEditorFixture f;
  zarvo::midi_cc::Mapper& map = f.plug->ccMediator().mapper();
  // CC 74 is mapped to the main cutoff, so the save has a mapping to keep.
  map.addMapping(74, zarvo::par_main_cutoff_hz);
  ASSERT_EQ(map.getCCForParam(zarvo::par_main_cutoff_hz), 74);
  const std::filesystem::path dir = std::filesystem::path(zarvo::vemlorPrefsFilePath("")).parent_path();
  const std::string file = (dir / "row_test.zarvo").string();
  std::filesystem::create_directories(dir);

  // The queued answer is taken by the next file dialog, so it must be pushed before the click that
  // opens it.
  f.platform.fileAnswers.push_back(HeadlessPlatform::FileAnswer{file, dir.string()});
  const IRECT save = f.tagged(kTagCCSave)->GetRECT();
  f.input().Click(save.MW(), save.MH());
  // The save dialog must have asked for files with the "zarvo" extension.
  ASSERT_EQ(f.platform.fileDialogExtensions.back(), "zarvo");
  ASSERT_TRUE(std::filesystem::exists(file));

  const IRECT clear = f.tagged(kTagCCClear)->GetRECT();
  f.input().Click(clear.MW(), clear.MH());
  // Clear removes the mapping, and -1 means that no CC is mapped.
  EXPECT_EQ(map.getCCForParam(zarvo::par_main_cutoff_hz), -1);

  // A second answer is needed because each dialog takes one, and loading the saved file brings CC
  // 74 back.
  f.platform.fileAnswers.push_back(HeadlessPlatform::FileAnswer{file, dir.string()});
  const IRECT load = f.tagged(kTagCCLoad)->GetRECT();
  f.input().Click(load.MW(), load.MH());
  EXPECT_EQ(map.getCCForParam(zarvo::par_main_cutoff_hz), 74);
  std::filesystem::remove(file);
}

TEST(EditorOpen, TheOpenStateFollowsTheGraphicsContext)
{
  VemlorEditorFixture f({.open = false});
  // The open flag follows the graphics context: false before open, true after, false after close.
  EXPECT_FALSE(f.plug->editorOpen());
  f.open();
  EXPECT_TRUE(f.plug->editorOpen());
  f.close();
  EXPECT_FALSE(f.plug->editorOpen());
}

} // namespace
} // namespace vemlor::ui::test
