// A host that stops turning the run loop it offered its plug-ins once their last window has closed,
// until a window opens again (qtractor): meanwhile the idle work runs from the host's calls, as it does
// in a host without a loop, and once the loop turns again, from the loop alone.
#include "tests/editor_view/view_session.h"

#include <cstdint>

namespace vemlor::viewtest {
namespace {

TEST(EditorViewQuietLoop, IdleWorkRunsFromHostCallsWhileTheHostsLoopStandsStillAfterItsViewWent)
{
  REQUIRE_X_DISPLAY();
  ViewSession s(1.f, true);
  uint64_t clockMs = 1000;
  s.plug->SetIdleClock([&clockMs] { return clockMs; });
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  ASSERT_TRUE(s.close());
  s.host.runLoop().callsTimers = false;
  s.host.runLoop().servesDescriptors = false;
  s.host.pump(100);

  int idles = s.plug->idleCalls;
  s.plug->getParamNormalized(0);
  EXPECT_EQ(s.plug->idleCalls, idles + 1) << "a host call runs the idle while the loop stands still";
  s.plug->getParamNormalized(0);
  EXPECT_EQ(s.plug->idleCalls, idles + 1) << "not again before the timer's interval has passed";
  clockMs += plugkit::IPluginAPIBase::kIdleTimerIntervalMs;
  s.plug->setParamNormalized(0, 0.25);
  EXPECT_EQ(s.plug->idleCalls, idles + 2);

  // The loop turns again (a window opened elsewhere in the host): host calls leave the idle to it.
  s.host.runLoop().callsTimers = true;
  s.host.runLoop().servesDescriptors = true;
  s.host.pump(100);
  idles = s.plug->idleCalls;
  clockMs += 10 * plugkit::IPluginAPIBase::kIdleTimerIntervalMs;
  s.plug->getParamNormalized(0);
  EXPECT_EQ(s.plug->idleCalls, idles);
}

} // namespace
} // namespace vemlor::viewtest
