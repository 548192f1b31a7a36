// Where an X error of one of our connections goes: counted by a trap, kept from the process's
// handler once the connection is confined (also when it is read later, outside any trap), and given
// to the process's handler only from a connection that is not ours.
#include "tests/IGfx/Platforms/x11_test_support.h"
#include "IGfx/Platforms/X11/X11ErrorTrap.h"

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace vemlor::x11test {
namespace {

using plugkit::gfx::X11ErrorTrap;

// A window id no client has: every request about it fails.
constexpr ::Window kNoWindow = 0x7FFFFF0;

struct ErrorCase
{
  const char* name;
  bool confined;
  bool inTrap;
  // A request with a reply fails at once; one without fails when the connection is next read.
  bool withReply;
  int hostErrors, trapErrors, totalErrors;
  int strayErrors; // of ours, outside any trap
};

class ErrorRouting : public ::testing::TestWithParam<ErrorCase>
{};

TEST_P(ErrorRouting, ReachesTheTrapTheCountOrTheHostAsTheConnectionIsOurs)
{
  REQUIRE_X_DISPLAY();
  const ErrorCase& c = GetParam();
  Display* d = OpenDisplay();
  ASSERT_NE(d, nullptr);
  if (c.confined)
    X11ErrorTrap::Confine(d);
  std::optional<HostErrorHandler> hostErrors(std::in_place);
  const long totalBefore = X11ErrorTrap::TotalErrors();
  const long strayBefore = X11ErrorTrap::StrayErrors();
  int trapErrors = 0;
  {
    std::optional<X11ErrorTrap> trap;
    if (c.inTrap)
      trap.emplace(d);
    if (c.withReply)
    {
      XWindowAttributes attributes{};
      EXPECT_FALSE(XGetWindowAttributes(d, kNoWindow, &attributes));
    }
    else
    {
      XDestroyWindow(d, kNoWindow);
      XFlush(d);
    }
    if (trap)
      trapErrors = trap->Errors();
  }
  // Reads what the server sent since, as the run loop's next look at the connection does.
  XPending(d);
  XSync(d, False);
  EXPECT_TRUE(hostErrors->installed());
  const int reachedHost = hostErrors->errors();
  hostErrors.reset();
  XCloseDisplay(d);
  EXPECT_EQ(reachedHost, c.hostErrors);
  EXPECT_EQ(trapErrors, c.trapErrors);
  EXPECT_EQ(X11ErrorTrap::TotalErrors() - totalBefore, c.totalErrors);
  EXPECT_EQ(X11ErrorTrap::StrayErrors() - strayBefore, c.strayErrors);
}

INSTANTIATE_TEST_SUITE_P(
  Connections, ErrorRouting,
  ::testing::Values(ErrorCase{"confined_outside_a_trap_read_later", true, false, false, 0, 0, 1, 1},
                    ErrorCase{"confined_outside_a_trap_with_reply", true, false, true, 0, 0, 1, 1},
                    ErrorCase{"confined_inside_a_trap", true, true, false, 0, 1, 1, 0},
                    ErrorCase{"confined_inside_a_trap_with_reply", true, true, true, 0, 1, 1, 0},
                    ErrorCase{"not_ours_inside_a_trap", false, true, false, 0, 1, 1, 0},
                    ErrorCase{"not_ours_outside_a_trap_goes_to_the_host", false, false, true, 1, 0, 0, 0}),
  [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vemlor::x11test
