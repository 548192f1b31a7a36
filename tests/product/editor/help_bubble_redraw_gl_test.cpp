// The help bubble over the whole editor, drawn by the NanoVG backend: once it has faded out after the
// pointer left the control it explained, the frames that showed and hid it leave exactly the pixels
// one full frame draws (its outline, arrow, shadow and their anti-aliased edges all erased).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "IPlugin/IPluginPaths.h"
#include "product/Vemlor.h"
#include "product/editor/layout.h"
#include "product/params/params.h"
#include "product/ui/tooltip_bubble_control.h"
#include "tests/support/offscreen_gfx.h"

using namespace gfx_gl_test;
using namespace plugkit::gfx;

namespace {

struct HoverCase
{
  const char* name;
  int paramIdx; // the control hovered, by its parameter, or -1 to find it by tag
  int tag;
};

const HoverCase kHoverCases[] = {
  {"oversampling", zarvo::par_oversampling, -1},
  {"dice", -1, vemlor::ui::kTagRandomize},
  {"main_hz", zarvo::par_main_cutoff_hz, -1},
};

class HelpBubbleRedrawGL : public ::testing::TestWithParam<std::tuple<HoverCase, float>>
{
protected:
  void TearDown() override
  {
    if (plug)
    {
      plug->CloseWindow();
      plug->terminate();
      plug->release();
    }
    plugkit::OverrideBundleRoot(nullptr);
  }

  // One tick of the editor: the plug-in's idle work (which shows and hides the help), then a frame.
  void Tick(double ms)
  {
    gfx->nowMs += ms;
    plug->OnIdle();
    gfx->Frame();
  }

  OffscreenGL gl;
  Vemlor* plug = nullptr;
  ClockedOffscreenGfx* gfx = nullptr;
};

TEST_P(HelpBubbleRedrawGL, AfterTheBubbleHidesThePixelsAreAFullFramesPixels)
{
  const auto [hover, scale] = GetParam();
  ASSERT_TRUE(gl.Ok()) << "no surfaceless EGL context";
  plugkit::OverrideBundleRoot(VEMLOR_BUNDLE_PATH);
  plug = new Vemlor(plugkit::InstanceInfo{});
  ASSERT_EQ(plug->initialize(nullptr), Steinberg::kResultOk);
  plug->presetManager()->navigateTo(0);
  plug->OnIdle();
  plug->SetMakeGraphicsFunc([&, s = scale] {
    auto g = std::make_unique<ClockedOffscreenGfx>(*plug, gl, vemlor::ui::kEditorWidth, plug->currentUIHeight(), s);
    gfx = g.get();
    return g;
  });
  plug->OpenWindow(nullptr);
  ASSERT_NE(gfx, nullptr);
  // The offscreen backend has no platform view to start the layout: it is run here.
  vemlor::ui::layoutEditor(plug->editorModel(), *gfx);
  gfx->ForAllControlsFunc([this](IControl* c) {
    if (c->GetParamIdx() >= 0)
      c->SetValueFromDelegate(plug->GetParam(c->GetParamIdx())->GetNormalized());
  });
  gfx->SetAllControlsDirty();
  gfx->Frame();

  IControl* target = hover.tag >= 0 ? gfx->GetControlWithTag(hover.tag) : nullptr;
  const int hoverParam = hover.paramIdx;
  gfx->ForAllControlsFunc([&target, hoverParam](IControl* c) {
    if (!target && hoverParam >= 0 && c->GetParamIdx() == hoverParam && !c->IsHidden())
      target = c;
  });
  ASSERT_NE(target, nullptr);
  auto* bubble = dynamic_cast<vemlor::ui::TooltipBubbleControl*>(gfx->GetBubbleControl(0));
  ASSERT_NE(bubble, nullptr);

  // The pointer rests on the control until its help has faded in, every frame drawn on the way.
  gfx->OnMouseOver(target->GetRECT().MW(), target->GetRECT().MH(), IMouseMod());
  for (int i = 0; i < 20 && bubble->GetState() != IBubbleControl::kShown; ++i)
    Tick(16.);
  ASSERT_EQ(bubble->GetState(), IBubbleControl::kShown);
  const std::string name = std::string("help_bubble_") + hover.name + "_x" + std::to_string(static_cast<int>(scale));
  gl.WritePNG(name + "_shown");

  // Then it leaves the editor, and the help fades out.
  gfx->OnMouseOut();
  for (int i = 0; i < 40 && bubble->GetState() != IBubbleControl::kCollapsed; ++i)
    Tick(16.);
  ASSERT_EQ(bubble->GetState(), IBubbleControl::kCollapsed);
  Tick(16.);
  gl.WritePNG(name + "_hidden");
  const std::vector<unsigned char> partial = gl.ReadWindow();

  gfx->SetAllControlsDirty();
  gfx->Frame();
  gl.WritePNG(name + "_full");
  const std::vector<unsigned char> full = gl.ReadWindow();
  ASSERT_EQ(partial.size(), full.size());
  int differing = 0, first = -1;
  for (size_t k = 0; k < full.size(); k += 4)
    if ((full[k] != partial[k] || full[k + 1] != partial[k + 1] || full[k + 2] != partial[k + 2]) && differing++ == 0)
      first = static_cast<int>(k / 4);

  EXPECT_EQ(differing, 0) << "first at pixel (" << first % gl.Width() << ", " << first / gl.Width() << ") of the "
                          << "bubble " << bubble->GetBubbleBounds().L << " " << bubble->GetBubbleBounds().T << " "
                          << bubble->GetBubbleBounds().R << " " << bubble->GetBubbleBounds().B;
}

INSTANTIATE_TEST_SUITE_P(ControlsScales, HelpBubbleRedrawGL,
                         ::testing::Combine(::testing::ValuesIn(kHoverCases), ::testing::Values(1.f, 2.f)),
                         [](const ::testing::TestParamInfo<std::tuple<HoverCase, float>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_x" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });

} // namespace
