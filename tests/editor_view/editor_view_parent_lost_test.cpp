// A host that destroys its window before it removes the view: nothing the editor sends about the
// vanished window may reach the host's X error handler (one that ends the process on any error is
// common), closing sends nothing that fails on the editor's own connection, and the next editor opens
// and draws as before.
#include "tests/editor_view/view_session.h"

#include <X11/Xlib.h>

#include "IGfx/Platforms/X11/X11ErrorTrap.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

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
  // Whether the host changes the view's scale in between: the editor redraws at the new size on a
  // window it does not yet know is gone, and what fails there arrives outside any trap.
  bool rescaleBetween;
};

class ParentLost : public ::testing::TestWithParam<LossCase>
{};

TEST_P(ParentLost, TwentyTimesNoErrorReachesTheHostNoneArisesInClosingAndTheNextEditorDraws)
{
  REQUIRE_X_DISPLAY();
  using plugkit::gfx::X11ErrorTrap;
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
    if (GetParam().rescaleBetween)
    {
      Steinberg::FUnknownPtr<Steinberg::IPlugViewContentScaleSupport> scaling(s.view);
      ASSERT_TRUE(scaling);
      const long strayBefore = X11ErrorTrap::StrayErrors();
      EXPECT_EQ(scaling->setContentScaleFactor(2.f), Steinberg::kResultOk);
      XSync(s.ui()->EditorWindow().Window().GetDisplay(), False);
      // What the host would have heard of, had the editor's connection not kept it.
      EXPECT_GT(X11ErrorTrap::StrayErrors(), strayBefore) << "round " << round;
    }
    // The closing itself knows the window may be gone: nothing it sends fails unasked on its connection.
    const long strayBefore = X11ErrorTrap::StrayErrors();
    EXPECT_TRUE(s.close()) << "round " << round;
    EXPECT_EQ(X11ErrorTrap::StrayErrors() - strayBefore, 0) << "round " << round;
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
                         ::testing::Values(LossCase{"events_pumped_before_removed", true, false},
                                           LossCase{"removed_at_once", false, false},
                                           LossCase{"rescaled_then_removed", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vemlor::viewtest
