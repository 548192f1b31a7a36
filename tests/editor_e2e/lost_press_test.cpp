// A knob drag the window system ends: the host hides its window mid-drag (as a host does when the user
// closes the plug-in window, or the desktop switches) and shows it again. The drag is one ended gesture
// and one undo step, the knob is not left drawn pressed, and the next press edits its own control.
#include "tests/editor_e2e/e2e_fixture.h"

#include <algorithm>
#include <cmath>

namespace vemlor::e2e {
namespace {

using plugin_it::paramTable;
using testhost::HandlerCall;
using zarvo::par_main_drive;
using zarvo::par_main_resonance;

// The knobs in the top halves of the all-controls tab's columns 4 and 6.
const Rect kResonanceKnob = allControlsCell(4, 0.f, 0.5f, 4.f);
const Rect kDriveKnob = allControlsCell(6, 0.f, 0.5f, 4.f);

size_t handlerCalls(EditorSession& s, HandlerCall::Kind kind, int param)
{
  const auto& calls = s.session.host.handler().calls();
  return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const HandlerCall& c) {
    return c.kind == kind && c.id == static_cast<Steinberg::Vst::ParamID>(param);
  }));
}

// Pixels of the rectangle that differ between two captures.
int differingPixels(const ScreenCapture& a, const ScreenCapture& b, const Rect& r)
{
  int n = 0;
  for (float y = r.t; y < r.b; y += 1.f)
    for (float x = r.l; x < r.r; x += 1.f)
      n += a.at(x, y) == b.at(x, y) ? 0 : 1;
  return n;
}

class LostPressE2E : public EditorE2E
{
protected:
  // Turns away from the nearer end, so the drag never stops at one.
  static float stepFor(double value) { return value < 0.5 ? -4.f : 4.f; }
  bool pumpUntilChanged(int param, double from)
  {
    return s.pumpUntil([&] { return std::abs(s.normalized(param) - from) > 0.05; });
  }
};

TEST_F(LostPressE2E, AKnobDragEndedByHidingTheWindowIsOneGestureAndFreesTheNextPress)
{
  setMorphOf(s, false); // the morph field would drive the knobs
  selectTab(0);
  expandStrip();
  const double driveBefore = s.normalized(par_main_drive);
  const double resonanceBefore = s.normalized(par_main_resonance);
  s.session.host.handler().clearCalls();

  XdoDriver input = s.input();
  ASSERT_TRUE(input.press(kDriveKnob.cx(), kDriveKnob.cy()));
  s.settle(2);
  for (int i = 0; i < 6; ++i)
  {
    ASSERT_TRUE(input.moveBy(0.f, stepFor(driveBefore)));
    s.settle(2);
  }
  ASSERT_TRUE(pumpUntilChanged(par_main_drive, driveBefore)) << "the drag left drive at " << driveBefore;

  s.parent.hide();
  EXPECT_TRUE(s.pumpUntil([&] { return handlerCalls(s, HandlerCall::Kind::EndEdit, par_main_drive) > 0; }))
    << "hiding the window did not end the drag's gesture";
  // The button goes up while the window is hidden: the release reaches nothing of ours.
  ASSERT_TRUE(input.release());
  s.parent.show();
  s.settle();
  s.screenshot("lost_press_shown_again");
  const ScreenCapture shownAgain = s.capture();

  const double dragged = s.normalized(par_main_drive);
  EXPECT_EQ(1u, handlerCalls(s, HandlerCall::Kind::BeginEdit, par_main_drive));
  EXPECT_EQ(1u, handlerCalls(s, HandlerCall::Kind::EndEdit, par_main_drive));
  EXPECT_NEAR(paramTable().normalized(par_main_drive, s.chunk().param(par_main_drive)), dragged, 1e-6)
    << "the saved state holds another value than the host";

  // The next press, on resonance, edits resonance only.
  ASSERT_TRUE(input.dragBy(kResonanceKnob.cx(), kResonanceKnob.cy(), 0.f, stepFor(resonanceBefore), 6));
  EXPECT_TRUE(pumpUntilChanged(par_main_resonance, resonanceBefore)) << "the drag on resonance did not turn it";
  s.settle();
  const double resonanceDragged = s.normalized(par_main_resonance);
  EXPECT_EQ(dragged, s.normalized(par_main_drive)) << "the drag on resonance moved drive";
  EXPECT_EQ(1u, handlerCalls(s, HandlerCall::Kind::EndEdit, par_main_drive));

  // Two undo steps: resonance's drag, then the whole lost drag of drive.
  ASSERT_TRUE(click(stripZone(kZoneUndo)));
  EXPECT_TRUE(s.pumpUntil([&] { return std::abs(s.normalized(par_main_resonance) - resonanceBefore) < 1e-6; }));
  EXPECT_EQ(dragged, s.normalized(par_main_drive));
  ASSERT_TRUE(click(stripZone(kZoneUndo)));
  EXPECT_TRUE(s.pumpUntil([&] { return std::abs(s.normalized(par_main_drive) - driveBefore) < 1e-6; }))
    << "undo left drive at " << s.normalized(par_main_drive) << ", not " << driveBefore;
  ASSERT_TRUE(click(stripZone(kZoneRedo)));
  ASSERT_TRUE(click(stripZone(kZoneRedo)));
  ASSERT_TRUE(s.pumpUntil([&] {
    return std::abs(s.normalized(par_main_drive) - dragged) < 1e-6 &&
           std::abs(s.normalized(par_main_resonance) - resonanceDragged) < 1e-6;
  }));

  // Drawn as a freshly opened editor draws drive at that value: showing it, and not pressed.
  ASSERT_TRUE(s.close());
  ASSERT_TRUE(s.open());
  s.settle();
  const ScreenCapture reopened = s.screenshot("lost_press_reopened");
  EXPECT_EQ(0, differingPixels(shownAgain, reopened, kDriveKnob))
    << "drive is drawn otherwise than at rest (see lost_press_*.png)";
}

} // namespace
} // namespace vemlor::e2e
