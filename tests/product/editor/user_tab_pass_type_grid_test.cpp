// A pass-type grid on the user tab shows, at the frame after the next idle tick, the option its filter
// plays: the one clicked or set by the host, or none while the filter is a user blend.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "product/params/params.h"
#include "tests/product/editor/vemlor_editor_fixture.h"
#include "tests/utils/ui/painted.h"
#include "utils/ui/SelectControl.h"

namespace vemlor::ui::test {
namespace {

using plugkit::gfx::EVColor;
using plugkit::gfx::IControl;
using plugkit::gfx::IRECT;
using ui_widgets_test::Fill;
using ui_widgets_test::Fills;
using zarvo::ui::SelectControl;

constexpr int kNoSegment = -1;
constexpr int kSegmentHP = 1;
constexpr int kSegmentBP = 3;

class GridOnUserTab
{
public:
  GridOnUserTab()
    : f({.open = false})
  {
    f.plug->setUserTabColumns({{zarvo::par_main_pass_type}, {zarvo::par_main_drive}});
    f.open();
    f.G().ForStandardControlsFunc([this](IControl* c) {
      if (c->GetParamIdx() == zarvo::par_main_pass_type && !c->IsHidden())
        grid = dynamic_cast<SelectControl*>(c);
    });
  }

  void hostSets(int param, double plain)
  {
    const plugkit::IParam* p = f.plug->GetParam(param);
    f.plug->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(param), p->ToNormalized(plain));
  }
  void click(int segment)
  {
    const IRECT r = grid->segmentRect(segment);
    f.input().Click(r.MW(), r.MH());
    f.input().Leave();
  }

  // What the screen shows of the grid after the next idle tick and frame: the segment filled as the
  // selected one, or kNoSegment; a frame that did not draw the grid leaves what was there.
  int next()
  {
    f.idle();
    f.recorder.Clear();
    f.frame();
    const IRECT area = grid->GetRECT();
    bool drawn = false;
    for (const plugkit::gfx::test::DrawCall& text : f.recorder.Only("DoDrawText"))
      drawn = drawn || area.Contains(text.rect);
    if (!drawn)
      return shown;
    shown = kNoSegment;
    const plugkit::gfx::IColor selected = grid->GetColor(EVColor::PR);
    for (const Fill& fill : Fills(f.recorder))
    {
      for (int i = 0; i < grid->GetNStates(); ++i)
      {
        const IRECT seg = grid->segmentRect(i);
        const bool same = std::abs(fill.rect.L - seg.L) < 1.f && std::abs(fill.rect.R - seg.R) < 1.f &&
                          std::abs(fill.rect.T - seg.T) < 1.f && std::abs(fill.rect.B - seg.B) < 1.f;
        if (same && fill.color.R == selected.R && fill.color.G == selected.G && fill.color.B == selected.B &&
            fill.color.A == 255)
          shown = i;
      }
    }
    return shown;
  }

  VemlorEditorFixture f;
  SelectControl* grid = nullptr;
  int shown = kNoSegment;
};

TEST(UserTabPassTypeGrid, ShowsTheOptionItsFilterPlaysAtTheNextFrame)
{
  GridOnUserTab t;
  ASSERT_EQ(t.f.ui().currentTab, 2);
  ASSERT_NE(t.grid, nullptr);
  ASSERT_NE(t.grid->GetColor(EVColor::PR), t.grid->GetColor(EVColor::HL));
  const int opened = static_cast<int>(t.f.plug->GetParam(zarvo::par_main_pass_type)->Value());
  ASSERT_EQ(t.next(), opened) << "a plain pass type as the instance starts";

  struct Step
  {
    const char* name;
    std::function<void()> act;
    int shows;
  };
  const Step steps[] = {
    {"the host turns the user blend on", [&] { t.hostSets(zarvo::par_main_ub_on, 1.0); }, kNoSegment},
    {"HP clicked", [&] { t.click(kSegmentHP); }, kSegmentHP},
    {"the host blends again", [&] { t.hostSets(zarvo::par_main_ub_on, 1.0); }, kNoSegment},
    {"the host sets BP, still blended", [&] { t.hostSets(zarvo::par_main_pass_type, kSegmentBP); }, kNoSegment},
    {"the host ends the blend", [&] { t.hostSets(zarvo::par_main_ub_on, 0.0); }, kSegmentBP},
    {"blended, the first tab shown and left",
     [&] {
       t.hostSets(zarvo::par_main_ub_on, 1.0);
       t.f.plug->switchTab(0);
       t.f.idle();
       t.f.frame();
       t.f.plug->switchTab(2);
     },
     kNoSegment},
    {"then HP clicked", [&] { t.click(kSegmentHP); }, kSegmentHP},
  };
  for (const Step& step : steps)
  {
    step.act();
    EXPECT_EQ(t.next(), step.shows) << step.name;
  }
  EXPECT_EQ(static_cast<int>(t.f.plug->GetParam(zarvo::par_main_pass_type)->Value()), kSegmentHP)
    << "what the host reads";
}

} // namespace
} // namespace vemlor::ui::test
