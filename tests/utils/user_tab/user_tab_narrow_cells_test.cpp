// Controls in the narrow columns of the user tab (a quarter or an eighth of the others' width), drawn by
// the NanoVG backend with the editor's fonts at draw scales 1 and 2: a number whose rounding would carry
// into a new digit keeps the value's two significant digits or is left out; a pass-type grid's options
// form one grid at one text size, hovered or not, clear of the remove box. Contact sheets are written
// for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "product/Vemlor.h"
#include "product/editor/layout.h"
#include "product/params/params.h"
#include "tests/gfx_harness/input_driver.h"
#include "tests/product/editor/editor_tabs_gl.h"
#include "tests/product/editor/editor_tabs_layout.h"
#include "tests/support/contact_sheet.h"
#include "tests/support/offscreen_gfx.h"
#include "tests/support/user_tab_panel_probe.h"
#include "utils/ui/GlyphButtonControl.h"
#include "utils/ui/SelectControl.h"
#include "utils/ui/WrapKnobControl.h"
#include "utils/user_tab/user_tab_border_overlay.h"
#include "utils/user_tab/user_tab_cell_overlay.h"
#include "utils/user_tab/user_tab_drag_indicator.h"
#include "utils/user_tab/user_tab_geometry.h"
#include "utils/user_tab/user_tab_padding_control.h"
#include "utils/user_tab/user_tab_panel.h"

// Named, not anonymous: a unity build puts this file beside others with helpers of the same names.
namespace user_tab_narrow_cells {

using namespace gfx_gl_test;
using namespace plugkit::gfx;
using zarvo::ui::UserTabPanel;
using Slot = UserTabPanel::Slot;

constexpr int kQuarter = -8;
constexpr int kEighth = -9;

const char* widthName(int widthMod) { return widthMod == kQuarter ? "quarter" : "eighth"; }

std::string where(const IRECT& r)
{
  std::ostringstream s;
  s.precision(4);
  s << r.L << ".." << r.R << " x " << r.T << ".." << r.B;
  return s.str();
}

bool isFurniture(IControl* c)
{
  return dynamic_cast<UserTabPanel::CellOverlay*>(c) || dynamic_cast<UserTabPanel::BorderOverlay*>(c) ||
         dynamic_cast<UserTabPanel::PaddingControl*>(c) || dynamic_cast<UserTabPanel::DragIndicator*>(c) ||
         dynamic_cast<zarvo::ui::GlyphButtonControl*>(c);
}

// The panel's columns: the tested control at the top of column `tested` with spacers under it, and
// spacer columns around it as wide as full columns.
std::vector<Slot> layoutWith(int id, float size, int widthMod, size_t columns, size_t tested)
{
  std::vector<Slot> slots(columns, Slot{-1});
  slots[tested] = zarvo::ui::userTabColumnOf(id, size, widthMod);
  return slots;
}

// The tested control's cell, its control and its overlay once the panel shows slots.
struct Placed
{
  IRECT cell;
  IControl* control = nullptr;
  UserTabPanel::CellOverlay* overlay = nullptr;
};

Placed place(UserTabPanel& panel, const std::vector<Slot>& slots, size_t tested)
{
  zarvo::ui::UserTabPanelTestProbe(panel).slots = slots;
  panel.rebuild();
  const IRECT column = panel.columnRects()[tested];
  Placed p;
  panel.ForAllChildrenFunc([&](int, IControl* c) {
    if (!p.control && !isFurniture(c) && column.Contains(c->GetRECT().MW(), c->GetRECT().MH()))
    {
      p.control = c;
      p.cell = c->GetRECT();
    }
  });
  panel.ForAllChildrenFunc([&](int, IControl* c) {
    if (auto* o = dynamic_cast<UserTabPanel::CellOverlay*>(c); o && p.control && o->GetRECT() == p.cell)
      p.overlay = o;
  });
  return p;
}

class UserTabNarrowCells : public EditorTabsGLTest<ClockedOffscreenGfx>
{
protected:
  UserTabPanel& BuildUserTab(bool editing)
  {
    IGfx& g = Build(2, editing);
    auto* panel = dynamic_cast<UserTabPanel*>(g.GetControlWithTag(vemlor::ui::kTagUserTab));
    EXPECT_NE(panel, nullptr);
    G().EnableMouseOver(true);
    return *panel;
  }

  ClockedOffscreenGfx& G() { return static_cast<ClockedOffscreenGfx&>(*plug->GetUI()); }

  // The texts a frame draws inside r (the panel's icons left aside).
  std::vector<OffscreenGfx::DrawnText> FrameTexts(const IRECT& r)
  {
    G().noteTexts = true;
    G().drawnTexts.clear();
    G().SetAllControlsDirty();
    G().Frame();
    G().noteTexts = false;
    std::vector<OffscreenGfx::DrawnText> out;
    for (const OffscreenGfx::DrawnText& t : G().drawnTexts)
    {
      const bool icon = !t.text.empty() && static_cast<unsigned char>(t.text[0]) >= 0xF0;
      if (!icon && !t.text.empty() && r.GetPadded(0.5f).Contains(IRECT(t.box.MW(), t.box.MH(), t.box.MW(), t.box.MH())))
        out.push_back(t);
    }
    return out;
  }

  void SetPlain(int p, double plain)
  {
    plugkit::IParam& param = *plug->GetParam(p);
    param.Set(plain);
    plug->OnParamChange(p, plugkit::EParamSource::kHost, -1);
    plug->SendParameterValueFromDelegate(p, param.GetNormalized(), true);
  }

  const zarvo::ui::ControlDesc& Desc(int id) const
  {
    const zarvo::ui::ControlDesc* desc = zarvo::ui::findControl(pass->registry, id);
    EXPECT_NE(desc, nullptr);
    return *desc;
  }
};

// Whether the number n (as drawn) says as much as value rounded to two significant digits: a rounding
// of value with a last digit no coarser than the value's second significant one, or the same number.
bool keepsTwoDigitsOf(const std::string& n, double value)
{
  const double shown = std::stod(n);
  const size_t dot = n.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(n.size() - dot - 1);
  if (std::abs(shown - value) > 0.5 * std::pow(10., -decimals) * (1. + 1e-9))
    return false;
  const int twoDigits = 1 - static_cast<int>(std::floor(std::log10(std::abs(value))));
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(std::max(0, twoDigits));
  s << value;
  return decimals >= twoDigits || shown == std::stod(s.str());
}

TEST_P(UserTabNarrowCells, ANumberAtACarryKeepsTheValuesTwoDigitsOrIsLeftOut)
{
  struct Case
  {
    const char* name;
    int param;
    double plain;
  } cases[] = {
    {"gain at 9.6 dB", zarvo::par_main_gain, 9.6},      {"gain at -9.6 dB", zarvo::par_main_gain, -9.6},
    {"gain at 9.5 dB", zarvo::par_main_gain, 9.5},      {"b char at 9.5", zarvo::par_break_character, 9.5},
    {"b char at 9.6", zarvo::par_break_character, 9.6},
  };
  static const std::regex number(R"(-?(\d+(\.\d+)?|\.\d+))");
  const float scale = GetParam();
  // Each cell with a little of the tab around it, for review.
  constexpr float kTileW = 40.f, kTileH = 70.f;
  ContactSheet sheet(static_cast<int>(kTileW * scale), static_cast<int>(kTileH * scale), 10);
  int numbers = 0;
  for (const bool editing : {false, true})
  {
    UserTabPanel& panel = BuildUserTab(editing);
    for (const int widthMod : {kQuarter, kEighth})
    {
      for (const Case& c : cases)
      {
        const std::string what =
          std::string(c.name) + " in an " + widthName(widthMod) + " column, " + (editing ? "edit" : "normal") + " mode";
        SCOPED_TRACE(what);
        const zarvo::ui::ControlDesc& desc = Desc(c.param);
        const Placed p = place(panel, layoutWith(c.param, desc.size, widthMod, 9, 8), 8);
        ASSERT_NE(p.control, nullptr);
        SetPlain(c.param, c.plain);
        ASSERT_NEAR(plug->GetParam(c.param)->Value(), c.plain, 1e-9);
        // A named-position knob's names are fixed texts, not the value.
        std::vector<std::string> names;
        if (const auto* knob = dynamic_cast<const zarvo::ui::WrapKnobControl*>(p.control); knob && knob->namesShown())
          names = knob->positionNames();
        const std::vector<OffscreenGfx::DrawnText> texts = FrameTexts(p.cell);
        sheet.Add(gl, static_cast<int>((p.cell.MW() - kTileW / 2.f) * scale),
                  static_cast<int>((p.cell.T - 4.f) * scale));
        for (const OffscreenGfx::DrawnText& t : texts)
        {
          if (std::find(names.begin(), names.end(), t.text) != names.end())
            continue;
          for (auto it = std::sregex_iterator(t.text.begin(), t.text.end(), number); it != std::sregex_iterator(); ++it)
          {
            ++numbers;
            EXPECT_TRUE(keepsTwoDigitsOf(it->str(), c.plain)) << "\"" << t.text << "\" reads " << it->str();
          }
        }
      }
    }
    plug->CloseWindow();
  }
  sheet.WritePNG("user_tab_narrow_carry_x" + std::to_string(static_cast<int>(scale)));
  EXPECT_GT(numbers, 0) << "some cell shows the value";
}

bool overlaps(const IRECT& p, const IRECT& q)
{
  return p.L + 0.5f < q.R && q.L + 0.5f < p.R && p.T + 0.5f < q.B && q.T + 0.5f < p.B;
}

// What a grid drew: its segments and its options' texts, in option order (empty where left out).
struct GridDrawn
{
  std::vector<IRECT> segments;
  std::vector<OffscreenGfx::DrawnText> options;
};

TEST_P(UserTabNarrowCells, APassTypeGridLaysItsOptionsOutAsOneGridAtOneSizeHoveredOrNot)
{
  const float scale = GetParam();
  struct Case
  {
    const char* name;
    int param;
    int widthMod;
    size_t columns; // of the tab, the tested one last
  } cases[] = {
    {"A pt, a quarter beside one column", zarvo::par_preFlt_A_pt, kQuarter, 2},
    {"A pt, an eighth beside one column", zarvo::par_preFlt_A_pt, kEighth, 2},
    {"A pt, a quarter of nine columns", zarvo::par_preFlt_A_pt, kQuarter, 9},
    {"A pt, an eighth of nine columns", zarvo::par_preFlt_A_pt, kEighth, 9},
    {"pass type, a quarter beside one column", zarvo::par_main_pass_type, kQuarter, 2},
    {"pass type, an eighth beside one column", zarvo::par_main_pass_type, kEighth, 2},
  };
  UserTabPanel& panel = BuildUserTab(true);
  plugkit::gfx::test::InputDriver input(G());
  int labelled = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const zarvo::ui::ControlDesc& desc = Desc(c.param);
    const Placed p = place(panel, layoutWith(c.param, desc.size, c.widthMod, c.columns, c.columns - 1), c.columns - 1);
    auto* grid = dynamic_cast<zarvo::ui::SelectControl*>(p.control);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->hasGrid());
    ASSERT_NE(p.overlay, nullptr);
    const int n = grid->GetNStates();
    const IRECT tile = p.cell.GetPadded(4.f);
    ContactSheet sheet(static_cast<int>(std::ceil(tile.W() * scale)), static_cast<int>(std::ceil(tile.H() * scale)),
                       std::max(1, static_cast<int>(1560.f / (tile.W() * scale + 2.f))));
    std::vector<GridDrawn> unhovered;
    for (const bool hovered : {false, true})
    {
      SCOPED_TRACE(hovered ? "hovered" : "not hovered");
      if (hovered)
        input.Hover(p.cell.MW(), p.cell.MH());
      for (int selected = 0; selected < n; ++selected)
      {
        SCOPED_TRACE("\"" + std::string(grid->GetTabLabel(selected)) + "\" selected");
        SetPlain(c.param, selected);
        GridDrawn drawn;
        for (int i = 0; i < n; ++i)
          drawn.segments.push_back(grid->segmentRect(i));
        drawn.options.resize(static_cast<size_t>(n));
        for (const OffscreenGfx::DrawnText& t : FrameTexts(p.cell))
          for (int i = 0; i < n; ++i)
            if (t.text == grid->GetTabLabel(i))
              drawn.options[static_cast<size_t>(i)] = t;
        sheet.Add(gl, static_cast<int>(tile.L * scale), static_cast<int>(tile.T * scale));

        // One grid of equal segments, clear of the remove box.
        for (int i = 0; i < n; ++i)
        {
          const IRECT& seg = drawn.segments[static_cast<size_t>(i)];
          const IRECT& first = drawn.segments[0];
          EXPECT_NEAR(seg.W(), first.W(), 0.01f) << i;
          EXPECT_NEAR(seg.H(), first.H(), 0.01f) << i;
          EXPECT_TRUE(p.cell.GetPadded(0.01f).Contains(seg)) << where(seg);
          EXPECT_FALSE(overlaps(seg, p.overlay->removeBox()))
            << "option " << i << " at " << where(seg) << " under the remove box " << where(p.overlay->removeBox());
        }
        // One text size; each option's text in its own segment, clear of the glyphs over the cell; the
        // selected option labelled, or none.
        float lo = 1e9f, hi = 0.f;
        int shown = 0;
        for (int i = 0; i < n; ++i)
        {
          const OffscreenGfx::DrawnText& t = drawn.options[static_cast<size_t>(i)];
          if (t.text.empty())
            continue;
          ++shown;
          lo = std::min(lo, t.size);
          hi = std::max(hi, t.size);
          EXPECT_GE(t.size, zarvo::ui::kMinLegibleTextSize - 0.01f) << t.text;
          EXPECT_TRUE(drawn.segments[static_cast<size_t>(i)].GetPadded(0.5f).Contains(t.box))
            << "\"" << t.text << "\" at " << where(t.box) << " outside its option "
            << where(drawn.segments[static_cast<size_t>(i)]);
          for (const IRECT& glyph : p.overlay->glyphBoxes())
            EXPECT_FALSE(overlaps(t.box, glyph)) << "\"" << t.text << "\" under a glyph at " << where(glyph);
        }
        if (shown > 0)
        {
          EXPECT_LE(hi - lo, 0.01f) << "option texts from " << lo << " to " << hi << " px";
          EXPECT_FALSE(drawn.options[static_cast<size_t>(selected)].text.empty()) << "the selected option unlabelled";
          labelled += selected == 0 ? 1 : 0;
        }
        // Hovering moves no option and changes no text's size; a text the move glyph would cover moves
        // up or down within its segment, or is left out.
        if (!hovered)
          unhovered.push_back(drawn);
        else
        {
          const GridDrawn& before = unhovered[static_cast<size_t>(selected)];
          for (int i = 0; i < n; ++i)
          {
            const size_t k = static_cast<size_t>(i);
            EXPECT_EQ(where(drawn.segments[k]), where(before.segments[k])) << "option " << i << " moved when hovered";
            const OffscreenGfx::DrawnText& now = drawn.options[k];
            const OffscreenGfx::DrawnText& was = before.options[k];
            if (now.text.empty() || was.text.empty())
              continue;
            EXPECT_FLOAT_EQ(now.size, was.size) << now.text;
            const IRECT moved = now.box.GetTranslated(0.f, was.box.T - now.box.T);
            EXPECT_EQ(where(p.overlay->moveGlyphShown() ? moved : now.box), where(was.box)) << now.text;
          }
        }
      }
      if (hovered)
        input.Leave();
    }
    std::string file = std::string("user_tab_narrow_grid_") + c.name;
    std::replace_if(
      file.begin(), file.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    sheet.WritePNG(file + "_x" + std::to_string(static_cast<int>(scale)));
  }
  EXPECT_GT(labelled, 0) << "some grid labels its options";
}

INSTANTIATE_TEST_SUITE_P(Scales, UserTabNarrowCells, ::testing::Values(1.f, 2.f),
                         [](const auto& info) { return "x" + std::to_string(static_cast<int>(info.param)); });

} // namespace user_tab_narrow_cells
