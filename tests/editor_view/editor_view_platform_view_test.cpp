// Windows of other code hosted inside the open editor: placed in window pixels at every scale, hidden,
// shown and given back; windows that are gone or not the editor's are left alone without an X error.
#include "tests/editor_view/view_session.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "IGfx/IRECT.h"

namespace vemlor::viewtest {
namespace {

using plugkit::gfx::IGfxLinux;
using plugkit::gfx::IRECT;

// The test's own connection: the other client whose window the editor hosts.
class OtherClient
{
public:
  OtherClient()
    : display(x11test::OpenDisplay())
  {}
  ~OtherClient()
  {
    if (display)
      XCloseDisplay(display);
  }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  ::Window createWindow()
  {
    const ::Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 30, 30, 0, 0, 0);
    XSync(display, False);
    return w;
  }
  ::Window parentOf(::Window w)
  {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count))
      return 0;
    if (children)
      XFree(children);
    return parent;
  }
  XWindowAttributes attributes(::Window w)
  {
    XWindowAttributes a{};
    XGetWindowAttributes(display, w, &a);
    return a;
  }

  Display* display = nullptr;
};

void* AsView(::Window w) { return reinterpret_cast<void*>(static_cast<uintptr_t>(w)); }

struct ScaleCase
{
  const char* name;
  float drawScale, screenScale;
};

class HostedView : public ::testing::TestWithParam<ScaleCase>
{};

TEST_P(HostedView, AttachPlacesInWindowPixelsMovesHidesShowsAndGivesBack)
{
  REQUIRE_X_DISPLAY();
  const float scale = GetParam().drawScale * GetParam().screenScale;
  OtherClient other;
  ASSERT_NE(other.display, nullptr);
  const ::Window root = DefaultRootWindow(other.display);
  ViewSession s(GetParam().drawScale);
  ASSERT_TRUE(s.open(GetParam().screenScale));
  ASSERT_TRUE(s.waitForFirstFrame());
  const ::Window editor = s.childWindow();
  const ::Window view = other.createWindow();

  // Fractions round outwards: the view covers at least its bounds.
  s.ui()->AttachPlatformView(IRECT(10.5f, 20.f, 110.f, 70.25f), AsView(view));
  EXPECT_EQ(other.parentOf(view), editor);
  XWindowAttributes a = other.attributes(view);
  EXPECT_EQ(a.x, static_cast<int>(10.5f * scale));
  EXPECT_EQ(a.y, static_cast<int>(20.f * scale));
  EXPECT_EQ(a.x + a.width, static_cast<int>(110.f * scale));
  EXPECT_EQ(a.y + a.height, static_cast<int>(std::ceil(70.25f * scale)));
  EXPECT_EQ(a.map_state, IsViewable);

  s.ui()->AttachPlatformView(IRECT(30.f, 40.f, 80.f, 90.f), AsView(view));
  a = other.attributes(view);
  EXPECT_EQ(other.parentOf(view), editor);
  EXPECT_EQ(a.x, static_cast<int>(30.f * scale));
  EXPECT_EQ(a.y, static_cast<int>(40.f * scale));
  EXPECT_EQ(a.width, static_cast<int>(50.f * scale));
  EXPECT_EQ(a.height, static_cast<int>(50.f * scale));

  s.ui()->HidePlatformView(AsView(view), true);
  EXPECT_EQ(other.attributes(view).map_state, IsUnmapped);
  s.ui()->HidePlatformView(AsView(view), false);
  EXPECT_EQ(other.attributes(view).map_state, IsViewable);

  s.ui()->RemovePlatformView(AsView(view));
  EXPECT_EQ(other.parentOf(view), root);
  EXPECT_EQ(other.attributes(view).map_state, IsUnmapped);

  // Closing the editor gives back what it still hosts instead of destroying it with its window.
  s.ui()->AttachPlatformView(IRECT(0.f, 0.f, 20.f, 20.f), AsView(view));
  ASSERT_EQ(other.parentOf(view), editor);
  ASSERT_TRUE(s.close());
  EXPECT_EQ(other.parentOf(view), root);
  XDestroyWindow(other.display, view);
}

INSTANTIATE_TEST_SUITE_P(Scales, HostedView,
                         ::testing::Values(ScaleCase{"unscaled", 1.f, 1.f}, ScaleCase{"screen_scale_2", 1.f, 2.f},
                                           ScaleCase{"draw_scale_2", 2.f, 1.f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Bounds no layout should give, but a caller may: each edge is held to X's 16-bit coordinates, NaN
// counts as 0, and the view keeps at least one pixel.
struct ExtremeCase
{
  const char* name;
  IRECT bounds;
  float drawScale;
  int x, y, width, height;
};

class HostedViewBounds : public ::testing::TestWithParam<ExtremeCase>
{};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_P(HostedViewBounds, NonFiniteAndHugeEdgesAreClampedToXCoordinates)
{
  REQUIRE_X_DISPLAY();
  const ExtremeCase& c = GetParam();
  OtherClient other;
  ASSERT_NE(other.display, nullptr);
  ViewSession s(c.drawScale);
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  const ::Window view = other.createWindow();
  s.ui()->AttachPlatformView(c.bounds, AsView(view));
  EXPECT_EQ(other.parentOf(view), s.childWindow());
  const XWindowAttributes a = other.attributes(view);
  EXPECT_EQ(a.x, c.x);
  EXPECT_EQ(a.y, c.y);
  EXPECT_EQ(a.width, c.width);
  EXPECT_EQ(a.height, c.height);
  s.ui()->RemovePlatformView(AsView(view));
  XDestroyWindow(other.display, view);
  XSync(other.display, False);
}

INSTANTIATE_TEST_SUITE_P(
  Extremes, HostedViewBounds,
  ::testing::Values(
    ExtremeCase{"nan_everywhere", IRECT(kNaN, kNaN, kNaN, kNaN), 1.f, 0, 0, 1, 1},
    ExtremeCase{"nan_right_and_bottom", IRECT(10.f, 20.f, kNaN, kNaN), 1.f, 10, 20, 1, 1},
    ExtremeCase{"infinite_far_edges", IRECT(10.f, 20.f, kInf, kInf), 1.f, 10, 20, 32757, 32747},
    ExtremeCase{"minus_infinite_near_edges", IRECT(-kInf, -kInf, 50.f, 60.f), 1.f, -32768, -32768, 32818, 32828},
    ExtremeCase{"plus_minus_1e10", IRECT(-1e10f, -1e10f, 1e10f, 1e10f), 1.f, -32768, -32768, 65535, 65535},
    ExtremeCase{"all_at_1e10", IRECT(1e10f, 1e10f, 1e10f, 1e10f), 1.f, 32767, 32767, 1, 1},
    ExtremeCase{"all_at_minus_1e10", IRECT(-1e10f, -1e10f, -1e10f, -1e10f), 1.f, -32768, -32768, 1, 1},
    // 3e38 is finite, but times the draw scale of 2 it is not.
    ExtremeCase{"finite_but_infinite_once_scaled", IRECT(0.f, 0.f, 3e38f, 3e38f), 2.f, 0, 0, 32767, 32767}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(HostedViews, GoneForeignOrEnclosingWindowsChangeNothingAndRaiseNoErrorInTheHost)
{
  REQUIRE_X_DISPLAY();
  OtherClient other;
  ASSERT_NE(other.display, nullptr);
  ViewSession s;
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  // The host's handler, as a host that ends on any X error installs one.
  x11test::HostErrorHandler hostErrors;

  const ::Window gone = other.createWindow();
  XDestroyWindow(other.display, gone);
  XSync(other.display, False);
  s.ui()->AttachPlatformView(IRECT(0.f, 0.f, 20.f, 20.f), AsView(gone));
  s.ui()->HidePlatformView(AsView(gone), true);
  s.ui()->RemovePlatformView(AsView(gone));

  // Mapped elsewhere and never attached: the editor neither hides nor takes it.
  const ::Window foreign = other.createWindow();
  const ::Window holder = other.createWindow();
  XReparentWindow(other.display, foreign, holder, 5, 5);
  XMapWindow(other.display, foreign);
  XSync(other.display, False);
  s.ui()->HidePlatformView(AsView(foreign), true);
  s.ui()->RemovePlatformView(AsView(foreign));
  EXPECT_EQ(other.parentOf(foreign), holder);
  EXPECT_EQ(other.attributes(foreign).map_state, IsUnviewable); // still mapped, inside its unmapped holder

  // The window that holds the editor's cannot go inside it, and is not moved either.
  const ::Window hostParent = other.parentOf(s.parent.id());
  const XWindowAttributes hostBefore = other.attributes(s.parent.id());
  s.ui()->AttachPlatformView(IRECT(5.f, 5.f, 20.f, 20.f), AsView(s.parent.id()));
  EXPECT_EQ(other.parentOf(s.parent.id()), hostParent);
  EXPECT_EQ(other.attributes(s.parent.id()).x, hostBefore.x);
  EXPECT_EQ(other.attributes(s.parent.id()).width, hostBefore.width);

  // An attached view destroyed by its owner: the editor's calls after that raise nothing either.
  const ::Window view = other.createWindow();
  s.ui()->AttachPlatformView(IRECT(0.f, 0.f, 20.f, 20.f), AsView(view));
  XDestroyWindow(other.display, view);
  XSync(other.display, False);
  s.ui()->AttachPlatformView(IRECT(5.f, 5.f, 20.f, 20.f), AsView(view));
  s.ui()->HidePlatformView(AsView(view), false);
  s.ui()->RemovePlatformView(AsView(view));
  ASSERT_TRUE(s.close());

  XSync(other.display, False);
  EXPECT_TRUE(hostErrors.installed()) << "the host's handler was not put back";
  EXPECT_EQ(hostErrors.errors(), 0) << hostErrors.first();
  XDestroyWindow(other.display, foreign);
  XDestroyWindow(other.display, holder);
}

TEST(HostedViews, TheSystemVersionIsZeroOnLinux) { EXPECT_EQ(IGfxLinux::GetUserOSVersion(), 0); }

} // namespace
} // namespace vemlor::viewtest
