// The VST3 editor view in the test host's real X11 window, driven through the run loop its frame
// offers: sizes at every scale, frames only for dirt, Expose without drawing, repeated and parallel
// opening, real pointer input reaching the host as one edit, and keys the host forwards.
#include "tests/editor_view/view_session.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IGfx/Controls/ICaptionControl.h"
#include "IGfx/IControlBases.h"
#include "IPlugin/VST3/IPluginVST3View.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace vemlor::viewtest {
namespace {

using namespace Steinberg;
using vemlor::testhost::HandlerCall;

// One parametrised case: the draw scale given to the session, the screen scale given to open, and
// the window size expected in pixels, which is the unscaled 940 by 200 times both scales, so a
// draw scale of 1.5 gives 1410 by 300 and a screen scale of 2 gives 1880 by 400.
struct SizeCase
{
  // Also names the instantiated test and the screenshot file, so each one must be unique and
  // usable in a file name.
  const char* name;
  float drawScale, screenScale;
  int width, height;
};

class EditorViewSize : public ::testing::TestWithParam<SizeCase>
{};

TEST_P(EditorViewSize, OpensInTheHostWindowAtEditorSizeTimesBothScales)
{
  REQUIRE_X_DISPLAY();
  const SizeCase& c = GetParam();
  ViewSession s(c.drawScale);
  ASSERT_TRUE(s.initialized);
  ASSERT_TRUE(s.open(c.screenScale));
  ASSERT_TRUE(s.waitForFirstFrame());

  // Exactly one child of the host window must exist: the editor's own X11 window, sized in device
  // pixels.
  const auto children = s.parent.children();
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0].width, c.width);
  EXPECT_EQ(children[0].height, c.height);
  ViewRect rect;
  // The view's own answer must agree with the real window, so the host and the X server see the
  // same size.
  ASSERT_EQ(s.view->getSize(&rect), kResultOk);
  EXPECT_EQ(rect.getWidth(), c.width);
  EXPECT_EQ(rect.getHeight(), c.height);
  // Pointer positions come back in editor units.
  EXPECT_FLOAT_EQ(s.ui()->EditorWindow().Input().Scale(), c.drawScale * c.screenScale);
  EXPECT_TRUE(s.screenshot(std::string("editor_view_") + c.name));

  // After closing, the editor's window is gone and every timer and descriptor handler it put on
  // the host's loop has been taken off again.
  ASSERT_TRUE(s.close());
  EXPECT_TRUE(s.parent.children().empty());
  EXPECT_EQ(s.host.runLoop().timerCount(), 0);
  EXPECT_EQ(s.host.runLoop().eventHandlerCount(), 0);
}

// The generator returns the case's name, so results read as Scales/EditorViewSize.<test>/unscaled
// and so on.
INSTANTIATE_TEST_SUITE_P(Scales, EditorViewSize,
                         ::testing::Values(SizeCase{"unscaled", 1.f, 1.f, 940, 200},
                                           SizeCase{"draw_scale_1_5", 1.5f, 1.f, 1410, 300},
                                           SizeCase{"screen_scale_2", 1.f, 2.f, 1880, 400}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditorView, ContentScaleChangeWhileOpenResizesWindowAndAsksTheHost)
{
  REQUIRE_X_DISPLAY();
  ViewSession s;
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  IPlugViewContentScaleSupport* scaling = nullptr;
  // queryInterface adds a reference to the view, which the release below gives back.
  ASSERT_EQ(s.view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)), kResultOk);
  EXPECT_EQ(scaling->setContentScaleFactor(2.f), kResultOk);
  // A factor of zero is refused and must not undo the factor of 2 set just before, which the wait
  // below still expects.
  EXPECT_NE(scaling->setContentScaleFactor(0.f), kResultOk);
  scaling->release();
  // The resize reaches the window only through the loop, so it is pumped until the child has grown
  // to 940 times 2 by 200 times 2; the host must also have been asked for that size through its
  // frame.
  ASSERT_TRUE(s.pumpUntil([&] {
    const auto children = s.parent.children();
    return !children.empty() && children[0].width == 1880 && children[0].height == 400;
  }));
  ASSERT_FALSE(s.host.frame().resizeRequests().empty());
  EXPECT_EQ(s.host.frame().resizeRequests().back().getWidth(), 1880);
  EXPECT_EQ(s.host.frame().resizeRequests().back().getHeight(), 400);
}

TEST(EditorView, PlatformTypesOtherThanX11EmbedAreRefused)
{
  REQUIRE_X_DISPLAY();
  ViewSession s;
  IPlugView* view = s.plug->createView(Vst::ViewType::kEditor);
  ASSERT_NE(view, nullptr);
  // Each of these must be refused both when asked and when attaching, including a lower-case
  // spelling of the accepted type and the empty string.
  for (const char* type : {kPlatformTypeHWND, kPlatformTypeNSView, kPlatformTypeHIView, "x11embedwindowid", ""})
  {
    SCOPED_TRACE(type);
    EXPECT_EQ(view->isPlatformTypeSupported(type), kResultFalse);
    EXPECT_EQ(view->attached(s.parent.parent(), type), kResultFalse);
  }
  EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
  // A refused attach leaves no window behind and never creates the UI.
  EXPECT_TRUE(s.parent.children().empty());
  EXPECT_EQ(s.plug->GetUI(), nullptr);
  view->release();
  // Only the editor view type yields a view; any other name or a null name gives null.
  EXPECT_EQ(s.plug->createView("other"), nullptr);
  EXPECT_EQ(s.plug->createView(nullptr), nullptr);
}

TEST(EditorView, DrawsInAHostWhoseLoopNeverCallsItsTimers)
{
  // Such a host takes the frame timer and serves only descriptors: the editor still draws, and
  // keeps drawing what changes.
  REQUIRE_X_DISPLAY();
  ViewSession s;
  // Set before open, so the frame timer is registered but the loop never calls it and only
  // descriptor events can drive drawing.
  s.host.runLoop().callsTimers = false;
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  EXPECT_TRUE(s.screenshot("editor_view_timerless_host"));
  const int frames = s.ui()->NFramesDrawn();
  // Dirtying the knob afterwards must still bring a new frame, not just the first one.
  s.plug->Knob()->SetDirty(false);
  ASSERT_TRUE(s.pumpUntil([&] { return s.ui()->NFramesDrawn() > frames; }));
  EXPECT_TRUE(s.close());
}

TEST(EditorView, FramesOnlyForDirtAndExposeShowsTheLastFrameWithoutDrawing)
{
  REQUIRE_X_DISPLAY();
  ViewSession s;
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  KnobControl* knob = s.plug->Knob();
  ASSERT_NE(knob, nullptr);

  // Thirty pumps of 16 ms with nothing dirty must draw no frame at all.
  const int frames = s.ui()->NFramesDrawn();
  const int draws = knob->draws;
  for (int i = 0; i < 30; ++i)
    s.host.pump(16);
  EXPECT_EQ(s.ui()->NFramesDrawn(), frames);

  // The server tells the window its content is lost.
  const int blits = s.ui()->NExposeBlits();
  // A zero width and height reach to the window's edges, and True asks the server for exposures,
  // so the whole window gets an Expose.
  XClearArea(s.parent.display(), s.childWindow(), 0, 0, 0, 0, True);
  XFlush(s.parent.display());
  // The editor answers the Expose by copying its last frame: the blit count rises while the frame
  // count and the knob's draw count stay put.
  ASSERT_TRUE(s.pumpUntil([&] { return s.ui()->NExposeBlits() > blits; }));
  EXPECT_EQ(s.ui()->NFramesDrawn(), frames);
  EXPECT_EQ(knob->draws, draws);

  // One dirty control gives exactly one frame and one knob draw, not a frame per pump.
  knob->SetDirty(false);
  ASSERT_TRUE(s.pumpUntil([&] { return s.ui()->NFramesDrawn() > frames; }));
  EXPECT_EQ(s.ui()->NFramesDrawn(), frames + 1);
  EXPECT_EQ(knob->draws, draws + 1);
}

TEST(EditorView, ClosingAndReopeningAHundredTimesLeavesNothingBehind)
{
  REQUIRE_X_DISPLAY();
  ViewSession s;
  // Each cycle closes after a single 16 ms pump, so some closes happen before the first frame has
  // been drawn.
  for (int i = 0; i < 100; ++i)
  {
    ASSERT_TRUE(s.open()) << "cycle " << i;
    s.host.pump(16);
    ASSERT_TRUE(s.close()) << "cycle " << i;
  }
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  EXPECT_EQ(s.parent.children().size(), 1u);
  ASSERT_TRUE(s.close());
  // XSync waits until the server has handled the window's destruction, so the child list below
  // reflects the close.
  XSync(s.parent.display(), False);
  EXPECT_TRUE(s.parent.children().empty());
  EXPECT_EQ(s.host.runLoop().timerCount(), 0);
  EXPECT_EQ(s.host.runLoop().eventHandlerCount(), 0);
}

TEST(EditorView, TwoInstancesShowTheirEditorsAtOnce)
{
  REQUIRE_X_DISPLAY();
  // Two sessions, each with its own plug-in and host; b opens at screen scale 2, hence 1880 wide
  // against 940.
  ViewSession a, b;
  ASSERT_TRUE(a.open());
  ASSERT_TRUE(b.open(2.f));
  ASSERT_TRUE(a.waitForFirstFrame());
  ASSERT_TRUE(b.waitForFirstFrame());
  a.plug->Knob()->SetDirty(false);
  b.plug->Knob()->SetDirty(false);
  const int framesA = a.ui()->NFramesDrawn(), framesB = b.ui()->NFramesDrawn();
  ASSERT_TRUE(a.pumpUntil([&] { return a.ui()->NFramesDrawn() > framesA; }));
  ASSERT_TRUE(b.pumpUntil([&] { return b.ui()->NFramesDrawn() > framesB; }));
  EXPECT_EQ(a.parent.children().at(0).width, 940);
  EXPECT_EQ(b.parent.children().at(0).width, 1880);
  // Closing one editor must not stop the other: b is dirtied again and must still draw.
  EXPECT_TRUE(a.close());
  // The other editor keeps drawing after the first closed.
  b.plug->Knob()->SetDirty(false);
  const int after = b.ui()->NFramesDrawn();
  ASSERT_TRUE(b.pumpUntil([&] { return b.ui()->NFramesDrawn() > after; }));
}

TEST(EditorView, HostWithoutRunLoopAnywhereGetsNoEditor)
{
  REQUIRE_X_DISPLAY();
  ViewSession s;
  IPlugView* view = s.plug->createView(Vst::ViewType::kEditor);
  ASSERT_NE(view, nullptr);
  // No frame: no run loop to draw on.
  EXPECT_EQ(view->attached(s.parent.parent(), kPlatformTypeX11EmbedWindowID), kResultFalse);
  EXPECT_TRUE(s.parent.children().empty());
  view->release();
}

// Real pointer input through the X server (XTest).
class EditorViewInput : public ::testing::Test
{
protected:
  // Runs xdotool with the given words, putting the editor window's id in decimal in place of each
  // "%w"; a status of 1 is tried again, up to three runs in all, and any other final status fails.
  void xdo(const std::vector<std::string>& args)
  {
    std::vector<std::string> argv{"xdotool"};
    for (const std::string& a : args)
      argv.push_back(a == "%w" ? std::to_string(s.childWindow()) : a);
    int status = 0;
    for (int attempt = 0; attempt < 3 && (status = x11test::RunTool(argv)) == 1; ++attempt)
    {}
    ASSERT_EQ(status, 0);
  }

  // A fresh session for every test of the fixture, at the default scales.
  ViewSession s;
};

TEST_F(EditorViewInput, DragOnTheKnobIsOneEditAtTheHost)
{
  REQUIRE_X_DISPLAY();
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  // Cleared so that only the handler calls caused by this drag are checked.
  s.host.handler().clearCalls();
  const double before = s.plug->GetParam(0)->GetNormalized();

  xdo({"mousemove", "--window", "%w", "100", "100", "mousedown", "1"});
  for (int y : {90, 80, 70})
    xdo({"mousemove", "--window", "%w", "100", std::to_string(y)});
  xdo({"mouseup", "1"});
  const auto& calls = s.host.handler().calls();
  // Scans the handler's live list, so each check made while pumping sees calls recorded since the
  // last one.
  auto has = [&](HandlerCall::Kind kind) {
    for (const HandlerCall& c : calls)
      if (c.kind == kind)
        return true;
    return false;
  };
  ASSERT_TRUE(s.pumpUntil([&] { return has(HandlerCall::Kind::EndEdit); }));

  // Only the edit calls are kept, which must read BeginEdit, then PerformEdits only, then EndEdit,
  // with at least one PerformEdit between them.
  std::vector<HandlerCall> edits;
  for (const HandlerCall& c : calls)
    if (c.kind == HandlerCall::Kind::BeginEdit || c.kind == HandlerCall::Kind::PerformEdit ||
        c.kind == HandlerCall::Kind::EndEdit)
      edits.push_back(c);
  ASSERT_GE(edits.size(), 3u);
  EXPECT_EQ(edits.front().kind, HandlerCall::Kind::BeginEdit);
  EXPECT_EQ(edits.back().kind, HandlerCall::Kind::EndEdit);
  for (size_t i = 1; i + 1 < edits.size(); ++i)
    EXPECT_EQ(edits[i].kind, HandlerCall::Kind::PerformEdit) << i;
  for (const HandlerCall& c : edits)
  {
    // Every edit is for parameter 0 and reaches the host on its main thread, though the input
    // arrived through the X server.
    EXPECT_EQ(c.id, 0u);
    EXPECT_TRUE(c.onMainThread);
  }
  // 30 px up at 100 px for the whole range.
  EXPECT_NEAR(s.plug->GetParam(0)->GetNormalized(), before + 0.3, 1e-6);
  // The element before EndEdit is the last PerformEdit and must carry the final value.
  EXPECT_NEAR(edits[edits.size() - 2].value, before + 0.3, 1e-6);
}

TEST_F(EditorViewInput, TypingIntoTheInEditorTextEntrySetsTheParameter)
{
  REQUIRE_X_DISPLAY();
  // Adds a caption control over parameter 0 at 300 to 400 by 80 to 120, so a click at 350, 100
  // lands in its middle and opens its text entry.
  s.plug->extraLayout = [](plugkit::gfx::IGfx* g) {
    g->AttachControl(new plugkit::gfx::ICaptionControl(plugkit::gfx::IRECT(300.f, 80.f, 400.f, 120.f), 0));
  };
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  xdo({"mousemove", "--window", "%w", "350", "100", "click", "1"});
  ASSERT_TRUE(s.pumpUntil([&] { return s.ui()->GetControlInTextEntry() != nullptr; }));
  // Typed as a user types: into whichever window has the keyboard, which the open entry took.
  xdo({"type", "0.25"});
  xdo({"key", "Return"});
  // Value() is in the parameter's own units, which the typed text is read as; closing the entry on
  // Return also clears the control in text entry.
  ASSERT_TRUE(s.pumpUntil([&] { return std::abs(s.plug->GetParam(0)->Value() - 0.25) < 1e-9; }));
  EXPECT_EQ(s.ui()->GetControlInTextEntry(), nullptr);
}

TEST_F(EditorViewInput, HostKeysReachTheControlUnderThePointerAndUntakenKeysGoBack)
{
  REQUIRE_X_DISPLAY();
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  xdo({"mousemove", "--window", "%w", "100", "100"});
  // XSync makes the pointer's new position known on the editor's connection before the host's keys
  // arrive.
  XSync(s.ui()->EditorWindow().Window().GetDisplay(), False);
  // The knob takes 'k' and the host hears kResultTrue; 'q' and F1 go unused, come back as
  // kResultFalse, and leave the knob's count at one.
  EXPECT_EQ(s.view->onKeyDown('k', 0, 0), kResultTrue);
  EXPECT_EQ(s.plug->Knob()->keys, 1);
  EXPECT_EQ(s.view->onKeyDown('q', 0, 0), kResultFalse);
  EXPECT_EQ(s.view->onKeyDown(0, 40 /* F1 */, 0), kResultFalse);
  EXPECT_EQ(s.plug->Knob()->keys, 1);
  // Releases take the same way: translated, and answered by whether the control took them.
  EXPECT_EQ(s.view->onKeyUp('k', 0, 0), kResultTrue);
  EXPECT_EQ(s.view->onKeyUp(0, 40 /* F1 */, 0), kResultFalse);
  // The releases reach the control translated: 'k' as 'K' and F1 as 112.
  EXPECT_EQ(s.plug->Knob()->keyUpsSeen, (std::vector<int>{'K', 112}));
}

TEST_F(EditorViewInput, UnderReaperOnlySpaceReachesTheEditor)
{
  REQUIRE_X_DISPLAY();
  // Under this host name every key down is answered kResultFalse, yet a space still reaches the
  // knob, as keysSeen shows.
  s.plug->SetHost("REAPER", 0);
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  xdo({"mousemove", "--window", "%w", "100", "100"});
  XSync(s.ui()->EditorWindow().Window().GetDisplay(), False);
  EXPECT_EQ(s.view->onKeyDown('k', 0, 0), kResultFalse);
  EXPECT_EQ(s.view->onKeyDown(0, 40 /* F1 */, 0), kResultFalse);
  EXPECT_EQ(s.view->onKeyDown(' ', 7 /* space */, 1 /* shift */), kResultFalse);
  EXPECT_EQ(s.plug->Knob()->keysSeen, std::vector<int>{32});
}

// A knob of the framework's that hides and holds the cursor while dragged; it counts the movement its
// drags report, in editor units.
class HidingKnob final : public plugkit::gfx::IKnobControlBase
{
public:
  using IKnobControlBase::IKnobControlBase;
  // Draws nothing, since the test only looks at the cursor and the drag's movement.
  void Draw(plugkit::gfx::IGfx&) override {}
  void OnMouseDrag(float x, float y, float dX, float dY, const plugkit::gfx::IMouseMod& mod) override
  {
    // Added before the base call, so the base's value change and cursor handling run unchanged.
    draggedY += dY;
    IKnobControlBase::OnMouseDrag(x, y, dX, dY, mod);
  }
  float draggedY = 0.f;
};

// Dragging the knob hides the cursor in the real window and holds it; a control moving the cursor
// places it in editor units, and the drag then counts only the user's own movement from there.
TEST(EditorViewCursor, ADragHidesAndHoldsTheCursorAndMovingItPlacesItInEditorUnits)
{
  REQUIRE_X_DISPLAY();
  // A draw scale of 1.5: the knob's centre at 350, 70 in editor units lies at 525, 105 in the
  // window.
  ViewSession s(1.5f);
  HidingKnob* knob = nullptr;
  s.plug->extraLayout = [&](plugkit::gfx::IGfx* g) {
    g->AttachControl(knob = new HidingKnob(plugkit::gfx::IRECT(300.f, 20.f, 400.f, 120.f), 0));
  };
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  auto xdo = [&](const std::vector<std::string>& args) { ASSERT_EQ(x11test::RunXdotool(args, s.childWindow()), 0); };
  // The knob's centre, in window pixels at the draw scale of 1.5.
  xdo({"mousemove", "--window", "%w", "525", "105", "mousedown", "1"});
  ASSERT_TRUE(s.pumpUntil([&] { return s.ui()->CursorIsHidden(); }));
  EXPECT_TRUE(s.ui()->EditorWindow().Input().CursorHidden());

  // Editor units again: 200, 150 times 1.5 puts the pointer at 300, 225 in the window, while
  // GetMouseLocation still reports 200, 150.
  s.ui()->MoveMouseCursor(200.f, 150.f);
  auto pointerInWindow = [&] {
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(s.parent.display(), s.childWindow(), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return std::pair<int, int>{x, y};
  };
  EXPECT_EQ(pointerInWindow(), (std::pair<int, int>{300, 225}));
  float x = 0.f, y = 0.f;
  s.ui()->GetMouseLocation(x, y);
  EXPECT_FLOAT_EQ(x, 200.f);
  EXPECT_FLOAT_EQ(y, 150.f);

  const double before = s.plug->GetParam(0)->GetNormalized();
  knob->draggedY = 0.f;
  // Twelve window pixels at a draw scale of 1.5 are 8 editor units; extra pumps follow to show
  // that the jump the cursor made to its new place never adds to the drag.
  xdo({"mousemove_relative", "0", "12"});
  ASSERT_TRUE(s.pumpUntil([&] { return knob->draggedY >= 8.f; }));
  for (int i = 0; i < 5; ++i)
    s.host.pump(16);
  EXPECT_FLOAT_EQ(knob->draggedY, 8.f) << "the user's 12 pixels down, not the jump to the new place";
  // Dragging down lowers the knob's value.
  EXPECT_LT(s.plug->GetParam(0)->GetNormalized(), before);
  EXPECT_EQ(pointerInWindow(), (std::pair<int, int>{300, 225})) << "held where it was moved to";

  xdo({"mouseup", "1"});
  // Releasing the button shows the cursor again, both in the UI and in the window's input.
  ASSERT_TRUE(s.pumpUntil([&] { return !s.ui()->CursorIsHidden(); }));
  EXPECT_FALSE(s.ui()->EditorWindow().Input().CursorHidden());
}

struct IdleLoopCase
{
  const char* name;
  // Whether the session's host context offers a run loop at initialize.
  bool offerRunLoopOnContext;
  int timersWhileClosed; // the idle timer, when the host's context gives a loop
};

class EditorViewIdleLoop : public ::testing::TestWithParam<IdleLoopCase>
{};

// Without a loop at initialize, the plug-in's idle timer runs on the view frame's loop while the
// editor is attached, beside the frame timer.
TEST_P(EditorViewIdleLoop, IdleTimerRunsOnTheContextLoopElseOnTheFrameLoopWhileAttached)
{
  REQUIRE_X_DISPLAY();
  // With a loop on the context, the idle timer is registered at initialize, one timer while
  // closed; otherwise none, and open registers it beside the frame timer, so both cases show two
  // while open and return to their closed count after close.
  ViewSession s(1.f, GetParam().offerRunLoopOnContext);
  ASSERT_TRUE(s.initialized);
  EXPECT_EQ(s.host.runLoop().timerCount(), GetParam().timersWhileClosed);
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  EXPECT_EQ(s.host.runLoop().timerCount(), 2);
  ASSERT_TRUE(s.close());
  EXPECT_EQ(s.host.runLoop().timerCount(), GetParam().timersWhileClosed);
}

INSTANTIATE_TEST_SUITE_P(Hosts, EditorViewIdleLoop,
                         ::testing::Values(IdleLoopCase{"loop_on_context", true, 1},
                                           IdleLoopCase{"loop_on_frame_only", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vemlor::viewtest
