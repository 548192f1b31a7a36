// A press the window system ends: the grab of a drag ended by the server (the host hiding its window,
// our window unmapped, another grab), seen through the real server and through made-up events. The
// editor hears the press lost once, and no release; an ordinary leave during a drag ends nothing.
#include "tests/IGfx/Platforms/editor_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vemlor::x11test {
namespace {

using Events = std::vector<std::string>;

class LostPress : public EditorFixture
{
protected:
  void xdo(const std::vector<std::string>& args) { ASSERT_EQ(RunXdotool(args, editor.Window().GetWindow()), 0); }
  // Presses at (100, 100) of the editor and drags to (x, y) of the host's window.
  void pressAndDragTo(int x, int y)
  {
    xdo({"mousemove", "1500", "700"});
    settle();
    listener.events.clear();
    xdo({"mousemove", "--window", "%w", "100", "100", "mousedown", "1"});
    ASSERT_TRUE(pumpUntil([&] { return listener.captured; }));
    xdo({"mousemove", "--window", std::to_string(parent.id()), std::to_string(x), std::to_string(y)});
    settle();
  }
  size_t count(const std::string& event) const
  {
    return static_cast<size_t>(std::count(listener.events.begin(), listener.events.end(), event));
  }
};

struct HideCase
{
  const char* name;
  int dragToX, dragToY; // in the host's window; the editor is its top-left 940 x 200
  bool unmapEditorWindow;
};

class LostPressByHiding : public LostPress, public ::testing::WithParamInterface<HideCase>
{};

TEST_P(LostPressByHiding, EndsThePressOnceAndTheReleaseNeverArrives)
{
  const HideCase& c = GetParam();
  pressAndDragTo(c.dragToX, c.dragToY);
  ASSERT_FALSE(listener.drags.empty());
  ASSERT_TRUE(listener.captured) << "an ordinary drag, inside or out, keeps its press";

  if (c.unmapEditorWindow)
  {
    XUnmapWindow(parent.display(), editor.Window().GetWindow());
    XSync(parent.display(), False);
  }
  else
  {
    parent.hide();
  }
  ASSERT_TRUE(pumpUntil([&] { return !listener.captured; })) << "the press was never ended";
  settle();
  // The button goes up while nothing of ours shows, then the host shows the editor again.
  xdo({"mouseup", "1"});
  if (c.unmapEditorWindow)
    XMapWindow(parent.display(), editor.Window().GetWindow());
  parent.show();
  settle();
  xdo({"mousemove", "--window", "%w", "300", "150"});
  settle();

  EXPECT_EQ(listener.withoutHover(), (Events{"down 100,100 L", "lost", "out"}));
  EXPECT_EQ(count("lost"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, LostPressByHiding,
                         ::testing::Values(HideCase{"host_hides_with_the_pointer_inside", 150, 120, false},
                                           HideCase{"host_hides_with_the_pointer_dragged_out", 1100, 300, false},
                                           HideCase{"host_unmaps_the_editor_window", 150, 120, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Made-up events of the editor's window while a press is held.
XEvent Crossing(::Window w, int type, int mode, int detail)
{
  XEvent e{};
  e.xcrossing.type = type;
  e.xcrossing.window = w;
  e.xcrossing.mode = mode;
  e.xcrossing.detail = detail;
  e.xcrossing.x = 950;
  e.xcrossing.y = 100;
  return e;
}

XEvent Pointer(::Window w, int type, unsigned state, unsigned button = 0)
{
  XEvent e{};
  if (type == MotionNotify)
  {
    e.xmotion.type = type;
    e.xmotion.window = w;
    e.xmotion.state = state;
    e.xmotion.x = e.xmotion.x_root = 200;
    e.xmotion.y = e.xmotion.y_root = 50;
  }
  else
  {
    e.xbutton.type = type;
    e.xbutton.window = w;
    e.xbutton.state = state;
    e.xbutton.button = button;
    e.xbutton.x = e.xbutton.x_root = 200;
    e.xbutton.y = e.xbutton.y_root = 50;
  }
  return e;
}

struct HeldCase
{
  const char* name;
  XEvent (*event)(::Window);
  Events expected;
};

class LostPressWhileHeld : public LostPress, public ::testing::WithParamInterface<HeldCase>
{};

TEST_P(LostPressWhileHeld, TheEventSaysWhetherTheReleaseCanStillCome)
{
  listener.captured = true; // as after a press whose release is still to come
  listener.events.clear();
  editor.Dispatch(GetParam().event(editor.Window().GetWindow()));
  EXPECT_EQ(listener.withoutHover(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
  Held, LostPressWhileHeld,
  ::testing::Values(
    HeldCase{"ordinary_leave_of_a_shown_window",
             [](::Window w) { return Crossing(w, LeaveNotify, NotifyNormal, NotifyAncestor); },
             {}},
    HeldCase{"leave_into_a_child_of_ours",
             [](::Window w) { return Crossing(w, LeaveNotify, NotifyUngrab, NotifyInferior); },
             {}},
    HeldCase{"the_server_ended_the_grab",
             [](::Window w) { return Crossing(w, LeaveNotify, NotifyUngrab, NotifyNonlinear); },
             {"lost", "out"}},
    HeldCase{"another_grab_took_the_pointer",
             [](::Window w) { return Crossing(w, LeaveNotify, NotifyGrab, NotifyAncestor); },
             {"lost", "out"}},
    HeldCase{"a_press_with_no_button_held",
             [](::Window w) { return Pointer(w, ButtonPress, 0, Button1); },
             {"lost", "down 200,50 L"}},
    HeldCase{"a_move_with_no_button_held", [](::Window w) { return Pointer(w, MotionNotify, 0); }, {"lost"}},
    HeldCase{"a_right_press_during_the_drag",
             [](::Window w) { return Pointer(w, ButtonPress, Button1Mask, Button3); },
             {"down 200,50 R"}},
    HeldCase{"a_move_of_the_drag", [](::Window w) { return Pointer(w, MotionNotify, Button1Mask); }, {}}),
  [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vemlor::x11test
