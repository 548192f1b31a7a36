/*
 * Exercises the framework's bubble control through an editor session with a recording backend, an
 * injected clock and an input driver. The cases cover where the bubble sits beside or above its
 * caller and when it flips, which rectangle it dirties, its fade states and blend weights over
 * time, presses passing through it, what it draws, and how platform notices reach it or a notice
 * callback. The fixture attaches one bubble and steps the clock relative to its start; tests
 * needing a fresh editor per case build their own session.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IGfx/Controls/IBubbleControl.h"
#include "tests/gfx_harness/editor_session.h"
#include "tests/gfx_harness/recording_control.h"

namespace plugkit::gfx::test {
namespace {

// The recording backend measures half the font size per byte, one font size high; with the default
// 14 px text and the 50 x 30 minimum content, a short text gives a bubble of 80 x 50.
const IRECT kMinContent(0.f, 0.f, 50.f, 30.f);

class BubbleTest : public ::testing::Test
{
protected:
  BubbleTest()
  {
    s.G().AttachBubbleControl();
    bubble = static_cast<IBubbleControl*>(s.G().GetBubbleControl());
  }

  // Moves the clock to ms after t0 and runs a frame.
  void At(double ms)
  {
    s.platform.nowMs = t0 + ms;
    s.G().Tick();
  }

  EditorSession s;
  IBubbleControl* bubble;
  // The initializer reads the session's clock, which works because s is declared, and so
  // constructed, before t0.
  double t0 = s.platform.nowMs;
};

TEST_F(BubbleTest, PlacementFlipsNearTheRightEdgeAndTheTop)
{
  struct Case
  {
    const char* name;
    EDirection dir;
    IRECT caller;
    float x, y;
    const char* str;
    IRECT expected;
    IBubbleControl::EArrowDir arrow;
  };
  // Horizontal: the bubble starts at x and is centred on y, so y 100 and height 50 give 75..125;
  // flipped, its right edge meets the caller's left, 880 − 80 = 800. Vertical: centred on x, 120 −
  // 40 = 80, ending at y, 80 − 50 = 30; at the top it drops to the caller's bottom, 50. "0.5"
  // measures 3 × 7 = 21 px and "" nothing, both under the minimum, so both give 80 x 50; the 13
  // bytes of "-12.5 dB gain" measure 91 px, plus 15 px on each side.
  const Case cases[] = {
    {"beside, room on the right",
     EDirection::Horizontal,
     {100, 80, 140, 120},
     140,
     100,
     "0.5",
     {140, 75, 220, 125},
     IBubbleControl::kWest},
    {"beside, at the right edge: moves to the caller's left",
     EDirection::Horizontal,
     {880, 80, 920, 120},
     920,
     100,
     "0.5",
     {800, 75, 880, 125},
     IBubbleControl::kEast},
    {"just inside the edge margin",
     EDirection::Horizontal,
     {800, 80, 845, 120},
     845,
     100,
     "0.5",
     {845, 75, 925, 125},
     IBubbleControl::kWest},
    {"above, room on top",
     EDirection::Vertical,
     {100, 80, 140, 120},
     120,
     80,
     "0.5",
     {80, 30, 160, 80},
     IBubbleControl::kSouth},
    {"above, at the top: moves below the caller",
     EDirection::Vertical,
     {100, 10, 140, 50},
     120,
     10,
     "0.5",
     {80, 50, 160, 100},
     IBubbleControl::kNorth},
    {"empty text: the minimum plus the paddings",
     EDirection::Horizontal,
     {100, 80, 140, 120},
     140,
     100,
     "",
     {140, 75, 220, 125},
     IBubbleControl::kWest},
    {"text wider than the minimum",
     EDirection::Horizontal,
     {100, 80, 140, 120},
     140,
     100,
     "-12.5 dB gain",
     {140, 75, 140 + 91 + 30, 125},
     IBubbleControl::kWest},
  };
  for (const Case& c : cases)
  {
    EditorSession e;
    e.G().AttachBubbleControl();
    auto* b = static_cast<IBubbleControl*>(e.G().GetBubbleControl());
    auto* caller = e.Attach<RecordingControl>(c.caller);
    e.G().ShowBubbleControl(caller, c.x, c.y, c.str, c.dir, kMinContent);
    EXPECT_EQ(c.expected, b->GetBubbleBounds()) << c.name;
    EXPECT_EQ(c.arrow, b->GetArrowDir()) << c.name;
    EXPECT_STREQ(c.str, b->GetStr()) << c.name;
  }
}

TEST_F(BubbleTest, RectangleCoversEveryPlaceForOneCallerAndStartsAfreshForAnother)
{
  auto* a = s.Attach<RecordingControl>(IRECT(100, 80, 140, 120));
  auto* b = s.Attach<RecordingControl>(IRECT(300, 80, 340, 120));
  s.G().ShowBubbleControl(a, 140, 100, "1", EDirection::Horizontal, kMinContent);
  EXPECT_EQ(IRECT(140, 75, 220, 125), bubble->GetRECT());
  s.G().ShowBubbleControl(a, 140, 110, "2", EDirection::Horizontal, kMinContent);
  // The control's rectangle is the union of every place the bubble took for the same caller:
  // 75..125 then 85..135 give 75..135.
  EXPECT_EQ(IRECT(140, 75, 220, 135), bubble->GetRECT()) << "the area it leaves is redrawn too";

  // Cleaned first, so the dirty flag checked below comes from the change of caller alone.
  s.G().SetAllControlsClean();
  s.G().ShowBubbleControl(b, 340, 100, "3", EDirection::Horizontal, kMinContent);
  EXPECT_EQ(IRECT(340, 75, 420, 125), bubble->GetRECT());
  EXPECT_TRUE(a->IsDirty()) << "every control is redrawn so the old bubble is erased";
}

// Held means the mouse was pressed on the caller before the bubble was shown. The fade in runs 200
// ms from 0 to the shown weight 0.95, reaching half at 100 ms; each state change lands on the
// frame after its phase ends, and the fade out also takes 200 ms.
TEST_F(BubbleTest, FadesInHoldsWhileHeldAndFadesOutOnTheInjectedClock)
{
  using S = IBubbleControl::EState;
  struct Step
  {
    double ms;
    bool release; // release the mouse before this frame
    S state;
    float weight;
  };
  struct Scenario
  {
    const char* name;
    std::vector<Step> steps;
  };
  const float o = 0.95f;
  const Scenario scenarios[] = {
    {"held past the hold: re-checked every 200 ms, fades after release",
     {{0, false, S::kExpanding, 0.f},
      {100, false, S::kExpanding, 0.5f * o},
      {200, false, S::kExpanding, o},
      {201, false, S::kShown, o},  // the 1000 ms hold starts here
      {1201, false, S::kShown, o}, // hold still running
      {1202, false, S::kShown, o}, // held: another 200 ms
      {1402, false, S::kShown, o},
      {1403, false, S::kShown, o}, // still held: another 200 ms
      {1500, true, S::kShown, o},  // released: the running check finishes first
      {1603, false, S::kShown, o},
      {1604, false, S::kCollapsing, o},
      {1704, false, S::kCollapsing, 0.5f * o},
      {1804, false, S::kCollapsing, 0.f},
      {1805, false, S::kCollapsed, 0.f}}},
    {"released during the hold: the hold still runs out",
     {{0, false, S::kExpanding, 0.f},
      {201, false, S::kShown, o},
      {500, true, S::kShown, o},
      {1201, false, S::kShown, o},
      {1202, false, S::kCollapsing, o},
      {1402, false, S::kCollapsing, 0.f},
      {1403, false, S::kCollapsed, 0.f}}},
  };
  for (const Scenario& sc : scenarios)
  {
    EditorSession e;
    e.G().AttachBubbleControl();
    auto* b = static_cast<IBubbleControl*>(e.G().GetBubbleControl());
    auto* caller = e.Attach<RecordingControl>(IRECT(100, 80, 140, 120));
    const double start = e.platform.nowMs;
    e.Input().Press(120, 100);
    e.G().ShowBubbleControl(caller, 140, 100, "0.5", EDirection::Horizontal, kMinContent);
    EXPECT_FALSE(b->IsHidden()) << sc.name;
    for (const Step& st : sc.steps)
    {
      if (st.release)
        e.Input().Release(120, 100);
      // The clock is set before each frame, so each step checks the state that frame produces.
      e.platform.nowMs = start + st.ms;
      e.G().Tick();
      EXPECT_EQ(st.state, b->GetState()) << sc.name << " at " << st.ms << " ms";
      EXPECT_NEAR(st.weight, b->GetBlend().mWeight, 1e-5) << sc.name << " at " << st.ms << " ms";
    }
    EXPECT_TRUE(b->IsHidden()) << sc.name;
    // Once collapsed the bubble asks for no more frames.
    EXPECT_FALSE(b->IsDirty()) << sc.name << ": no animation left once collapsed";
  }
}

// Shown again while collapsing, it takes the new text and place (y 150 gives 125..175) but keeps
// collapsing, which ends after 1402 ms; once collapsed a show starts a new fade in.
TEST_F(BubbleTest, AskedForAgainWhileFadingOutItMovesButStillHides)
{
  auto* caller = s.Attach<RecordingControl>(IRECT(100, 80, 140, 120));
  s.G().ShowBubbleControl(caller, 140, 100, "1", EDirection::Horizontal, kMinContent);
  At(201);
  At(1202);
  ASSERT_EQ(IBubbleControl::kCollapsing, bubble->GetState());
  s.G().ShowBubbleControl(caller, 140, 150, "2", EDirection::Horizontal, kMinContent);
  EXPECT_EQ(IBubbleControl::kCollapsing, bubble->GetState());
  EXPECT_STREQ("2", bubble->GetStr());
  EXPECT_EQ(IRECT(140, 125, 220, 175), bubble->GetBubbleBounds());
  At(1403);
  EXPECT_EQ(IBubbleControl::kCollapsed, bubble->GetState());
  EXPECT_TRUE(bubble->IsHidden());

  // Once collapsed it can be shown again.
  s.G().ShowBubbleControl(caller, 140, 100, "3", EDirection::Horizontal, kMinContent);
  EXPECT_EQ(IBubbleControl::kExpanding, bubble->GetState());
  EXPECT_FALSE(bubble->IsHidden());
}

TEST_F(BubbleTest, PressesOverTheBubbleReachTheControlBeneath)
{
  auto* caller = s.Attach<RecordingControl>(IRECT(100, 80, 140, 120), -1, "caller");
  auto* beneath = s.Attach<RecordingControl>(IRECT(140, 60, 260, 140), -1, "beneath");
  s.G().ShowBubbleControl(caller, 140, 100, "0.5", EDirection::Horizontal, kMinContent);
  At(201);
  // The bubble spans 140..220 by 75..125, yet a press there reaches the control beneath, not the
  // caller.
  ASSERT_TRUE(bubble->GetRECT().Contains(180, 100));
  s.Input().Click(180, 100);
  EXPECT_EQ(1, beneath->Count("down"));
  EXPECT_EQ(0, caller->Count("down"));
}

TEST_F(BubbleTest, DrawsShadowBodyWithArrowAndTextWithTheFadeBlend)
{
  auto* caller = s.Attach<RecordingControl>(IRECT(880, 80, 920, 120));
  s.G().ShowBubbleControl(caller, 920, 100, "0.5", EDirection::Horizontal, kMinContent);
  At(0);
  // At(0) starts the fade in; clearing leaves only the 100 ms frame's draws to check.
  s.recorder.Clear();
  At(100);
  // Body (810, 85, 870, 115); the arrow on its right points at the caller.
  const IRECT body(810, 85, 870, 115);
  bool tip = false;
  for (const DrawCall& c : s.recorder.Only("PathLineTo"))
    tip = tip || (c.args == std::vector<float>{body.R + 10.f, body.MH()});
  EXPECT_TRUE(tip) << s.recorder.Dump();

  const std::vector<DrawCall> fills = s.recorder.Only("PathFill");
  const std::vector<DrawCall> strokes = s.recorder.Only("PathStroke");
  const std::vector<DrawCall> texts = s.recorder.Only("DoDrawText");
  ASSERT_EQ(1u, texts.size()) << s.recorder.Dump();
  ASSERT_FALSE(fills.empty());
  ASSERT_FALSE(strokes.empty());
  EXPECT_EQ(COLOR_WHITE, fills.back().color);
  EXPECT_EQ(COLOR_BLACK, strokes.back().color);
  EXPECT_FLOAT_EQ(2.f, strokes.back().thickness);
  EXPECT_EQ("0.5", texts[0].text);
  EXPECT_EQ(body, texts[0].rect);
  for (const DrawCall* c : {&fills.back(), &strokes.back(), &texts[0]})
  {
    ASSERT_TRUE(c->hasBlend) << c->Describe();
    // Half-way through the fade in: 0.5 × 0.95 = 0.475, on the body, frame and text alike.
    EXPECT_NEAR(0.475f, c->blend.mWeight, 1e-5) << c->Describe();
  }
}

TEST_F(BubbleTest, WithoutABubbleNothingHappens)
{
  EditorSession e;
  auto* caller = e.Attach<RecordingControl>(IRECT(100, 80, 140, 120));
  // Without AttachBubbleControl the call shows nothing and creates no bubble.
  e.G().ShowBubbleControl(caller, 140, 100, "0.5");
  EXPECT_EQ(0, e.G().NBubbles());
}

TEST_F(BubbleTest, APlatformNoticeShowsAtTheLeftEdgeUnlessTheEditorTakesIt)
{
  s.G().ShowPlatformNotice("No chooser");
  ASSERT_EQ(IBubbleControl::kExpanding, bubble->GetState());
  EXPECT_STREQ("No chooser", bubble->GetStr());
  EXPECT_EQ(nullptr, bubble->GetCaller());
  const IRECT r = bubble->GetBubbleBounds();
  // With no caller the notice sits 10 px from the left edge, centred vertically and inside the
  // editor.
  EXPECT_FLOAT_EQ(10.f, r.L);
  EXPECT_FLOAT_EQ(100.f, r.MH()) << "halfway down the 200 high editor";
  EXPECT_TRUE(s.G().GetBounds().Contains(r));

  std::vector<std::string> told;
  // Once a notice function is set, notices go to it and the bubble keeps its old text; an empty
  // notice goes nowhere.
  s.G().SetPlatformNoticeFunc([&told](const char* text) { told.emplace_back(text); });
  s.G().ShowPlatformNotice("Told elsewhere");
  s.G().ShowPlatformNotice("");
  EXPECT_EQ(std::vector<std::string>{"Told elsewhere"}, told) << "an empty notice says nothing";
  EXPECT_STREQ("No chooser", bubble->GetStr());
}

TEST_F(BubbleTest, APlatformNoticePointsAtTheControlWhosePressOpenedThePrompt)
{
  auto* opener = s.Attach<RecordingControl>(IRECT(300, 80, 340, 120));
  s.platform.dialogNotice = "No chooser";
  // The platform's dialog notice makes PromptForFile raise a notice, and the control whose press
  // opened the prompt becomes the caller: the bubble sits at its right edge 340 with its arrow at
  // y 100, the control's middle.
  opener->onPress = [this](RecordingControl&) {
    TextString name, folder;
    s.G().PromptForFile(name, folder, EFileAction::Open, "fxp", [](const TextString&, const TextString&) {});
  };
  s.Input().Click(320, 100);
  EXPECT_EQ(opener, s.G().GetPromptOpener().control);
  ASSERT_STREQ("No chooser", bubble->GetStr());
  EXPECT_EQ(opener, bubble->GetCaller());
  EXPECT_EQ(IBubbleControl::kWest, bubble->GetArrowDir());
  EXPECT_FLOAT_EQ(340.f, bubble->GetBubbleBounds().L) << "beside the control, its arrow at the control's edge";
  EXPECT_FLOAT_EQ(100.f, bubble->GetArrowPosition());

  // A control removed before its prompt's notice leaves nothing to point at.
  s.G().RemoveControl(opener);
  // Removing the control clears the recorded opener, so a later notice falls back to the left
  // edge.
  EXPECT_EQ(nullptr, s.G().GetPromptOpener().control);
  s.G().ShowPlatformNotice("Later");
  EXPECT_EQ(nullptr, bubble->GetCaller());
  EXPECT_FLOAT_EQ(10.f, bubble->GetBubbleBounds().L) << "at the left edge";
}

} // namespace
} // namespace plugkit::gfx::test
