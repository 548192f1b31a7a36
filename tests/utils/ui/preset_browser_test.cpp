// The preset browser on the recording backend with synthetic input: the tree's rows and folding,
// revealing the current preset, the panel's height and scroll bar, the wheel, Escape, and clicks on
// presets that vanished from the list.
#include <gtest/gtest.h>

#include "IGfx/Controls/IPanelControl.h"
#include "tests/gfx_harness/editor_session.h"
#include "tests/utils/ui/fake_preset_library.h"
#include "tests/support/preset_browser_probe.h"
#include "utils/ui/PresetBrowserControl.h"
#include "utils/ui/PresetStripControl.h"

namespace zarvo::ui::test {
namespace {

using namespace plugkit::gfx;
using plugkit::gfx::test::EditorSession;

// The rect the browser hangs under; the panel's bottom is its bottom plus 6 plus the list height.
constexpr IRECT kAnchor{160.f, 10.f, 384.f, 30.f};
// Virtual key code for Escape.
constexpr int kEscape = 0x1B;

IVStyle browserStyle()
{
  IVStyle style;
  style.valueText = IText(14.f, IColor(255, 200, 200, 200), "RobotoMono-Regular"); // 7 px per byte
  return style;
}

// Flat names "p0" to "p(n-1)" with no folders, so every preset sits directly under its root.
std::vector<std::string> numbered(int n)
{
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i)
    names.push_back("p" + std::to_string(i));
  return names;
}

// The session is built lazily in make, so each test can choose the editor height before anything
// is attached.
class PresetBrowser : public ::testing::Test
{
protected:
  // A non-default height builds a 940-wide editor of that height instead of the default session;
  // the black panel is attached first so the browser draws above it, and the anchor is pinned to
  // kAnchor.
  PresetBrowserControl& make(int height = 200)
  {
    if (height != 200)
      s.emplace(8, 940, height);
    else
      s.emplace();
    // Mouse-over has to be on for the hover test to see hoveredRow change.
    s->G().EnableMouseOver(true);
    s->Attach<IPanelControl>(s->G().GetBounds(), COLOR_BLACK);
    browser = s->Attach<PresetBrowserControl>(lib, browserStyle());
    probe().anchor = kAnchor;
    return *browser;
  }
  void openAndDraw()
  {
    browser->open();
    draw();
  }
  // Clears the recorder first, so the returned calls and later drewText checks see only the
  // browser's drawing.
  std::vector<plugkit::gfx::test::DrawCall> draw()
  {
    s->recorder.Clear();
    browser->Draw(s->G());
    return s->recorder.Calls();
  }
  // Looks only at the last recorded frame, so it must follow a draw.
  bool drewText(const std::string& text)
  {
    for (const auto& c : s->recorder.Calls())
      if (c.op == "DoDrawText" && c.text == text)
        return true;
    return false;
  }
  // A fresh probe is made on every call, so nothing read through it is cached between calls.
  PresetBrowserTestProbe probe() const { return PresetBrowserTestProbe(*browser); }
  // The middle of a row on screen.
  float rowMiddle(int row) const
  {
    const auto& r = probe().rows[static_cast<size_t>(row)];
    return browser->geometry().list.T - probe().scrollY + r.y + r.height / 2.f;
  }

  std::optional<EditorSession> s;
  FakePresetLibrary lib;
  PresetBrowserControl* browser = nullptr;
};

TEST_F(PresetBrowser, RowsNestFoldersUnderFactoryAndUserRoots)
{
  lib.factoryNames = {"A/x", "A/B/y"};
  lib.userNames = {"M/N/z"};
  make(620);
  openAndDraw();
  struct Expected
  {
    bool header;
    std::string text;
    int depth;
    float y;
  };
  // Headers are 22 high and presets 20, so each y adds the height of the row above it: A at 22
  // plus 22 gives x at 44, and x plus 20 gives B at 64. The last row z at 172 plus 20 gives the
  // content height of 192.
  const std::vector<Expected> expected = {{true, "FACTORY", 0, 0}, {true, "A", 1, 22},  {false, "x", 2, 44},
                                          {true, "B", 2, 64},      {false, "y", 3, 86}, {true, "USER", 0, 106},
                                          {true, "M", 1, 128},     {true, "N", 2, 150}, {false, "z", 3, 172}};
  ASSERT_EQ(probe().rows.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
  {
    const auto& row = probe().rows[i];
    EXPECT_EQ(row.header, expected[i].header) << i;
    EXPECT_EQ(row.header ? probe().nodes[static_cast<size_t>(row.node)].name : probe().itemLabel(row.entry),
              expected[i].text);
    EXPECT_EQ(row.depth, expected[i].depth) << i;
    EXPECT_EQ(row.y, expected[i].y) << i;
    // Each level is indented by one row height.
    const float indent = browser->geometry().list.L + 20.f * static_cast<float>(expected[i].depth);
    // Header text starts 22 past the indent and preset text 4 past it.
    const float textLeft = indent + (row.header ? 18.f + 4.f : 4.f);
    bool found = false;
    for (const auto& c : s->recorder.Calls())
      found |= c.op == "DoDrawText" && c.text == expected[i].text && c.rect.L == textLeft;
    EXPECT_TRUE(found) << expected[i].text;
  }
  EXPECT_EQ(probe().contentHeight, 192.f);
}

TEST_F(PresetBrowser, FoldingAHeaderHidesItsPresetsAndSubfolders)
{
  lib.factoryNames = {"A/x", "A/B/y"};
  lib.userNames = {"M/N/z"};
  make();
  openAndDraw();
  // Row 1 is folder A; clicking it folds A, leaving the browser open.
  s->Input().Click(200.f, rowMiddle(1));
  EXPECT_TRUE(browser->opened());
  EXPECT_TRUE(probe().nodes[static_cast<size_t>(probe().rows[1].node)].collapsed);
  EXPECT_EQ(probe().rows.size(), 6u);
  // Folding A hides two presets of 20 and header B of 22, so 192 becomes 130 and nine rows become
  // six.
  EXPECT_EQ(probe().contentHeight, 192.f - (2.f * 20.f + 22.f));
  draw();
  EXPECT_FALSE(drewText("x"));
  EXPECT_TRUE(drewText(">")); // the folded chevron
  s->Input().Click(200.f, rowMiddle(1));
  EXPECT_EQ(probe().rows.size(), 9u);
  // The single call is the refresh made at opening.
  EXPECT_TRUE(lib.calls.size() == 1u && lib.calls[0] == "refresh"); // folding loads nothing
}

struct RevealCase
{
  const char* name;
  int current;
  float scrollY;
};

// Each RevealCase gives the current preset index and the scroll offset expected after opening.
class PresetBrowserReveal : public PresetBrowser, public ::testing::WithParamInterface<RevealCase>
{};

// 100 presets under FACTORY: content 2022 high; the editor leaves a list 134 high.
TEST_P(PresetBrowserReveal, CentresTheCurrentPresetClampedAtTheEnds)
{
  // One FACTORY header of 22 plus 100 presets of 20 gives the 2022-high content.
  lib.factoryNames = numbered(100);
  lib.current = GetParam().current;
  make();
  // The stale offset of 500 shows that opening replaces it.
  probe().scrollY = 500.f;
  openAndDraw();
  EXPECT_EQ(browser->geometry().list.H(), 134.f);
  EXPECT_FLOAT_EQ(probe().scrollY, GetParam().scrollY);
}

INSTANTIATE_TEST_SUITE_P(Cases, PresetBrowserReveal,
                         ::testing::Values(RevealCase{"middle", 50, 22.f + 50.f * 20.f - 67.f + 10.f},
                                           RevealCase{"first", 0, 0.f}, RevealCase{"last", 99, 2022.f - 134.f},
                                           RevealCase{"custom_patch_starts_at_top", -1, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetBrowser, RevealUnfoldsOnlyThePathToTheCurrentPreset)
{
  lib.factoryNames = {"A/x", "B/C/y", "D/w"};
  lib.current = 1;
  make();
  // Builds the tree and folds every node, so revealCurrent alone decides what opens.
  probe().buildTree();
  for (auto& node : probe().nodes)
    node.collapsed = true;
  probe().revealCurrent();
  std::vector<std::string> open;
  for (const auto& node : probe().nodes)
    if (!node.collapsed)
      open.push_back(node.name);
  // Current index 1 is "B/C/y", so only its ancestors open, while A and D stay folded.
  EXPECT_EQ(open, (std::vector<std::string>{"FACTORY", "B", "C"}));
  // Folded A still takes a header row, so four 22-high headers come before the preset.
  EXPECT_EQ(probe().revealY, 22.f * 4.f); // FACTORY, A, B, C headers above it
}

struct HeightCase
{
  const char* name;
  int presets;
  float listHeight;
  bool scrolls;
};

// Each HeightCase gives a preset count, the expected list height and whether the list should
// scroll.
class PresetBrowserHeight : public PresetBrowser, public ::testing::WithParamInterface<HeightCase>
{};

// Available height: 200 - 30 - 3 - 33 = 134; a list up to one row (20) taller is shown whole.
TEST_P(PresetBrowserHeight, ShowsEverythingUpToOneRowMoreThanFits)
{
  lib.factoryNames = numbered(GetParam().presets);
  make();
  // The comma runs open before draw; the calls are kept but not used.
  const auto calls = (browser->open(), draw());
  const auto geo = browser->geometry();
  EXPECT_EQ(geo.list.H(), GetParam().listHeight);
  EXPECT_EQ(geo.panel.B, kAnchor.B + 6.f + GetParam().listHeight);
  EXPECT_EQ(drewText("..."), GetParam().scrolls);
  EXPECT_EQ(browser->thumbRect().H() > 0.f, GetParam().scrolls);
  if (GetParam().scrolls)
  {
    // A large downward wheel scrolls to the end, where no ellipsis is drawn.
    s->Input().Wheel(200.f, 100.f, -1000.f);
    draw();
    EXPECT_FALSE(drewText("...")); // scrolled to the end
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PresetBrowserHeight,
                         ::testing::Values(HeightCase{"fits", 5, 122.f, false},
                                           HeightCase{"one_row_more_than_fits", 6, 142.f, false},
                                           HeightCase{"scrolls", 7, 134.f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PresetBrowserNotice, CountsFoldersAndFilesThatCouldNotBeRead)
{
  struct Case
  {
    int folders;
    int files;
    int tooDeep; // of the folders
    const char* text;
  };
  // Counts use singular or plural, folders and files are joined with "and", the too-deep count
  // goes in brackets, and all zeros give an empty string.
  const Case cases[] = {{0, 0, 0, ""},
                        {1, 0, 0, "1 folder could not be read"},
                        {3, 0, 0, "3 folders could not be read"},
                        {0, 1, 0, "1 file could not be read"},
                        {2, 5, 0, "2 folders and 5 files could not be read"},
                        {1, 0, 1, "1 folder could not be read (1 too deep)"},
                        {4, 2, 3, "4 folders and 2 files could not be read (3 too deep)"}};
  for (const Case& c : cases)
    EXPECT_EQ(PresetBrowserControl::unreadableText(c.folders, c.files, c.tooDeep), c.text)
      << c.folders << " " << c.files << " " << c.tooDeep;
}

// The count is read again at every opening and shown on a line of its own under the list, which
// gives up a row of its height for it.
TEST_F(PresetBrowser, ShowsHowManyFoldersCouldNotBeReadUnderTheList)
{
  lib.factoryNames = numbered(100);
  make();
  // Set after make, so the failures only appear at the rescan that opening performs.
  lib.onRefresh = [this] { lib.folderFailures = 3; };
  openAndDraw();
  const auto geo = browser->geometry();
  EXPECT_EQ(browser->notice(), "3 folders could not be read");
  // The notice takes one row (20) from the list, sits directly under it and ends 3 above the
  // panel's bottom.
  EXPECT_EQ(geo.list.H(), 134.f - 20.f);
  EXPECT_EQ(geo.notice, IRECT(geo.list.L, geo.list.B, geo.list.R, geo.list.B + 20.f));
  EXPECT_EQ(geo.panel.B, geo.notice.B + 3.f);
  bool shown = false;
  for (const auto& c : s->recorder.Calls())
    shown |= c.op == "DoDrawText" && c.text == "3 folders could not be read" && geo.notice.Contains(c.rect);
  EXPECT_TRUE(shown);
  // Wide enough for the whole line.
  IRECT bounds;
  EXPECT_GE(geo.panel.W(), s->G().MeasureText(browserStyle().valueText, browser->notice().c_str(), bounds));
  // The line takes no clicks: the browser stays open.
  s->Input().Click(geo.notice.MW(), geo.notice.MH());
  EXPECT_TRUE(browser->opened());

  // Reopening with no failures gives back the notice row and the full 134-high list.
  browser->close();
  lib.onRefresh = [this] { lib.folderFailures = 0; };
  openAndDraw();
  EXPECT_EQ(browser->notice(), "");
  EXPECT_EQ(browser->geometry().notice, IRECT());
  EXPECT_EQ(browser->geometry().list.H(), 134.f);
}

TEST_F(PresetBrowser, ThumbIsAtLeast24HighAndStopsAtBothEnds)
{
  lib.factoryNames = numbered(100);
  make();
  openAndDraw();
  IRECT thumb = browser->thumbRect();
  // The proportional height, 134 times 134 over 2022 (about 8.9), is raised to the 24 minimum; the
  // thumb is 6 wide, on the list's right edge.
  EXPECT_EQ(thumb.H(), 24.f); // 134² / 2022 would be under 9
  EXPECT_EQ(thumb.R, browser->geometry().list.R);
  EXPECT_EQ(thumb.W(), 6.f);

  s->Input().Press(thumb.MW(), thumb.T + 5.f);
  EXPECT_TRUE(probe().draggingThumb);
  // Dragging far past either end clamps the scroll to between 0 and 1888, and the thumb's bottom
  // meets the list's bottom.
  s->Input().DragTo(thumb.MW(), 1000.f);
  EXPECT_FLOAT_EQ(probe().scrollY, 2022.f - 134.f);
  EXPECT_EQ(browser->thumbRect().B, browser->geometry().list.B);
  s->Input().DragTo(thumb.MW(), -1000.f);
  EXPECT_FLOAT_EQ(probe().scrollY, 0.f);
  s->Input().Release(thumb.MW(), -1000.f);
  EXPECT_FALSE(probe().draggingThumb);
  EXPECT_TRUE(browser->opened());
  EXPECT_TRUE(lib.calls.size() == 1u); // only the rescan at opening
}

TEST_F(PresetBrowser, AThumbDragWhosePressIsLostEndsWhereItStands)
{
  struct Loss
  {
    const char* name;
    // Each way of losing the press runs at the point where the thumb drag stands.
    void (*lose)(EditorSession&, float x, float y);
  };
  const Loss losses[] = {
    {"a right click mid-drag",
     [](EditorSession& es, float x, float y) {
       es.Input().Press(x, y, plugkit::gfx::test::InputDriver::Right());
       es.Input().Release(x, y, plugkit::gfx::test::InputDriver::Right());
     }},
    {"the window system", [](EditorSession& es, float, float) { es.G().LosePressInProgress(); }},
  };
  for (const Loss& loss : losses)
  {
    SCOPED_TRACE(loss.name);
    // Thirty presets under each root make content far taller than the list, so the thumb has room
    // to move.
    lib.factoryNames = numbered(30);
    lib.userNames = numbered(30);
    make();
    openAndDraw();
    const IRECT thumb = browser->thumbRect();
    s->Input().Press(thumb.MW(), thumb.T + 5.f);
    s->Input().DragTo(thumb.MW(), thumb.T + 45.f);
    // The drag must really have scrolled before the press is lost, or the checks after it prove
    // nothing.
    ASSERT_GT(probe().scrollY, 0.f);

    loss.lose(*s, thumb.MW(), thumb.T + 45.f);
    EXPECT_FALSE(probe().draggingThumb);
    s->Input().Release(thumb.MW(), thumb.T + 45.f);
    // The next press folds a folder; its drag does not move the list.
    int header = 0;
    while (header < static_cast<int>(probe().rows.size()) && !probe().rows[static_cast<size_t>(header)].header)
      ++header;
    ASSERT_LT(header, static_cast<int>(probe().rows.size()));
    // Resetting to 0 makes any scroll caused by the next drag visible.
    probe().scrollY = 0.f;
    const float x = browser->geometry().list.L + 20.f, y = rowMiddle(header);
    s->Input().Press(x, y);
    s->Input().DragTo(x, y + 60.f);
    s->Input().Release(x, y + 60.f);
    EXPECT_EQ(probe().scrollY, 0.f) << "the drag moved the list";
    EXPECT_TRUE(browser->opened());
  }
}

TEST_F(PresetBrowser, WheelStepScrolls20PixelsAndUpIsPositive)
{
  lib.factoryNames = numbered(100);
  make();
  openAndDraw();
  // Each wheel step is 20 px and a negative delta scrolls down: -1 gives 20, -2.5 adds 50 to reach
  // 70, and +1 takes 20 off to leave 50.
  s->Input().Wheel(200.f, 100.f, -1.f);
  EXPECT_FLOAT_EQ(probe().scrollY, 20.f);
  s->Input().Wheel(200.f, 100.f, -2.5f);
  EXPECT_FLOAT_EQ(probe().scrollY, 70.f);
  s->Input().Wheel(200.f, 100.f, 1.f);
  EXPECT_FLOAT_EQ(probe().scrollY, 50.f);
  // +10 would go to -150, so it is clamped at 0.
  s->Input().Wheel(200.f, 100.f, 10.f);
  EXPECT_FLOAT_EQ(probe().scrollY, 0.f);
}

TEST_F(PresetBrowser, ClickOnAPresetLoadsItAndCloses)
{
  lib.factoryNames = {"A/x", "A/y"};
  lib.userNames = {"mine"};
  make();
  openAndDraw();
  // The rows are FACTORY, A, x, y, USER, mine, so row 5 is "mine". Its index in factory-then-user
  // order is 2.
  s->Input().Click(200.f, rowMiddle(5)); // USER / mine
  EXPECT_EQ(lib.calls, (std::vector<std::string>{"refresh", "navigateTo 2"}));
  EXPECT_FALSE(browser->opened());
  EXPECT_TRUE(browser->IsHidden());
}

TEST_F(PresetBrowser, AStaleRowClosesWithoutNavigating)
{
  lib.factoryNames = {"a", "b", "c"};
  make();
  openAndDraw();
  // Row 3 still points at the third preset, which the shrunken list no longer has.
  lib.factoryNames = {"a"}; // the list shrank while the panel was open
  s->Input().Click(200.f, rowMiddle(3));
  EXPECT_EQ(lib.calls, std::vector<std::string>{"refresh"});
  EXPECT_FALSE(browser->opened());
}

TEST_F(PresetBrowser, OutsideClickAndEscapeClose)
{
  lib.factoryNames = {"a", "b"};
  make();
  openAndDraw();
  // The point at 800, 150 lies outside the panel.
  s->Input().Click(800.f, 150.f);
  EXPECT_FALSE(browser->opened());
  EXPECT_TRUE(browser->IsHidden());

  openAndDraw();
  EXPECT_TRUE(s->Input().KeyDown(kEscape, 200.f, 50.f));
  EXPECT_FALSE(browser->opened());
  // Closed, the browser takes no key: Escape is left to others.
  plugkit::IKeyPress escape;
  escape.VK = kEscape;
  EXPECT_FALSE(browser->OnKeyDown(200.f, 50.f, escape));
  // One refresh for each of the two openings.
  EXPECT_EQ(lib.calls, (std::vector<std::string>{"refresh", "refresh"}));
}

TEST_F(PresetBrowser, CurrentRowIsHighlightedAndMarkedHoverFollowsThePointer)
{
  lib.factoryNames = {"a", "b"};
  lib.current = 1;
  make();
  PresetBrowserControl::Appearance look = browser->appearance();
  // Numbers are 1-based, so current index 1 shows as "2 : b".
  look.showNumbers = true;
  browser->setAppearance(look);
  openAndDraw();
  const IColor current(255, 95, 55, 200);
  int currentFills = 0;
  for (const auto& c : s->recorder.Calls())
    currentFills += c.op == "PathFill" && c.color == current;
  // Only the current row gets the highlight fill, and it is also marked with "*".
  EXPECT_EQ(currentFills, 1);
  EXPECT_TRUE(drewText("2 : b"));
  EXPECT_TRUE(drewText("*"));

  // Row 1 is preset "a"; moving outside the panel clears the hover to -1.
  s->Input().Hover(200.f, rowMiddle(1));
  EXPECT_EQ(probe().hoveredRow, 1);
  s->Input().Hover(800.f, 150.f);
  EXPECT_EQ(probe().hoveredRow, -1);
}

TEST_F(PresetBrowser, EmptyListOpensAnEmptyPanelWiderThanTheAnchor)
{
  make();
  openAndDraw();
  const auto geo = browser->geometry();
  // With no presets, the panel is still the anchor's width plus 6 and 4, and the list is 0 high.
  EXPECT_EQ(geo.panel.W(), kAnchor.W() + 6.f + 4.f);
  EXPECT_EQ(geo.list.H(), 0.f);
  EXPECT_TRUE(probe().rows.empty());
}

TEST_F(PresetBrowser, OpensOverTheWholeEditorRedrawnAtAnyHeight)
{
  lib.factoryNames = {"a"};
  make(620);
  // Cleaning first proves that open itself marks the browser dirty.
  browser->SetClean();
  browser->open();
  EXPECT_EQ(browser->GetRECT(), IRECT(0, 0, 940, 620));
  EXPECT_EQ(browser->GetTargetRECT(), IRECT(0, 0, 940, 620));
  EXPECT_FALSE(browser->IsHidden());
  EXPECT_TRUE(browser->IsDirty());
}

TEST_F(PresetBrowser, HangsUnderTheStripsNameZoneAsItIsWhenOpened)
{
  lib.factoryNames = {"a", "b"};
  make();
  auto* strip = s->Attach<PresetStripControl>(IRECT(77, 10, 700, 30), lib, browserStyle());
  strip->collapsedToggleWidth = 55.f;
  strip->buttonWidth = 34.2f;
  strip->showRedo = true;
  strip->collapsed = true;
  // The collapsed strip gives a zero-width name zone, which becomes the anchor.
  browser->connectStrip(*strip);
  EXPECT_EQ(probe().anchor, IRECT(0, 10, 0, 30));

  // Expanded after the editor was built: the name zone moved, and the browser follows it.
  const IRECT toggle = strip->zoneRect(PresetStripControl::kCollapse);
  s->Input().Click(toggle.MW(), toggle.MH());
  const IRECT name = strip->zoneRect(PresetStripControl::kName);
  s->Input().Click(name.MW(), name.MH());
  EXPECT_TRUE(browser->opened());
  EXPECT_EQ(probe().anchor, name);
  // The name zone's left edge is the strip's left (77) plus 24 and 36 once the strip is expanded.
  EXPECT_EQ(probe().anchor.L, 77.f + 24.f + 36.f);
}

} // namespace
} // namespace zarvo::ui::test
