// The preset browser opened over the user tab after edit mode went in and out, drawn by the NanoVG
// backend at draw scales 1 and 2: the list covers the cells made anew. Written as PNG files for review.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/product/editor/editor_gl_session.h"
#include "tests/support/gl_required.h"
#include "tests/support/preset_browser_probe.h"
#include "utils/ui/PresetBrowserControl.h"
#include "utils/ui/PresetStripControl.h"
#include "utils/user_tab/user_tab_panel.h"

using namespace gfx_gl_test;
using namespace plugkit::gfx;

namespace {

class BrowserOverUserTabGL : public ::testing::TestWithParam<float>, public EditorGLSession
{
protected:
  void SetUp() override
  {
    SKIP_OR_FAIL_WITHOUT_GL(gl);
    MakePlugin(false);
  }
  void TearDown() override { Close(); }
};

TEST_P(BrowserOverUserTabGL, TheListCoversTheCellsMadeAnew)
{
  const float scale = GetParam();
  Layout(200, scale);
  auto* panel = dynamic_cast<zarvo::ui::UserTabPanel*>(g->GetControlWithTag(vemlor::ui::kTagUserTab));
  auto* strip = dynamic_cast<zarvo::ui::PresetStripControl*>(g->GetControlWithTag(vemlor::ui::kTagPresetStrip));
  auto* browser = dynamic_cast<zarvo::ui::PresetBrowserControl*>(g->GetControlWithTag(vemlor::ui::kTagPresetBrowser));
  ASSERT_TRUE(panel && strip && browser);
  ASSERT_FALSE(panel->IsHidden());
  panel->setUnlocked(true);
  panel->setUnlocked(false);
  // The new cells show the parameters, as the plug-in's values reach an editor it opened.
  g->ForAllControlsFunc([this](IControl* c) {
    if (c->GetParamIdx() >= 0)
      c->SetValueFromDelegate(plug->GetParam(c->GetParamIdx())->GetNormalized());
  });
  strip->onNameClicked();
  ASSERT_TRUE(browser->opened());
  g->SetAllControlsDirty();
  ASSERT_TRUE(g->Frame());
  gl.WritePNG("editor_user_tab_browser_open_x" + std::to_string(static_cast<int>(scale)));

  // Left and right of the row texts (centred in the list), over the cells, every row other than the
  // current one shows only the panel.
  const zarvo::ui::PresetBrowserControl::Geometry geo = browser->geometry();
  const zarvo::ui::PresetBrowserTestProbe probe(*browser);
  const IColor panelColor = browser->appearance().panelColor;
  int probed = 0;
  std::string foreign;
  for (const auto& row : probe.rows)
  {
    const float top = geo.list.T - probe.scrollY + row.y;
    if (row.header || top < geo.list.T || top + row.height > geo.list.B - row.height)
      continue;
    if (probe.entries[static_cast<size_t>(row.entry)].index == probe.presetLibrary.currentIndex())
      continue;
    ++probed;
    for (float y : {top + 3.f, top + row.height / 2.f, top + row.height - 3.f})
    {
      for (float x = geo.list.L + 4.f; x < geo.list.R - 10.f; x += 2.f)
      {
        if (x > geo.list.L + 60.f && x < geo.list.R - 70.f)
          continue;
        const RGBA p = gl.Probe(static_cast<int>(x * scale), static_cast<int>(y * scale));
        if (std::abs(p.r - panelColor.R) > 8 || std::abs(p.g - panelColor.G) > 8 || std::abs(p.b - panelColor.B) > 8)
          foreign += " (" + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) + ")";
      }
    }
  }
  EXPECT_GT(probed, 3);
  EXPECT_EQ(foreign, "") << "something else drawn over the list";
}

INSTANTIATE_TEST_SUITE_P(Scales, BrowserOverUserTabGL, ::testing::Values(1.f, 2.f),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return "x" + std::to_string(static_cast<int>(info.param));
                         });

} // namespace
