// Every control of the user tab's picker in the last column of a nine-column tab, as wide as the other
// columns, a quarter or an eighth of them, in normal mode (under the edit pencil) and in edit mode (under its
// remove box, and hovered, its move glyph), at values across its range, drawn on the recording
// backend: no line the control draws runs through its own text; a dial's pointer, ticks and track and a
// grid's selected option stay clear of the panel's glyphs; a grid shows its selected option's text or
// no option text at all; and each glyph keeps a legible contrast against the colour beneath it. In the
// quarter and eighth columns a named-position knob's strokes stay a pixel inside its cell and outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "IGfx/Controls/IVKnobControl.h"
#include "IGfx/IContainerBase.h"
#include "IGfx/IPattern.h"
#include "IPlugin/IPluginThreadRole.h"
#include "product/Vemlor.h"
#include "product/editor/layout.h"
#include "product/params/params.h"
#include "product/ui/plugin_control_registry.h"
#include "product/ui/theme.h"
#include "tests/gfx_harness/headless_gfx.h"
#include "tests/gfx_harness/input_driver.h"
#include "tests/product/editor/editor_tabs_layout.h"
#include "tests/support/user_tab_panel_probe.h"
#include "utils/ui/GlyphButtonControl.h"
#include "utils/ui/SelectControl.h"
#include "utils/ui/WrapKnobControl.h"
#include "utils/user_tab/user_tab_border_overlay.h"
#include "utils/user_tab/user_tab_cell_overlay.h"
#include "utils/user_tab/user_tab_drag_indicator.h"
#include "utils/user_tab/user_tab_padding_control.h"
#include "utils/user_tab/user_tab_panel.h"

// Named, not anonymous: a unity build puts this file beside others with helpers of the same names.
namespace user_tab_glyph_clearance {

using namespace plugkit::gfx;
using zarvo::ui::UserTabPanel;
using Slot = UserTabPanel::Slot;

// What the recording backend was asked to draw, in editor coordinates: texts with the box the
// backend's measure gives them, and every stroked or filled path as the points along it.
struct Shape
{
  bool stroke = false;
  IColor color;
  std::vector<std::pair<float, float>> points;
  IRECT bounds() const
  {
    IRECT r(points.front().first, points.front().second, points.front().first, points.front().second);
    for (const auto& [x, y] : points)
      r = IRECT(std::min(r.L, x), std::min(r.T, y), std::max(r.R, x), std::max(r.B, y));
    return r;
  }
};
struct Text
{
  std::string text;
  IRECT box;
  IColor color;
};
struct Drawn
{
  std::vector<Shape> shapes;
  std::vector<Text> texts;
  // Shapes and texts in drawing order: index into shapes, or -1 - index into texts.
  std::vector<int> order;
};

class NotingGfx : public test::HeadlessGfx
{
public:
  using HeadlessGfx::HeadlessGfx;

  Drawn drawn;

  void PathClear() override
  {
    mPath.clear();
    HeadlessGfx::PathClear();
  }
  void PathMoveTo(float x, float y) override
  {
    add(x, y);
    HeadlessGfx::PathMoveTo(x, y);
  }
  void PathLineTo(float x, float y) override
  {
    add(x, y);
    HeadlessGfx::PathLineTo(x, y);
  }
  void PathArc(float cx, float cy, float r, float a1, float a2, EWinding winding) override
  {
    const float lo = std::min(a1, a2);
    const float hi = std::max(a1, a2);
    for (int i = 0; i <= 48; ++i)
    {
      const float a = (lo + (hi - lo) * static_cast<float>(i) / 48.f - 90.f) / 180.f * std::numbers::pi_v<float>;
      add(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    HeadlessGfx::PathArc(cx, cy, r, a1, a2, winding);
  }
  void PathTransformSetMatrix(const IMatrix& m) override
  {
    mMatrix = m;
    HeadlessGfx::PathTransformSetMatrix(m);
  }
  void PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options, const IBlend* blend) override
  {
    note(true, pattern);
    HeadlessGfx::PathStroke(pattern, thickness, options, blend);
  }
  void PathFill(const IPattern& pattern, const IFillOptions& options, const IBlend* blend) override
  {
    note(false, pattern);
    HeadlessGfx::PathFill(pattern, options, blend);
  }
  void DoDrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) override
  {
    // The backend measures from the top left; the text stands as its alignment puts it.
    IRECT measured = bounds;
    DoMeasureText(text, str, measured);
    const float w = measured.W(), h = measured.H();
    const float x = text.mAlign == EAlign::Near  ? bounds.L
                    : text.mAlign == EAlign::Far ? bounds.R - w
                                                 : bounds.MW() - w / 2.f;
    const float y = text.mVAlign == EVAlign::Top      ? bounds.T
                    : text.mVAlign == EVAlign::Bottom ? bounds.B - h
                                                      : bounds.MH() - h / 2.f;
    const IRECT box(x, y, x + w, y + h);
    drawn.order.push_back(-1 - static_cast<int>(drawn.texts.size()));
    drawn.texts.push_back({str ? str : "", box, text.mFGColor});
    HeadlessGfx::DoDrawText(text, str, bounds, blend);
  }

private:
  void add(float x, float y)
  {
    const double X = x, Y = y;
    mPath.emplace_back(static_cast<float>(mMatrix.mXX * X + mMatrix.mXY * Y + mMatrix.mTX),
                       static_cast<float>(mMatrix.mYX * X + mMatrix.mYY * Y + mMatrix.mTY));
  }
  void note(bool stroke, const IPattern& pattern)
  {
    if (mPath.empty())
      return;
    drawn.order.push_back(static_cast<int>(drawn.shapes.size()));
    drawn.shapes.push_back({stroke, pattern.NStops() > 0 ? pattern.GetStop(0).mColor : IColor(), mPath});
  }

  std::vector<std::pair<float, float>> mPath;
  IMatrix mMatrix;
};

constexpr size_t kColumns = 9;

Slot columnOf(int id, float size, int widthMod) { return zarvo::ui::userTabColumnOf(id, size, widthMod); }

bool overlaps(const IRECT& p, const IRECT& q)
{
  return p.L + 0.5f < q.R && q.L + 0.5f < p.R && p.T + 0.5f < q.B && q.T + 0.5f < p.B;
}

// Whether the segment from a to b passes through the inside of r.
bool crosses(std::pair<float, float> a, std::pair<float, float> b, const IRECT& r)
{
  const IRECT inner = r.GetPadded(-0.5f);
  for (int i = 0; i <= 32; ++i)
  {
    const float t = static_cast<float>(i) / 32.f;
    const float x = a.first + (b.first - a.first) * t;
    const float y = a.second + (b.second - a.second) * t;
    if (x > inner.L && x < inner.R && y > inner.T && y < inner.B)
      return true;
  }
  return false;
}

bool strokeCrosses(const Shape& s, const IRECT& r)
{
  if (s.points.size() == 1)
    return crosses(s.points[0], s.points[0], r);
  for (size_t i = 1; i < s.points.size(); ++i)
    if (crosses(s.points[i - 1], s.points[i], r))
      return true;
  return false;
}

bool isIcon(const std::string& text) { return !text.empty() && static_cast<unsigned char>(text[0]) >= 0xF0; }

float luminance(const IColor& c)
{
  const auto linear = [](int v) {
    const float x = static_cast<float>(v) / 255.f;
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(c.R) + 0.7152f * linear(c.G) + 0.0722f * linear(c.B);
}

float contrast(const IColor& a, const IColor& b)
{
  const float la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

IColor over(const IColor& top, const IColor& below)
{
  const float a = static_cast<float>(top.A) / 255.f;
  const auto mix = [a](int t, int b) {
    return static_cast<int>(std::lround(a * static_cast<float>(t) + (1.f - a) * static_cast<float>(b)));
  };
  return IColor(255, mix(top.R, below.R), mix(top.G, below.G), mix(top.B, below.B));
}

std::string where(const IRECT& r)
{
  std::ostringstream s;
  s.precision(4);
  s << r.L << ".." << r.R << " x " << r.T << ".." << r.B;
  return s.str();
}

class UserTabGlyphClearance : public ::testing::Test
{
protected:
  void SetUp() override
  {
    plug = new Vemlor(plugkit::InstanceInfo{});
    ASSERT_EQ(plug->initialize(nullptr), Steinberg::kResultOk);
    plug->GetParam(zarvo::par_morph_active)->Set(0.0);
    plug->OnParamChange(zarvo::par_morph_active, plugkit::EParamSource::kPresetRecall, -1);
    plug->SetMakeGraphicsFunc([this] { return std::make_unique<NotingGfx>(*plug, platform, recorder, 940, 200); });
    plug->SetLayoutFunc(nullptr);
  }
  void TearDown() override
  {
    plug->CloseWindow();
    plug->terminate();
    plug->release();
  }

  // The editor on the user tab as the layout builds it.
  UserTabPanel& Build(bool editing)
  {
    plug->CloseWindow();
    plug->editorUI().currentTab = 2;
    plug->editorUI().userTabEditing = editing;
    plug->editorUI().presetStripCollapsed = editing;
    plug->OpenWindow(nullptr);
    IGfx& g = *plug->GetUI();
    g.AttachPanelBackground(IPattern(vemlor::ui::colDarkGray));
    pass = vemlor::ui::test::layOutEditorTabs(*plug, g);
    auto* panel = dynamic_cast<UserTabPanel*>(g.GetControlWithTag(vemlor::ui::kTagUserTab));
    EXPECT_NE(panel, nullptr);
    return *panel;
  }

  NotingGfx& G() { return static_cast<NotingGfx&>(*plug->GetUI()); }

  std::vector<int> PickerIds() const { return vemlor::ui::test::pickerIds(pass->registry); }

  static bool Furniture(IControl* c)
  {
    return dynamic_cast<UserTabPanel::CellOverlay*>(c) || dynamic_cast<UserTabPanel::BorderOverlay*>(c) ||
           dynamic_cast<UserTabPanel::PaddingControl*>(c) || dynamic_cast<UserTabPanel::DragIndicator*>(c) ||
           dynamic_cast<zarvo::ui::GlyphButtonControl*>(c);
  }

  // The controls of the cell (a container's children after it), in drawing order.
  static std::vector<IControl*> CellControls(IContainerBase& container, const IRECT& cell)
  {
    std::vector<IControl*> out;
    container.ForAllChildrenFunc([&](int, IControl* c) {
      if (Furniture(c) || !cell.Contains(c->GetRECT().MW(), c->GetRECT().MH()))
        return;
      out.push_back(c);
      if (auto* inner = dynamic_cast<IContainerBase*>(c))
        for (IControl* child : CellControls(*inner, cell))
          out.push_back(child);
    });
    return out;
  }

  // Every whole and half position of a parameter of a few steps, else both ends and a value between.
  std::vector<double> ValuesFor(int p) const
  {
    if (p < 0)
      return {-1.};
    const plugkit::IParam& param = *plug->GetParam(p);
    const double steps = param.GetStep() > 0. ? param.GetRange() / param.GetStep() : 1e9;
    std::vector<double> values;
    if ((param.GetStepped() || param.NDisplayTexts() > 0) && steps <= 12.)
    {
      for (int k = 0; k <= static_cast<int>(std::lround(steps)); ++k)
        values.push_back(param.ToNormalized(param.GetMin() + k * param.GetStep()));
      return values;
    }
    return {0., 0.46, 0.5, 1.};
  }

  void SetValue(int p, double normalized)
  {
    plug->GetParam(p)->SetNormalized(normalized);
    plug->OnParamChange(p, plugkit::EParamSource::kHost, -1);
    plug->SendParameterValueFromDelegate(p, plug->GetParam(p)->GetNormalized(), true);
  }

  plugkit::gfx::test::HeadlessPlatform platform;
  plugkit::gfx::test::DrawRecorder recorder;
  Vemlor* plug = nullptr;
  std::unique_ptr<vemlor::ui::LayoutPass> pass;
};

// What one drawing of a cell broke.
std::vector<std::string> ProblemsOf(const Drawn& cellDrawn, const Drawn& glyphDrawn, const std::vector<IRECT>& glyphs,
                                    IControl& control, const std::vector<IControl*>& controls)
{
  std::vector<std::string> problems;
  // No line a control draws runs through its own text: a stroke into the text's box, or a fill
  // narrower than the text with both edges inside its extent.
  for (const Text& text : cellDrawn.texts)
  {
    for (const Shape& s : cellDrawn.shapes)
    {
      const IRECT b = s.bounds();
      const bool stripe =
        !s.stroke && overlaps(b, text.box) &&
        ((b.L > text.box.L + 0.5f && b.R < text.box.R - 0.5f) || (b.T > text.box.T + 0.5f && b.B < text.box.B - 0.5f));
      if ((s.stroke && strokeCrosses(s, text.box)) || stripe)
      {
        problems.push_back("a line at " + where(b) + " through \"" + text.text + "\" at " + where(text.box));
        break;
      }
    }
  }
  // A dial's pointer, ticks and track keep clear of the glyphs.
  const bool dial = std::any_of(controls.begin(), controls.end(),
                                [](IControl* c) { return dynamic_cast<IVKnobControl*>(c) != nullptr; });
  if (dial)
  {
    for (const Shape& s : cellDrawn.shapes)
      for (const IRECT& glyph : glyphs)
        if (s.stroke && strokeCrosses(s, glyph))
        {
          problems.push_back("the dial's stroke at " + where(s.bounds()) + " under a glyph at " + where(glyph));
          break;
        }
  }
  // A grid's selected option: its fill clear of the glyphs, its text drawn unless no option's is.
  if (auto* grid = dynamic_cast<zarvo::ui::SelectControl*>(&control); grid && grid->hasGrid())
  {
    const IColor selected = grid->GetColor(EVColor::PR);
    for (const Shape& s : cellDrawn.shapes)
      for (const IRECT& glyph : glyphs)
        if (!s.stroke && s.color == selected && overlaps(s.bounds(), glyph))
          problems.push_back("the selected option at " + where(s.bounds()) + " under a glyph at " + where(glyph));
    const std::string chosen = grid->GetTabLabel(grid->GetSelectedIdx());
    const bool anyOption = !cellDrawn.texts.empty();
    const bool chosenShown =
      std::any_of(cellDrawn.texts.begin(), cellDrawn.texts.end(), [&](const Text& t) { return t.text == chosen; });
    if (anyOption && !chosenShown)
      problems.push_back("option texts without the selected \"" + chosen + "\"");
  }
  // Each glyph against the colour beneath it: the fills drawn before it over its middle, on the
  // editor's background.
  std::vector<std::pair<const Shape*, bool>> fills;
  for (const Drawn* d : {&cellDrawn, &glyphDrawn})
    for (const int i : d->order)
      if (i >= 0 && !d->shapes[static_cast<size_t>(i)].stroke)
        fills.push_back({&d->shapes[static_cast<size_t>(i)], d == &glyphDrawn});
  size_t glyphFills = 0;
  for (const int i : glyphDrawn.order)
  {
    if (i >= 0)
    {
      glyphFills += glyphDrawn.shapes[static_cast<size_t>(i)].stroke ? 0 : 1;
      continue;
    }
    const Text& glyph = glyphDrawn.texts[static_cast<size_t>(-1 - i)];
    if (!isIcon(glyph.text))
      continue;
    // The fills of the cell, then those the glyphs drew before this one.
    IColor beneath = vemlor::ui::colDarkGray;
    size_t seenGlyphFills = 0;
    for (const auto& [shape, ofGlyph] : fills)
    {
      if (ofGlyph && seenGlyphFills++ >= glyphFills)
        break;
      if (shape->bounds().Contains(glyph.box.MW(), glyph.box.MH()))
        beneath = over(shape->color, beneath);
    }
    if (contrast(glyph.color, beneath) < 3.f)
      problems.push_back("a glyph at " + where(glyph.box) + " at contrast " +
                         std::to_string(contrast(glyph.color, beneath)));
  }
  return problems;
}

TEST_F(UserTabGlyphClearance, EveryPickerControlUnderThePencilTheRemoveBoxAndTheMoveGlyph)
{
  int failedCases = 0;
  std::string summary;
  for (const bool editing : {false, true})
  {
    UserTabPanel& panel = Build(editing);
    plugkit::gfx::test::InputDriver input(G());
    G().EnableMouseOver(true);
    const std::vector<int> ids = PickerIds();
    ASSERT_GE(ids.size(), 31u);
    for (const int widthMod : {0, -8, -9})
    {
      for (const bool hovered : editing ? std::vector<bool>{false, true} : std::vector<bool>{false})
      {
        for (const int id : ids)
        {
          const zarvo::ui::ControlDesc* desc = zarvo::ui::findControl(pass->registry, id);
          ASSERT_NE(desc, nullptr);
          const std::string what = std::to_string(id) + " \"" + desc->label + "\" " +
                                   (widthMod == 0    ? "full"
                                    : widthMod == -8 ? "quarter"
                                                     : "eighth") +
                                   " width, " +
                                   (editing ? (hovered ? "edit mode, hovered" : "edit mode") : "normal mode");
          SCOPED_TRACE(what);
          std::vector<Slot> slots(kColumns, Slot{-1});
          slots[kColumns - 1] = columnOf(id, desc->size, widthMod);
          zarvo::ui::UserTabPanelTestProbe(panel).slots = slots;
          panel.rebuild();
          const IRECT column = panel.columnRects()[kColumns - 1];
          // The control's cell: the top of the column, as tall as its share.
          IRECT cell;
          std::vector<IControl*> glyphControls;
          panel.ForAllChildrenFunc([&](int, IControl* c) {
            const std::string tip = c->GetTooltip();
            if (tip == "edit user layout" || tip == "exit edit mode")
              glyphControls.push_back(c);
          });
          std::vector<IControl*> controls;
          for (IControl* c : CellControls(panel, column))
          {
            if (controls.empty())
              cell = c->GetRECT();
            if (cell.Contains(c->GetRECT().MW(), c->GetRECT().MH()))
              controls.push_back(c);
          }
          ASSERT_FALSE(controls.empty());
          UserTabPanel::CellOverlay* overlay = nullptr;
          panel.ForAllChildrenFunc([&](int, IControl* c) {
            if (auto* o = dynamic_cast<UserTabPanel::CellOverlay*>(c); o && o->GetRECT() == cell)
              overlay = o;
          });
          if (overlay)
            glyphControls.push_back(overlay);
          if (hovered)
            input.Hover(cell.MW(), cell.MH());

          std::vector<IRECT> glyphs;
          for (IControl* c : glyphControls)
          {
            if (c == overlay)
              for (const IRECT& box : overlay->glyphBoxes())
                glyphs.push_back(box);
            else if (overlaps(c->GetRECT(), cell))
              glyphs.push_back(c->GetRECT());
          }

          std::vector<std::string> problems;
          const int p = controls.front()->GetParamIdx();
          for (const double value : ValuesFor(p))
          {
            if (p >= 0)
              SetValue(p, value);
            G().drawn = {};
            for (IControl* c : controls)
              c->Draw(G());
            const Drawn cellDrawn = std::move(G().drawn);
            G().drawn = {};
            for (IControl* c : glyphControls)
              if (overlaps(c->GetRECT(), cell))
                c->Draw(G());
            const Drawn glyphDrawn = std::move(G().drawn);
            for (const std::string& problem : ProblemsOf(cellDrawn, glyphDrawn, glyphs, *controls.front(), controls))
              problems.push_back(problem + (p >= 0 ? " at " + std::to_string(value) : std::string()));
          }
          if (hovered)
            input.Leave();
          if (!problems.empty())
          {
            ++failedCases;
            summary += "\n  " + what;
            std::string all;
            for (size_t i = 0; i < problems.size() && i < 4; ++i)
              all += "\n  " + problems[i];
            ADD_FAILURE() << what << ":" << all;
          }
        }
      }
    }
  }
  EXPECT_EQ(failedCases, 0) << summary;
}

// The extent of every line and arc stroked in the recorded calls, widened by half its thickness. An
// ellipse (drawn through a transform) is left aside.
std::vector<IRECT> strokeExtents(const std::vector<plugkit::gfx::test::DrawCall>& calls)
{
  std::vector<IRECT> out;
  std::vector<std::pair<float, float>> points;
  bool transformed = false;
  const auto add = [&](float x, float y) { points.emplace_back(x, y); };
  for (const plugkit::gfx::test::DrawCall& call : calls)
  {
    if (call.op == "PathClear")
    {
      points.clear();
      transformed = false;
    }
    else if (call.op.rfind("PathTransform", 0) == 0)
      transformed = true;
    else if (call.op == "PathMoveTo" || call.op == "PathLineTo")
      add(call.args[0], call.args[1]);
    else if (call.op == "PathArc")
    {
      const float cx = call.args[0], cy = call.args[1], r = call.args[2];
      const float lo = std::min(call.args[3], call.args[4]), hi = std::max(call.args[3], call.args[4]);
      for (int i = 0; i <= 64; ++i)
      {
        const float a = (lo + (hi - lo) * static_cast<float>(i) / 64.f - 90.f) / 180.f * std::numbers::pi_v<float>;
        add(cx + r * std::cos(a), cy + r * std::sin(a));
      }
    }
    else if (call.op == "PathStroke" && !transformed && !points.empty())
    {
      IRECT r(points[0].first, points[0].second, points[0].first, points[0].second);
      for (const auto& [x, y] : points)
        r = IRECT(std::min(r.L, x), std::min(r.T, y), std::max(r.R, x), std::max(r.B, y));
      out.push_back(r.GetPadded(call.thickness / 2.f));
    }
  }
  return out;
}

// A named-position knob in a narrow column draws its dial, pointer and ticks inside its cell, a pixel
// clear of the cell's edges, where edit mode draws the cell's outline; hovered or not.
TEST_F(UserTabGlyphClearance, ANamedPositionKnobsTicksStayInsideANarrowCellAndItsOutline)
{
  int knobs = 0;
  for (const bool editing : {false, true})
  {
    UserTabPanel& panel = Build(editing);
    plugkit::gfx::test::InputDriver input(G());
    for (const int widthMod : {-8, -9})
    {
      for (const int id : PickerIds())
      {
        const zarvo::ui::ControlDesc* desc = zarvo::ui::findControl(pass->registry, id);
        ASSERT_NE(desc, nullptr);
        std::vector<Slot> slots(kColumns, Slot{-1});
        slots[kColumns - 1] = columnOf(id, desc->size, widthMod);
        zarvo::ui::UserTabPanelTestProbe(panel).slots = slots;
        panel.rebuild();
        const std::vector<IControl*> controls = CellControls(panel, panel.columnRects()[kColumns - 1]);
        auto* knob = controls.empty() ? nullptr : dynamic_cast<zarvo::ui::WrapKnobControl*>(controls.front());
        if (!knob)
          continue;
        ++knobs;
        // A fitted knob's rectangle is its cell.
        const IRECT cell = knob->GetRECT();
        for (const bool hovered : editing ? std::vector<bool>{false, true} : std::vector<bool>{false})
        {
          const std::string what = std::string("\"") + desc->label + "\" in " +
                                   (widthMod == -8 ? "a quarter" : "an eighth") + " column, " +
                                   (editing ? (hovered ? "edit mode, hovered" : "edit mode") : "normal mode");
          SCOPED_TRACE(what);
          if (hovered)
            input.Hover(cell.MW(), cell.MH());
          const IRECT inside = cell.GetPadded(-1.f + 0.01f);
          for (const double value : {0., 0.5, 1.})
          {
            knob->SetValue(value);
            recorder.Clear();
            knob->Draw(G());
            const std::vector<IRECT> strokes = strokeExtents(recorder.Calls());
            EXPECT_FALSE(strokes.empty());
            for (const IRECT& stroke : strokes)
              EXPECT_TRUE(inside.Contains(stroke))
                << "a stroke at " << where(stroke) << " beyond " << where(inside) << " at " << value;
          }
          if (hovered)
            input.Leave();
        }
      }
    }
  }
  EXPECT_GE(knobs, 2) << "b char and the other named-position knobs, in both widths";
}

} // namespace user_tab_glyph_clearance
