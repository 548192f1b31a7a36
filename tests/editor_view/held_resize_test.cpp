// The editor resized inside a host that holds the size of the windows embedded in its own and gives
// it at its next allocation (Ardour's plug-in window): meanwhile the editor presents its frames into
// a window of the old size. Once the host has given the size, the window must show the editor's
// picture, though nothing in the editor changed since.
#include "tests/editor_view/view_session.h"

#include <string>
#include <vector>

namespace vemlor::viewtest {
namespace {

using plugkit::gfx::IColor;
using plugkit::gfx::IControl;
using plugkit::gfx::IGfx;
using plugkit::gfx::IRECT;

constexpr int kBandTag = 2;
constexpr int kBand = 20;
const IColor kPanel(255, 40, 44, 52);

// The whole picture, whatever the editor's size: a band across its top and one across its bottom,
// the rest the panel's colour.
class BandsControl final : public IControl
{
public:
  BandsControl()
    : IControl(IRECT(0.f, 0.f, static_cast<float>(KnobPlugin::kWidth), 2000.f))
  {}

  void Draw(IGfx& g) override
  {
    const float w = static_cast<float>(g.Width());
    const float h = static_cast<float>(g.Height());
    g.FillRect(kPanel, IRECT(0.f, 0.f, w, h));
    g.FillRect(top, IRECT(0.f, 0.f, w, kBand));
    g.FillRect(bottom, IRECT(0.f, h - kBand, w, h));
  }

  IColor top;
  IColor bottom;
};

struct HeldResize
{
  const char* name;
  int fromHeight;
  int toHeight;
  // The host gives the new size after a frame that redrew one control only.
  bool partialFrameBefore;
  // The host keeps the window's content when it resizes it: a smaller window gets no Expose.
  bool keepsContent;
};

void PrintTo(const HeldResize& c, std::ostream* os) { *os << c.name; }

class HostGivesSizeLater : public ::testing::TestWithParam<HeldResize>
{};

// Pixels of rgb (rows of width, top down) that are not the picture BandsControl draws at height.
int PixelsOffThePicture(const std::vector<unsigned char>& rgb, int width, int height, const IColor& top,
                        const IColor& bottom)
{
  int off = 0;
  for (int y = 0; y < height; ++y)
  {
    const IColor& want = y < kBand ? top : y >= height - kBand ? bottom : kPanel;
    for (int x = 0; x < width; ++x)
    {
      const unsigned char* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
      off += p[0] != want.R || p[1] != want.G || p[2] != want.B ? 1 : 0;
    }
  }
  return off;
}

TEST_P(HostGivesSizeLater, TheWindowShowsTheEditorOnceTheHostGivesTheSize)
{
  REQUIRE_X_DISPLAY();
  const HeldResize c = GetParam();
  ViewSession s(1.f, false, 1900, 700);
  s.plug->extraLayout = [](IGfx* g) { g->AttachControl(new BandsControl(), kBandTag); };
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.waitForFirstFrame());
  auto* bands = static_cast<BandsControl*>(s.ui()->GetControlWithTag(kBandTag));
  ASSERT_NE(bands, nullptr);
  Display* editor = s.ui()->EditorWindow().Window().GetDisplay();
  auto frame = [&] {
    const int frames = s.ui()->NFramesDrawn();
    ASSERT_TRUE(s.pumpUntil([&] { return s.ui()->NFramesDrawn() > frames; }));
  };

  // The picture before, shown at the size before: the window takes it at once.
  bands->top = IColor(255, 200, 30, 30);
  bands->bottom = IColor(255, 30, 30, 200);
  s.ui()->Resize(KnobPlugin::kWidth, c.fromHeight, 1.f);
  s.ui()->SetAllControlsDirty();
  ASSERT_NO_FATAL_FAILURE(frame());
  ASSERT_TRUE(s.pumpUntil([&] {
    const auto children = s.parent.children();
    return !children.empty() && children.front().height == c.fromHeight;
  }));
  s.ui()->SetAllControlsDirty();
  ASSERT_NO_FATAL_FAILURE(frame());

  s.parent.holdChildGeometry();
  if (c.keepsContent)
    s.parent.keepChildContentOnResize();
  // Another picture at another size: the host took the size the editor asked for, but its window
  // keeps the old one for now.
  const IColor top(255, 30, 200, 30), bottom(255, 230, 210, 40);
  bands->top = top;
  bands->bottom = bottom;
  s.ui()->Resize(KnobPlugin::kWidth, c.toHeight, 1.f);
  ASSERT_NO_FATAL_FAILURE(frame());
  EXPECT_EQ(s.ui()->NLastFrameRegions(), 0);
  if (c.partialFrameBefore)
  {
    s.plug->Knob()->SetValueFromDelegate(0.9);
    ASSERT_NO_FATAL_FAILURE(frame());
    EXPECT_GT(s.ui()->NLastFrameRegions(), 0);
  }
  XSync(editor, False);
  ASSERT_EQ(s.parent.children().front().height, c.fromHeight);

  ASSERT_EQ(s.parent.giveHeldGeometry(), 1);
  // What the server sent the editor about its window is in the editor's queue; the frame ticks after
  // it take it in, with nothing dirty.
  XSync(editor, False);
  for (int tick = 0; tick < 3; ++tick)
    s.host.pump(16);
  XSync(editor, False);

  std::vector<unsigned char> rgb;
  int width = 0, height = 0;
  ASSERT_TRUE(Capture(s.parent.display(), s.childWindow(), rgb, width, height));
  WritePNG(rgb, width, height, std::string("held_resize_") + c.name);
  ASSERT_EQ(width, KnobPlugin::kWidth);
  ASSERT_EQ(height, c.toHeight);
  EXPECT_EQ(PixelsOffThePicture(rgb, width, height, top, bottom), 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostGivesSizeLater,
                         ::testing::Values(HeldResize{"smaller_after_a_partial_frame", 620, 200, true, false},
                                           HeldResize{"larger_after_a_partial_frame", 200, 620, true, false},
                                           HeldResize{"smaller_keeping_its_content_after_a_partial_frame", 620, 200,
                                                      true, true}),
                         [](const ::testing::TestParamInfo<HeldResize>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vemlor::viewtest
