// Real input through xdotool (XTest) on the editor's child window, click counting against an injected
// clock, and an input method whose server goes away.
#include "tests/IGfx/Platforms/editor_fixture.h"

#include "IGfx/Platforms/X11/ClickCounter.h"
#include "IGfx/Platforms/X11/X11InputMethod.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace vemlor::x11test {
namespace {

using plugkit::gfx::ClickCounter;

// One press fed to the counter and the click count it must return; timeMs is the injected clock,
// so a case can set any gap or even step time back.
struct Press
{
  int button;
  float x, y;
  uint64_t timeMs;
  int count;
};

// A named run of presses, fed in order to a single counter, so each count depends on the presses
// before it.
struct ClickCase
{
  const char* name;
  std::vector<Press> presses;
};

class ClickCounting : public ::testing::TestWithParam<ClickCase>
{};

// One counter lives through the whole case; a wrong count is reported with the index of the press
// that gave it.
TEST_P(ClickCounting, CountsPressesOfOneButtonCloseInTimeAndPlace)
{
  ClickCounter counter;
  for (size_t i = 0; i < GetParam().presses.size(); ++i)
  {
    const Press& p = GetParam().presses[i];
    EXPECT_EQ(counter.Press(p.button, p.x, p.y, p.timeMs), p.count) << "press " << i;
  }
}

// Worked limits: a second press 400 ms after the first still counts (1000 then 1400 gives 2) while
// 401 ms starts over at 1; a move of 4 pixels on each axis, (10,10) to (14,6), still counts while
// 5 on x alone does not; another button, or a clock that went back, starts at 1; in
// each_pair_then_new the press at 1000 is 900 ms after the one before, so it is a new 1.
INSTANTIATE_TEST_SUITE_P(
  Clicks, ClickCounting,
  ::testing::Values(ClickCase{"double", {{1, 10, 10, 1000, 1}, {1, 10, 10, 1300, 2}}},
                    ClickCase{"triple", {{1, 10, 10, 1000, 1}, {1, 10, 10, 1200, 2}, {1, 11, 10, 1400, 3}}},
                    ClickCase{"at_the_limit", {{1, 10, 10, 1000, 1}, {1, 10, 10, 1400, 2}}},
                    ClickCase{"too_slow", {{1, 10, 10, 1000, 1}, {1, 10, 10, 1401, 1}}},
                    ClickCase{"other_button", {{1, 10, 10, 1000, 1}, {3, 10, 10, 1100, 1}}},
                    ClickCase{"right_double", {{3, 10, 10, 1000, 1}, {3, 10, 10, 1100, 2}}},
                    ClickCase{"moved_four_pixels", {{1, 10, 10, 1000, 1}, {1, 14, 6, 1100, 2}}},
                    ClickCase{"moved_five_pixels", {{1, 10, 10, 1000, 1}, {1, 15, 10, 1100, 1}}},
                    ClickCase{"clock_went_back", {{1, 10, 10, 1000, 1}, {1, 10, 10, 900, 1}}},
                    ClickCase{"each_pair_then_new", {{1, 0, 0, 0, 1}, {1, 0, 0, 100, 2}, {1, 0, 0, 1000, 1}}}),
  [](const auto& info) { return std::string(info.param.name); });

// An input method whose server goes away: Xlib calls the destroy callback the method registered and
// then frees the method and its context itself. The method is forgotten, keys are read with the plain
// lookup, and neither it nor its context is freed a second time when the editor closes.
TEST(InputMethodGone, IsForgottenAndKeysFallBackToThePlainLookup)
{
  REQUIRE_X_DISPLAY();
  Display* d = OpenDisplay();
  ASSERT_NE(d, nullptr);
  // A window of its own, never mapped, gives the input method a client window to open its context
  // on.
  const ::Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  plugkit::gfx::X11InputMethod method;
  ASSERT_TRUE(method.Open(d, window));
  XKeyEvent key{};
  key.type = KeyPress;
  key.display = d;
  key.window = window;
  // State is left 0, so no modifier is held and the lookup must give plain "a".
  key.keycode = XKeysymToKeycode(d, XK_a);
  KeySym keysym = NoSymbol;
  std::string text;
  // Typing through the method before it goes away shows the later plain lookup is a fallback, not
  // the only path.
  method.Lookup(key, keysym, text);
  EXPECT_EQ(text, "a") << "typed through the method";

  // Takes the destroy callback the method registered and calls it as Xlib does when the server
  // leaves; XGetIMValues returns null on success, and the fetched struct is Xlib's to free with
  // XFree.
  XIM im = method.Method();
  XIMCallback* destroyed = nullptr;
  ASSERT_EQ(XGetIMValues(im, XNDestroyCallback, &destroyed, nullptr), nullptr);
  ASSERT_NE(destroyed, nullptr);
  destroyed->callback(im, destroyed->client_data, nullptr);
  XFree(destroyed);
  XCloseIM(im); // frees the context with it

  // After the callback the method reports nothing open, asks for no extra event mask and filters
  // nothing, so the editor stops routing events through it.
  EXPECT_FALSE(method.IsOpen());
  EXPECT_EQ(method.FilterEvents(), 0);
  XEvent event{};
  event.xkey = key;
  EXPECT_FALSE(method.Filter(event));
  method.Lookup(key, keysym, text);
  EXPECT_EQ(keysym, static_cast<KeySym>(XK_a));
  EXPECT_FALSE(method.Open(d, window)) << "not opened again for the same window";
  // The method and its context are already freed by XCloseIM above, so Close must not free them
  // again.
  method.Close();
  XDestroyWindow(d, window);
  XCloseDisplay(d);
}

// Drives the real server through xdotool on the editor's window and pumps the run loop until the
// listener has enough events.
class RealInput : public EditorFixture
{
protected:
  // Runs xdotool with the editor's window id where an argument is "%w".
  void xdo(const std::vector<std::string>& args) { ASSERT_EQ(RunXdotool(args, editor.Window().GetWindow()), 0); }
  // Counts by listener.withoutHover(), the same list each test compares, so hover entries cannot
  // end the wait early.
  bool pumpUntilEvents(size_t n)
  {
    return pumpUntil([&] { return listener.withoutHover().size() >= n; });
  }
  // Parks the pointer on the root at (1500, 700) and drops what that caused, so the next move
  // enters the window from outside and leaves no stale events in the checks.
  void movePointerAway()
  {
    xdo({"mousemove", "1500", "700"});
    settle();
    listener.events.clear();
  }
};

// Both scales plus the listener strings one left click at (300, 120) must produce.
struct ClickScaleCase
{
  const char* name;
  float drawScale, screenScale;
  std::vector<std::string> expected;
};

class RealClicks : public RealInput, public ::testing::WithParamInterface<ClickScaleCase>
{};

TEST_P(RealClicks, LeftClickArrivesAsDownAndUpDividedByBothScales)
{
  // Set before any pointer move, so every reported position is already divided by both scales.
  editor.SetScale(GetParam().drawScale, GetParam().screenScale);
  movePointerAway();
  xdo({"mousemove", "--window", "%w", "300", "120", "click", "1"});
  ASSERT_TRUE(pumpUntilEvents(2));
  EXPECT_EQ(listener.withoutHover(), GetParam().expected);
}

// Worked numbers: 300,120 divided by a draw scale of 1.5 gives 200,80; divided by a screen scale
// of 2 gives 150,60.
INSTANTIATE_TEST_SUITE_P(
  Scales, RealClicks,
  ::testing::Values(ClickScaleCase{"unscaled", 1.f, 1.f, {"down 300,120 L", "up 300,120 L"}},
                    ClickScaleCase{"draw_scale_1_5", 1.5f, 1.f, {"down 200,80 L", "up 200,80 L"}},
                    ClickScaleCase{"screen_scale_2", 1.f, 2.f, {"down 150,60 L", "up 150,60 L"}}),
  [](const auto& info) { return std::string(info.param.name); });

// Two clicks 60 ms apart: the second press arrives as dblclick in place of down, and each release
// is still an up.
TEST_F(RealInput, DoubleClickGivesDownThenDoubleClick)
{
  movePointerAway();
  xdo({"mousemove", "--window", "%w", "50", "40", "click", "--repeat", "2", "--delay", "60", "1"});
  ASSERT_TRUE(pumpUntilEvents(4));
  EXPECT_EQ(listener.withoutHover(),
            (std::vector<std::string>{"down 50,40 L", "up 50,40 L", "dblclick 50,40 L", "up 50,40 L"}));
}

TEST_F(RealInput, RightClickCarriesTheRightButtonOnly)
{
  movePointerAway();
  xdo({"mousemove", "--window", "%w", "60", "30", "click", "3"});
  ASSERT_TRUE(pumpUntilEvents(2));
  EXPECT_EQ(listener.withoutHover(), (std::vector<std::string>{"down 60,30 R", "up 60,30 R"}));
}

// Waits for the shifted up, the last of the click's events, then checks the down carried shift as
// well.
TEST_F(RealInput, ModifiersHeldDuringAClickAreCarried)
{
  movePointerAway();
  xdo({"mousemove", "--window", "%w", "60", "30", "keydown", "shift", "click", "1", "keyup", "shift"});
  ASSERT_TRUE(pumpUntil([&] {
    auto e = listener.withoutHover();
    return std::find(e.begin(), e.end(), "up 60,30 LS") != e.end();
  }));
  auto e = listener.withoutHover();
  EXPECT_NE(std::find(e.begin(), e.end(), "down 60,30 LS"), e.end());
}

// Buttons 4 and 5 are the wheel: each gives one step, +1 then -1, and no down or up.
TEST_F(RealInput, WheelStepsAreOneUpAndOneDown)
{
  movePointerAway();
  xdo({"mousemove", "--window", "%w", "100", "100", "click", "4", "click", "5"});
  ASSERT_TRUE(pumpUntilEvents(2));
  EXPECT_EQ(listener.withoutHover(), (std::vector<std::string>{"wheel +1 100,100 L", "wheel -1 100,100 L"}));
}

// The pointer starts inside the window here, so moving it out with no button held gives only
// "out".
TEST_F(RealInput, LeavingWithoutAButtonIsAMouseOutAtOnce)
{
  xdo({"mousemove", "--window", "%w", "100", "100"});
  settle();
  listener.events.clear();
  xdo({"mousemove", "1100", "300"});
  ASSERT_TRUE(pumpUntilEvents(1));
  EXPECT_EQ(listener.withoutHover(), (std::vector<std::string>{"out"}));
}

TEST_F(RealInput, DragOutOfTheWindowReleasedOutsideEndsWithUpThenOut)
{
  movePointerAway();
  xdo({"mousemove", "--window", "%w", "100", "100", "mousedown", "1"});
  ASSERT_TRUE(pumpUntilEvents(1));
  xdo({"mousemove", "--window", "%w", "500", "150", "mousemove", "1100", "300", "mouseup", "1"});
  ASSERT_TRUE(pumpUntilEvents(3));
  // The release is reported at its place outside the window, 1100,300, and the leave only after
  // it.
  EXPECT_EQ(listener.withoutHover(), (std::vector<std::string>{"down 100,100 L", "up 1100,300 L", "out"}));
  ASSERT_FALSE(listener.drags.empty());
  // Motion outside the window still reaches the drag, in window coordinates.
  EXPECT_FLOAT_EQ(listener.drags.back().x, 1100.f);
  EXPECT_FLOAT_EQ(listener.drags.back().y, 300.f);
  float sumX = 0.f;
  for (const auto& d : listener.drags)
    sumX += d.dX;
  // The drag ran from x 100 to 500 to 1100, so its steps must add up to 1000.
  EXPECT_FLOAT_EQ(sumX, 1000.f);
}

::Window FocusOf(Display* d)
{
  ::Window focus = 0;
  int revert = 0;
  // Only the focus window is wanted; the revert mode is read and dropped.
  XGetInputFocus(d, &focus, &revert);
  return focus;
}

TEST_F(RealInput, KeysTypedWhileTheEditorHoldsFocusAreTranslatedAndFocusGoesBack)
{
  Display* d = parent.display();
  // Synced so the host's window really holds focus before the editor takes it; it is where focus
  // must come back to.
  XSetInputFocus(d, parent.id(), RevertToParent, CurrentTime);
  XSync(d, False);
  editor.Window().TakeKeyboardFocus();
  EXPECT_EQ(FocusOf(d), editor.Window().GetWindow());

  xdo({"key", "shift+Tab", "ctrl+shift+Tab", "shift+a", "F5", "KP_Enter"});
  ASSERT_TRUE(pumpUntil([&] { return listener.keys.size() >= 5; }));
  struct Want
  {
    int32_t vk;
    std::string text;
    bool S, C;
  };
  // Per key, in the order typed: the virtual key, the text and the shift and control flags the
  // listener must receive.
  const std::vector<Want> want{{0, "\x19", false, false},
                               {9, "\x19", true, true},
                               {65, "A", true, false},
                               {116, "", false, false},
                               {0x800D, "\r", false, false}};
  // An exact count, so no key may arrive twice or be added.
  ASSERT_EQ(listener.keys.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
  {
    EXPECT_EQ(listener.keys[i].VK, want[i].vk) << i;
    EXPECT_EQ(std::string(listener.keys[i].utf8), want[i].text) << i;
    EXPECT_EQ(listener.keys[i].S, want[i].S) << i;
    EXPECT_EQ(listener.keys[i].C, want[i].C) << i;
  }

  editor.Window().ReturnKeyboardFocus();
  EXPECT_EQ(FocusOf(d), parent.id());
  EXPECT_FALSE(editor.Window().HoldsKeyboardFocus());
}

TEST_F(RealInput, FocusTakenAndTheEditorClosedGoesBackToTheHost)
{
  Display* d = parent.display();
  XSetInputFocus(d, parent.id(), RevertToParent, CurrentTime);
  XSync(d, False);
  editor.Window().TakeKeyboardFocus();
  // Closing while holding focus must give it back to the host's window just as ReturnKeyboardFocus
  // does.
  editor.Close();
  EXPECT_EQ(FocusOf(d), parent.id());
}

TEST_F(RealInput, MovingThePointerIsInEditorUnitsAndALockedCursorIsHeldAtItsNewPlace)
{
  editor.SetScale(1.f, 2.f);
  xdo({"mousemove", "--window", "%w", "20", "20", "mousedown", "1"});
  ASSERT_TRUE(pumpUntilEvents(1));
  editor.Input().HideMouseCursor(true, true);
  // Editor units: with screen scale 2 the cursor is placed at screen (200, 100), and reading it
  // back divides by 2 again.
  editor.Input().MoveMouseCursor(100.f, 50.f);
  float x = 0.f, y = 0.f;
  ASSERT_TRUE(editor.Input().GetMouseLocation(x, y));
  EXPECT_FLOAT_EQ(x, 100.f);
  EXPECT_FLOAT_EQ(y, 50.f);

  listener.drags.clear();
  // 8,4 screen pixels become 4,2 in editor units; the jump to the new place must not add to them.
  xdo({"mousemove_relative", "8", "4"});
  ASSERT_TRUE(pumpUntil([&] { return !listener.drags.empty(); }));
  // Extra pumps let any warp back arrive, so a wrongly counted warp would change the sums below.
  for (int i = 0; i < 3; ++i)
    settle();
  float dX = 0.f, dY = 0.f;
  for (const auto& d : listener.drags)
  {
    dX += d.dX;
    dY += d.dY;
  }
  EXPECT_FLOAT_EQ(dX, 4.f) << "only the user's move, not the jump to the new place";
  EXPECT_FLOAT_EQ(dY, 2.f);
  ASSERT_TRUE(editor.Input().GetMouseLocation(x, y));
  EXPECT_FLOAT_EQ(x, 100.f);
  EXPECT_FLOAT_EQ(y, 50.f);
  // Unlocked before the release, then the wait is for the down and up.
  editor.Input().HideMouseCursor(false, true);
  xdo({"mouseup", "1"});
  ASSERT_TRUE(pumpUntilEvents(2));
}

struct LockCase
{
  const char* name;
  float screenScale;
  // expectedDX is the 30 pixels of movement divided by the screen scale.
  bool pumpBetweenMoves; // false: the moves reach the server before any warp back
  float expectedDX;
};

class LockedDrag : public RealInput, public ::testing::WithParamInterface<LockCase>
{};

TEST_P(LockedDrag, HiddenLockedCursorReportsEveryMoveOnceAndStaysPut)
{
  const LockCase& c = GetParam();
  editor.SetScale(1.f, c.screenScale);
  movePointerAway();
  xdo({"mousemove", "--window", "%w", "400", "100", "mousedown", "1"});
  ASSERT_TRUE(pumpUntilEvents(1));
  editor.Input().HideMouseCursor(true, true);
  listener.drags.clear();

  auto sumDX = [&] {
    float sum = 0.f;
    for (const auto& d : listener.drags)
      sum += d.dX;
    return sum;
  };
  if (c.pumpBetweenMoves)
  {
    for (int i = 0; i < 3; ++i)
    {
      xdo({"mousemove_relative", "10", "0"});
      // Each move waits for its running sum, e.g. at screen scale 2: 5, 10, then 15.
      const float want = static_cast<float>(10 * (i + 1)) / c.screenScale;
      ASSERT_TRUE(pumpUntil([&] { return sumDX() >= want; })) << "move " << i;
    }
  }
  else
  {
    // Three moves in one xdotool run, so they all reach the server before the first warp back; the
    // sum must still be 30, not less and not more.
    xdo({"mousemove_relative", "10", "0", "mousemove_relative", "10", "0", "mousemove_relative", "10", "0"});
    ASSERT_TRUE(pumpUntil([&] { return sumDX() >= c.expectedDX; }));
  }
  // Let every warp come back, then nothing more may be counted.
  for (int i = 0; i < 5; ++i)
    settle();
  // Exact after settling: the warps back are never counted as moves.
  EXPECT_FLOAT_EQ(sumDX(), c.expectedDX);

  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned mask = 0;
  // Read in the editor window's coordinates: the locked cursor must be back where the press was,
  // at 400,100.
  XQueryPointer(editor.Window().GetDisplay(), editor.Window().GetWindow(), &root, &child, &rootX, &rootY, &x, &y,
                &mask);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 100);

  editor.Input().HideMouseCursor(false, true);
  xdo({"mouseup", "1"});
  ASSERT_TRUE(pumpUntilEvents(2));
}

INSTANTIATE_TEST_SUITE_P(Moves, LockedDrag,
                         ::testing::Values(LockCase{"one_at_a_time", 1.f, true, 30.f},
                                           LockCase{"burst_before_any_warp", 1.f, false, 30.f},
                                           LockCase{"screen_scale_2", 2.f, true, 15.f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vemlor::x11test
