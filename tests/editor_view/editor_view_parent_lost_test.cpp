// A host that destroys its window before it removes the view: nothing the editor sends about the
// vanished window may reach the host's X error handler (one that ends the process on any error is
// common), and the next editor opens and draws as before.
#include "tests/editor_view/view_session.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace vemlor::viewtest {
namespace {

struct LossCase
{
  const char* name;
  // Whether the host's loop runs between destroying its window and removing the view, so the editor
  // may see its window go before removed() comes.
  bool pumpBetween;
};

class ParentLost : public ::testing::TestWithParam<LossCase>
{};

TEST_P(ParentLost, TwentyTimesNoErrorReachesTheHostAndTheNextEditorDraws)
{
  REQUIRE_X_DISPLAY();
  x11test::HostErrorHandler hostErrors;
  for (int round = 0; round < 20; ++round)
  {
    ViewSession s;
    ASSERT_TRUE(s.open()) << "round " << round;
    ASSERT_TRUE(s.waitForFirstFrame()) << "round " << round;
    s.parent.destroy();
    if (GetParam().pumpBetween)
    {
      EXPECT_TRUE(s.pumpUntil([&] { return s.ui()->GetWindow() == nullptr; })) << "round " << round;
    }
    EXPECT_TRUE(s.close()) << "round " << round;
    ASSERT_EQ(hostErrors.errors(), 0) << "round " << round << ": " << hostErrors.first();
  }

  ViewSession next;
  ASSERT_TRUE(next.open());
  ASSERT_TRUE(next.waitForFirstFrame());
  EXPECT_GT(next.plug->Knob()->draws, 0);
  std::vector<unsigned char> rgb;
  int width = 0, height = 0;
  ASSERT_TRUE(Capture(next.parent.display(), next.childWindow(), rgb, width, height));
  ASSERT_GE(width, 10);
  // The editor's panel colour, away from the knob.
  const size_t at = (static_cast<size_t>(5) * static_cast<size_t>(width) + 5) * 3;
  EXPECT_EQ(rgb[at], 40);
  EXPECT_EQ(rgb[at + 1], 44);
  EXPECT_EQ(rgb[at + 2], 52);
  EXPECT_TRUE(next.close());
  EXPECT_EQ(hostErrors.errors(), 0) << hostErrors.first();
  EXPECT_TRUE(hostErrors.installed());
}

INSTANTIATE_TEST_SUITE_P(Hosts, ParentLost,
                         ::testing::Values(LossCase{"events_pumped_before_removed", true},
                                           LossCase{"removed_at_once", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vemlor::viewtest
