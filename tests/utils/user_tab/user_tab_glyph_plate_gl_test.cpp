// A cell's remove box over the colours that hid it, drawn by the NanoVG backend with the editor's fonts
// at draw scales 1 and 2: in the last column of the user tab in edit mode, over the purple header of a
// user-blend readout and over a grid's selected option. The glyph must stand out from what surrounds
// it there, in the pixels themselves. The cells are written as PNGs for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "product/Vemlor.h"
#include "product/editor/layout.h"
#include "tests/product/editor/editor_tabs_gl.h"
#include "tests/support/offscreen_gfx.h"
#include "tests/support/user_tab_panel_probe.h"
#include "utils/user_tab/user_tab_cell_overlay.h"
#include "utils/user_tab/user_tab_panel.h"

// Named, not anonymous: a unity build puts this file beside others with helpers of the same names.
namespace user_tab_glyph_plate_gl {

using namespace gfx_gl_test;
using namespace plugkit::gfx;
using zarvo::ui::UserTabPanel;

float luminance(const RGBA& p)
{
  const auto linear = [](int v) {
    const float x = static_cast<float>(v) / 255.f;
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(p.r) + 0.7152f * linear(p.g) + 0.0722f * linear(p.b);
}

struct Case
{
  const char* name;
  int id;
  // The option or value the control shows, normalised.
  double value;
};

// The user blend readout's header and the pre-filter grid's third option (top right) lie under the box.
const Case kCases[] = {
  {"user_blend_header", 10015, 0.},
  {"selected_option", 3, 0.4},
};

class UserTabGlyphPlate : public EditorTabsGLTest<OffscreenGfx>
{};

TEST_P(UserTabGlyphPlate, TheRemoveBoxStandsOutOverAHeaderAndASelectedOption)
{
  const float scale = GetParam();
  IGfx& g = Build(2, true);
  auto* panel = dynamic_cast<UserTabPanel*>(g.GetControlWithTag(vemlor::ui::kTagUserTab));
  ASSERT_NE(panel, nullptr);
  auto& gfx = static_cast<OffscreenGfx&>(g);
  for (const Case& c : kCases)
  {
    SCOPED_TRACE(c.name);
    std::vector<UserTabPanel::Slot> slots(9, UserTabPanel::Slot{-1});
    slots.back() = {c.id, -3};
    zarvo::ui::UserTabPanelTestProbe(*panel).slots = slots;
    panel->rebuild();
    const int p = c.id == 3 ? 3 : -1;
    if (p >= 0)
    {
      plug->GetParam(p)->SetNormalized(c.value);
      plug->OnParamChange(p, plugkit::EParamSource::kHost, -1);
      plug->SendParameterValueFromDelegate(p, plug->GetParam(p)->GetNormalized(), true);
    }
    const IRECT cell = panel->cellRects().back().front().second;
    UserTabPanel::CellOverlay* overlay = nullptr;
    panel->ForAllChildrenFunc([&](int, IControl* control) {
      if (auto* o = dynamic_cast<UserTabPanel::CellOverlay*>(control); o && o->GetRECT() == cell)
        overlay = o;
    });
    ASSERT_NE(overlay, nullptr);
    g.SetAllControlsDirty();
    gfx.Frame();
    gl.WritePNG(std::string("user_tab_glyph_plate_") + c.name + "_x" + std::to_string(static_cast<int>(scale)),
                static_cast<int>((cell.L - 4.f) * scale), static_cast<int>((cell.T - 4.f) * scale),
                static_cast<int>((cell.W() + 8.f) * scale), static_cast<int>(std::min(cell.H() + 8.f, 80.f) * scale));

    // The glyph against its ground: the lightest and darkest pixels inside the box, a pixel in from its
    // edge, differ as a legible text does from its background.
    const IRECT box = overlay->removeBox().GetPadded(-1.f);
    float lightest = 0.f, darkest = 1.f;
    for (int y = static_cast<int>(std::ceil(box.T * scale)); y < static_cast<int>(box.B * scale); ++y)
    {
      for (int x = static_cast<int>(std::ceil(box.L * scale)); x < static_cast<int>(box.R * scale); ++x)
      {
        const float l = luminance(gl.Probe(x, y));
        lightest = std::max(lightest, l);
        darkest = std::min(darkest, l);
      }
    }
    EXPECT_GE((lightest + 0.05f) / (darkest + 0.05f), 3.f) << "the remove box at " << box.L << ", " << box.T;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, UserTabGlyphPlate, ::testing::Values(1.f, 2.f),
                         [](const auto& info) { return "x" + std::to_string(static_cast<int>(info.param)); });

} // namespace user_tab_glyph_plate_gl
