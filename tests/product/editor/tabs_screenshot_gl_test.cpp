// The frequencies tab and the user tab (normal and edit mode) with the help and about controls, built by
// the layout's steps over a real plug-in and drawn by the NanoVG backend at draw scales 1 and 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "product/Vemlor.h"
#include "product/editor/layout.h"
#include "product/editor/frequencies_tab.h"
#include "product/params/params.h"
#include "product/ui/default_user_tab.h"
#include "product/ui/plugin_control_registry.h"
#include "product/ui/theme.h"
#include "utils/ui/WrapKnobControl.h"
#include "utils/user_tab/user_tab_panel.h"
#include "tests/product/editor/editor_tabs_gl.h"
#include "tests/support/offscreen_gfx.h"

using namespace gfx_gl_test;
using namespace plugkit::gfx;

namespace {

class TabsScreenshot : public EditorTabsGLTest<>
{
protected:
  void Draw(const char* name)
  {
    auto& g = static_cast<OffscreenGfx&>(*plug->GetUI());
    g.noteTexts = true;
    g.drawnTexts.clear();
    g.SetAllControlsDirty();
    ASSERT_TRUE(g.Frame());
    gl.WritePNG(std::string("editor_tabs_") + name + "_x" + std::to_string(static_cast<int>(GetParam())));
  }

  // Something drawn in the rectangle: a pixel clearly brighter than the background.
  bool Drawn(const IRECT& r)
  {
    const float s = GetParam();
    for (float y = r.T; y < r.B; y += 1.f)
    {
      for (float x = r.L; x < r.R; x += 1.f)
      {
        const RGBA p = gl.Probe(static_cast<int>(x * s), static_cast<int>(y * s));
        if (p.r + p.g + p.b > 3 * 120)
          return true;
      }
    }
    return false;
  }
};

TEST_P(TabsScreenshot, FrequenciesTab)
{
  Build(1, false);
  Draw("frequencies");
  for (const vemlor::ui::CutoffBlockRects& block : vemlor::ui::cutoffBlockRects(IRECT(152, 20, 910, 180)))
  {
    EXPECT_TRUE(Drawn(block.caption));
    EXPECT_TRUE(Drawn(block.notes));
    EXPECT_TRUE(Drawn(block.glide));
    EXPECT_TRUE(Drawn(block.controller));
  }
  EXPECT_TRUE(Drawn(IRECT(920, 82, 940, 118))); // "i" and "?"
}

TEST_P(TabsScreenshot, UserTab)
{
  Build(2, false);
  Draw("user");
  EXPECT_TRUE(Drawn(IRECT(152, 20, 910, 180)));
}

TEST_P(TabsScreenshot, UserTabInEditMode)
{
  Build(2, true);
  Draw("user_edit");
  EXPECT_TRUE(Drawn(IRECT(152, 20, 910, 180)));
}

// The default layout with drive var added under the resonance and drive, and mix under the break
// knobs: drive var in a narrow cell of three, break character in a column of three.
TEST_P(TabsScreenshot, UserTabWithNamedKnobsInCrowdedColumns)
{
  std::vector<std::vector<int>> slots = vemlor::ui::defaultUserTabSlots();
  for (std::vector<int>& slot : slots)
  {
    if (slot == std::vector<int>{zarvo::par_main_resonance, zarvo::par_main_drive})
      slot.push_back(zarvo::par_main_saturation_type);
    if (slot == std::vector<int>{zarvo::par_break_intensity, zarvo::par_break_character})
      slot.push_back(zarvo::par_dry_wet);
  }
  plug->setUserTabColumns(slots);
  for (const bool editing : {false, true})
  {
    SCOPED_TRACE(editing);
    Build(2, editing);
    Draw(editing ? "user_named_knobs_crowded_edit" : "user_named_knobs_crowded");
    EXPECT_TRUE(Drawn(IRECT(152, 20, 910, 180)));
    plug->CloseWindow();
  }
}

// Nine columns, one a quarter and one an eighth as wide, with drive var and break character between
// their named positions: every text a named-position knob draws lies inside its cell, in normal and
// edit mode; in edit mode the hint, pushed aside by the width buttons under the middle columns, lies
// whole inside the panel, clear of them.
TEST_P(TabsScreenshot, NamedKnobsBetweenPositionsInNineColumns)
{
  using zarvo::par_break_character;
  using zarvo::par_main_saturation_type;
  plug->setUserTabColumns({{par_main_saturation_type, zarvo::par_main_resonance, zarvo::par_main_drive},
                           {par_break_character, zarvo::par_break_intensity},
                           {zarvo::par_main_cutoff_hz},
                           {par_main_saturation_type, -4},
                           {par_break_character, -4},
                           {par_main_saturation_type, par_break_character, -4},
                           {zarvo::par_dry_wet},
                           {par_main_saturation_type, par_break_character, -8},
                           {par_break_character, par_main_saturation_type, -9}});
  // Between TASSYM and TANH, and halfway from 10 to 11.
  plug->GetParam(par_main_saturation_type)->Set(2.6);
  plug->GetParam(par_break_character)->Set(10.5);
  for (const auto& [param, want] :
       {std::pair{par_main_saturation_type, "TASSYM>TANH 60%"}, std::pair{par_break_character, "10.500"}})
  {
    TextString display;
    plug->GetParam(param)->GetDisplay(plug->GetParam(param)->Value(), false, display);
    ASSERT_STREQ(display.Get(), want);
  }
  for (const bool editing : {false, true})
  {
    SCOPED_TRACE(editing ? "edit mode" : "normal mode");
    Build(2, editing);
    Draw(editing ? "user_named_knobs_between_9_columns_edit" : "user_named_knobs_between_9_columns");
    auto& g = static_cast<OffscreenGfx&>(*plug->GetUI());
    auto* panel = dynamic_cast<zarvo::ui::UserTabPanel*>(g.GetControlWithTag(vemlor::ui::kTagUserTab));
    ASSERT_NE(panel, nullptr);
    // The lock button is the panel's own, over the last column's top corner in normal mode: its glyph
    // is not one of the cell's.
    IRECT lock;
    panel->ForAllChildrenFunc([&](int, IControl* c) {
      const std::string tip = c->GetTooltip();
      if (tip == "edit user layout" || tip == "exit edit mode")
        lock = c->GetRECT();
    });
    int knobs = 0;
    panel->ForAllChildrenFunc([&](int, IControl* c) {
      auto* knob = dynamic_cast<zarvo::ui::WrapKnobControl*>(c);
      if (!knob)
        return;
      ++knobs;
      const IRECT cell = knob->GetRECT();
      SCOPED_TRACE(std::to_string(knob->GetParamIdx()) + " in a cell " + std::to_string(cell.W()) + " wide");
      // The position is shown by the names around the dial or in full under it, or its hover help tells it.
      bool shown = false;
      // The knob's own texts and the edit mode's glyphs over its cell.
      for (const OffscreenGfx::DrawnText& text : g.drawnTexts)
      {
        if (text.given == lock || !cell.Contains(text.given.MW(), text.given.MH()))
          continue;
        shown = shown || text.text == knob->positionText();
        EXPECT_TRUE(cell.GetPadded(0.5f).Contains(text.box)) << "\"" << text.text << "\" at " << text.box.L << ".."
                                                             << text.box.R << " x " << text.box.T << ".." << text.box.B;
      }
      EXPECT_TRUE(knob->namesShown() || shown ||
                  std::string(knob->hoveredTooltip()).find(knob->positionText()) != std::string::npos);
    });
    EXPECT_EQ(knobs, 10);
    if (editing)
    {
      // Every icon glyph of the edit mode (remove boxes, "+" and width buttons, the toolbar) lies in the
      // rectangle it is drawn in, which is also what a click hits, and no two overlap.
      std::vector<OffscreenGfx::DrawnText> icons;
      for (const OffscreenGfx::DrawnText& text : g.drawnTexts)
      {
        if (!text.text.empty() && static_cast<unsigned char>(text.text[0]) >= 0xF0)
          icons.push_back(text);
      }
      EXPECT_GE(icons.size(), 9u + 10u + 4u);
      const auto where = [](const OffscreenGfx::DrawnText& t) {
        return std::to_string(t.box.L) + ".." + std::to_string(t.box.R) + " x " + std::to_string(t.box.T) + ".." +
               std::to_string(t.box.B) + " in " + std::to_string(t.given.L) + ".." + std::to_string(t.given.R) + " x " +
               std::to_string(t.given.T) + ".." + std::to_string(t.given.B);
      };
      for (size_t a = 0; a < icons.size(); ++a)
      {
        EXPECT_TRUE(icons[a].given.GetPadded(0.5f).Contains(icons[a].box)) << where(icons[a]);
        for (size_t b = a + 1; b < icons.size(); ++b)
        {
          const IRECT& p = icons[a].box;
          const IRECT& q = icons[b].box;
          EXPECT_FALSE(p.L + 0.5f < q.R && q.L + 0.5f < p.R && p.T + 0.5f < q.B && q.T + 0.5f < p.B)
            << where(icons[a]) << " and " << where(icons[b]);
        }
      }

      std::vector<OffscreenGfx::DrawnText> hints;
      for (const OffscreenGfx::DrawnText& text : g.drawnTexts)
      {
        if (text.given.T >= 180.f && text.text.find("shift") != std::string::npos)
          hints.push_back(text);
      }
      ASSERT_EQ(hints.size(), 1u);
      EXPECT_TRUE(panel->GetRECT().Contains(hints[0].box));
      for (const IRECT& button : panel->widthModRects())
      {
        EXPECT_FALSE(hints[0].box.Intersects(button));
      }
    }
    plug->CloseWindow();
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, TabsScreenshot, ::testing::Values(1.f, 2.f));

} // namespace
