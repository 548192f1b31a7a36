// Every control of the user tab's picker in the last column of a nine-column tab, as wide as the other
// columns, a quarter or an eighth of them, in normal and edit mode and at values across its range, drawn
// by the NanoVG backend with the editor's fonts at draw scales 1 and 2. Every text a control draws there
// lies whole inside its cell, at 9 px or more and clear of the panel's glyphs (the edit pencil, the
// cell's remove box and, while the cell is hovered, its move glyph); a number in it is the value rounded
// in the parameter text's own scale, with two significant digits unless the value has fewer, never zero
// for a value that is not; a number whose shortest such form fits the cell is shown; and where the
// value or the caption is not drawn whole, the hover help is there to tell it, also for each control of
// a cutoff block. Contact sheets of the cells are written for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "IGfx/Controls/ITextControl.h"
#include "IGfx/Controls/IVectorBase.h"
#include "IGfx/IContainerBase.h"
#include "product/Vemlor.h"
#include "product/editor/layout.h"
#include "product/ui/hover_help_texts.h"
#include "product/ui/theme.h"
#include "tests/gfx_harness/input_driver.h"
#include "tests/product/editor/editor_tabs_gl.h"
#include "tests/support/contact_sheet.h"
#include "tests/support/offscreen_gfx.h"
#include "tests/support/user_tab_panel_probe.h"
#include "utils/midi_cc/cc_display_control.h"
#include "utils/ui/FillSliderControl.h"
#include "utils/ui/FreqModDepthReadout.h"
#include "utils/ui/GlyphButtonControl.h"
#include "utils/ui/IntDragControl.h"
#include "utils/ui/LegibleText.h"
#include "utils/ui/WrapKnobControl.h"
#include "utils/user_tab/user_tab_border_overlay.h"
#include "utils/user_tab/user_tab_cell_overlay.h"
#include "utils/user_tab/user_tab_drag_indicator.h"
#include "utils/user_tab/user_tab_geometry.h"
#include "utils/user_tab/user_tab_padding_control.h"
#include "utils/user_tab/user_tab_panel.h"

using namespace gfx_gl_test;
using namespace plugkit::gfx;
using zarvo::ui::UserTabPanel;

namespace {

using Slot = UserTabPanel::Slot;

struct ColumnWidth
{
  const char* name;
  int widthMod; // 0: none, as wide as the other columns
};
constexpr ColumnWidth kWidths[] = {{"full", 0}, {"quarter", -8}, {"eighth", -9}};
constexpr size_t kColumns = 9;

Slot columnOf(int id, float size, int widthMod) { return zarvo::ui::userTabColumnOf(id, size, widthMod); }

// A number as a text shows it: its value and how many decimals it has.
struct Shown
{
  double value;
  int decimals;
  std::string text;
};

std::vector<Shown> numbersIn(const std::string& text)
{
  static const std::regex number(R"(-?(\d+(\.\d+)?|\.\d+))");
  std::vector<Shown> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
  {
    const std::string s = it->str();
    const size_t dot = s.find('.');
    out.push_back({std::stod(s), dot == std::string::npos ? 0 : static_cast<int>(s.size() - dot - 1), s});
  }
  return out;
}

// Whether the shown number is x rounded to its decimals (either way at an exact half).
bool roundsTo(const Shown& shown, double x)
{
  const double half = 0.5 * std::pow(10., -shown.decimals);
  return std::abs(shown.value - x) <= half * (1. + 1e-6) + 1e-9;
}

// Digits from the first non-zero one on: ".46" has 2, "10" has 2, "2.0" has 2, "4" has 1.
int significantDigits(const std::string& number)
{
  const size_t first = number.find_first_of("123456789");
  if (first == std::string::npos)
    return 0;
  return static_cast<int>(std::count_if(number.begin() + static_cast<long>(first), number.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }));
}

// A number of the parameter's text with what it writes exactly: the value in the text's own scale (a
// power of ten, either sign: "1.25 kHz" writes 1249.7 Hz), or, for a number in no such scale of the value
// (a blend's share), the number itself.
struct Written
{
  Shown shown;
  double exact;
  bool ofValue = true; // exact is the value in the text's scale, not the number itself
};

std::vector<Written> writtenIn(const std::string& display, double value)
{
  std::vector<Written> out;
  for (const Shown& n : numbersIn(display))
  {
    double exact = n.value;
    if (n.value != 0. && value != 0.)
    {
      const double ratio = n.value / value;
      const double scaled = value * std::copysign(std::pow(10., std::round(std::log10(std::abs(ratio)))), ratio);
      if (roundsTo(n, scaled))
        exact = scaled;
    }
    else if (n.value == 0. && roundsTo(n, value))
      exact = value;
    out.push_back({n, exact, exact != n.value || roundsTo(n, value)});
  }
  // The value as it is, for a control that writes the bare number.
  out.push_back({{value, 15, ""}, value});
  return out;
}

// Whether n says as much as exact rounded to two significant digits: a rounding that carries into a new
// digit keeps only one of the value's ("10" for 9.6, not for 9.96).
bool keepsTwoDigitsOf(const Shown& n, double exact)
{
  if (exact == 0.)
    return true;
  const int twoDigits = 1 - static_cast<int>(std::floor(std::log10(std::abs(exact))));
  const double unit = std::pow(10., -twoDigits);
  return n.decimals >= twoDigits || std::abs(n.value - std::round(exact / unit) * unit) < 1e-6 * unit;
}

// Whether a shown number reads as the value: a rounding of what the text writes, never zero where that
// is not, with two significant digits of the value unless the text's own number has fewer.
bool readsAs(const Shown& n, const std::vector<Written>& written)
{
  return std::any_of(written.begin(), written.end(), [&](const Written& w) {
    if (!roundsTo(n, w.exact))
      return false;
    if (n.value == 0. && w.exact != 0. && w.shown.value != 0.)
      return false;
    return (significantDigits(n.text) >= 2 && keepsTwoDigitsOf(n, w.exact)) || n.value == w.shown.value;
  });
}

// The shortest form of the text's one number that reads as the value, with a multiplier its unit
// carries ("1.2k"); empty when the text has no number or its number writes no scale of the value.
std::string shortestReading(const std::string& display, double value)
{
  const std::vector<Shown> numbers = numbersIn(display);
  if (numbers.size() != 1)
    return {};
  const Written w = writtenIn(display, value).front();
  if (!w.ofValue)
    return {};
  std::string digits = w.shown.text;
  for (int k = 0; k < w.shown.decimals; ++k)
  {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(k);
    s << w.exact;
    const Shown form{std::stod(s.str()), k, s.str()};
    if (readsAs(form, {w}))
    {
      digits = form.text;
      break;
    }
  }
  const bool negative = digits[0] == '-';
  if (digits.compare(negative ? 1 : 0, 2, "0.") == 0)
    digits.erase(negative ? 1 : 0, 1);
  const size_t after = display.find(' ', display.find(w.shown.text));
  if (after != std::string::npos && display.size() > after + 2 &&
      (display[after + 1] == 'k' || display[after + 1] == 'M'))
    digits += display[after + 1];
  return digits;
}

bool overlaps(const IRECT& p, const IRECT& q)
{
  return p.L + 0.5f < q.R && q.L + 0.5f < p.R && p.T + 0.5f < q.B && q.T + 0.5f < p.B;
}

// The widest stretch across cell, on the line from top to bottom, that no glyph box covers.
float WidestFree(const IRECT& cell, float top, float bottom, std::vector<IRECT> glyphs)
{
  std::sort(glyphs.begin(), glyphs.end(), [](const IRECT& a, const IRECT& b) { return a.L < b.L; });
  float widest = 0.f;
  float x = cell.L;
  for (const IRECT& glyph : glyphs)
  {
    if (glyph.B <= top || glyph.T >= bottom || glyph.R <= cell.L || glyph.L >= cell.R)
      continue;
    widest = std::max(widest, glyph.L - x);
    x = std::max(x, glyph.R);
  }
  return std::max(widest, cell.R - x);
}

bool isIcon(const std::string& text) { return !text.empty() && static_cast<unsigned char>(text[0]) >= 0xF0; }

std::string where(const IRECT& r)
{
  std::ostringstream s;
  s.precision(4);
  s << r.L << ".." << r.R << " x " << r.T << ".." << r.B;
  return s.str();
}

// What one value of a case drew in the tested column.
struct Frame
{
  std::vector<OffscreenGfx::DrawnText> texts;
  std::vector<IRECT> glyphs;
  std::string display; // the parameter's text for the value
  double value = 0.;   // the parameter's value
  std::vector<Written> written;
  std::string help;
  // Of each control inside a cutoff block: the value left out and the hover help without it.
  std::vector<std::string> childrenUntold;
};

// What a control shows of its value and caption: the numbers of the texts that change with the value,
// whether its parameter's text is drawn, and whether its caption is drawn whole.
struct Shows
{
  std::vector<std::string> numbers;
  bool display = false;
  bool caption = false;
  IText valueStyle;                        // of the text that showed the value
  float valueTop = 0.f, valueBottom = 0.f; // its line, from the cell's top
  bool value() const { return !numbers.empty() || display; }
};

class UserTabTexts : public EditorTabsGLTest<ClockedOffscreenGfx>
{
protected:
  void SetUp() override
  {
    EditorTabsGLTest::SetUp();
    vemlor::ui::fillParamHelpTexts(helpTexts);
  }

  // The editor on the user tab as the layout builds it, with the editor's fonts.
  UserTabPanel& BuildUserTab(bool editing)
  {
    IGfx& g = Build(2, editing);
    auto* panel = dynamic_cast<UserTabPanel*>(g.GetControlWithTag(vemlor::ui::kTagUserTab));
    EXPECT_NE(panel, nullptr);
    return *panel;
  }

  ClockedOffscreenGfx& G() { return static_cast<ClockedOffscreenGfx&>(*plug->GetUI()); }

  // The picker's controls, in the order of its menu.
  std::vector<int> PickerIds() const { return vemlor::ui::test::pickerIds(pass->registry); }

  // The control the panel made for the cell: the child that is none of the panel's own furniture.
  static IControl* ControlIn(UserTabPanel& panel, const IRECT& cell)
  {
    IControl* found = nullptr;
    panel.ForAllChildrenFunc([&](int, IControl* c) {
      if (found || dynamic_cast<UserTabPanel::CellOverlay*>(c) || dynamic_cast<UserTabPanel::BorderOverlay*>(c) ||
          dynamic_cast<UserTabPanel::PaddingControl*>(c) || dynamic_cast<UserTabPanel::DragIndicator*>(c) ||
          dynamic_cast<zarvo::ui::GlyphButtonControl*>(c))
        return;
      if (cell.Contains(c->GetRECT().MW(), c->GetRECT().MH()))
        found = c;
    });
    return found;
  }

  // The width of a column in the nine-column tab, the others as wide as they come.
  static float TestedColumnWidth(int widthMod, bool editing)
  {
    const float share = widthMod == 0 ? 1.f : UserTabPanel::kSpacerDefs[static_cast<size_t>(-widthMod - 1)].fraction;
    const float room = 758.f - (editing ? 68.f : 0.f);
    return share / (share + static_cast<float>(kColumns - 1)) * room;
  }

  // Normalised values across the parameter's range: every whole and half position of a named-position
  // knob, every step of a parameter of a few steps, else both ends and values between them.
  std::vector<double> ValuesFor(const IControl& control) const
  {
    const int p = control.GetParamIdx();
    if (p < 0)
      return {-1.};
    const plugkit::IParam& param = *plug->GetParam(p);
    std::vector<double> values;
    if (const auto* knob = dynamic_cast<const zarvo::ui::WrapKnobControl*>(&control);
        knob && !knob->positionNames().empty())
    {
      const int d = knob->divisions();
      for (int k = 0; k <= 2 * d; ++k)
        values.push_back(static_cast<double>(k) / (2. * d));
      return values;
    }
    const double steps = param.GetStep() > 0. ? param.GetRange() / param.GetStep() : 1e9;
    if ((param.GetStepped() || param.NDisplayTexts() > 0) && steps <= 24.)
    {
      for (int k = 0; k <= static_cast<int>(std::lround(steps)); ++k)
        values.push_back(param.ToNormalized(param.GetMin() + k * param.GetStep()));
      return values;
    }
    return {0., 0.013, 0.26, 0.4604, 0.5, 0.737, 0.987, 1.};
  }

  // The value's text as the control writes it in full.
  static std::string OwnText(const IControl& control)
  {
    if (const auto* slider = dynamic_cast<const zarvo::ui::FillSliderControl*>(&control))
      return slider->barText();
    if (const auto* knob = dynamic_cast<const zarvo::ui::WrapKnobControl*>(&control))
      return knob->positionText();
    if (const auto* box = dynamic_cast<const zarvo::ui::IntDragControl*>(&control))
      return box->valueText();
    if (const auto* vector = dynamic_cast<const IVectorBase*>(&control))
      return vector->GetValueStr();
    return {};
  }

  static std::string DisplayOf(const plugkit::IParam& param)
  {
    TextString text;
    param.GetDisplay(param.Value(), false, text);
    return text.Get();
  }

  // What a control of a cutoff block that stands for no value of its own shows: the controller's
  // number, the modulation depth's rows. Each group of texts is drawn whole, or the hover help gives it
  // in the words of its phrase.
  struct Told
  {
    std::vector<std::string> pieces;
    std::string phrase;
  };
  static std::vector<Told> TextsOf(const IControl& child)
  {
    if (const auto* readout = dynamic_cast<const zarvo::ui::FreqModDepthReadout*>(&child))
    {
      const zarvo::ui::FreqModDepthReadout::Parts p =
        zarvo::ui::FreqModDepthReadout::split(readout->depth(), readout->valid());
      std::vector<Told> rows;
      for (const auto& [name, v] : {std::pair{"oct", p.octaves}, {"semi", p.semitones}, {"cent", p.cents}})
      {
        const std::string number =
          readout->valid() ? (p.negative && v != 0 ? "-" : "") + std::to_string(v) : std::string("--");
        rows.push_back({{name, number}, std::string(name) + " " + number});
      }
      return rows;
    }
    if (const auto* display = dynamic_cast<const zarvo::midi_cc::CCDisplayControl*>(&child))
      return {{{display->mStr.Get()}, display->mStr.Get()}};
    return {};
  }

  // The hover help where the pointer rests on the control, at the first of a few spots of it that
  // neither another control nor one of the panel's glyphs covers; none when the pointer reaches it
  // nowhere. Where the panel's glyphs cover every spot, the glyph is what the user meets there: covered.
  struct Hovered
  {
    bool covered = true;
    std::optional<std::string> help;
  };
  Hovered HelpWhereHovered(IControl& control, plugkit::gfx::test::InputDriver& input, const std::vector<IRECT>& glyphs)
  {
    // The middle of what the control draws its widget in first (a dial keeps clear of the glyphs), then
    // spots across its rectangle.
    std::vector<std::pair<float, float>> spots;
    if (const auto* vector = dynamic_cast<const IVectorBase*>(&control); vector && !vector->GetWidgetBounds().Empty())
      spots.emplace_back(vector->GetWidgetBounds().MW(), vector->GetWidgetBounds().MH());
    const IRECT r = control.GetRECT();
    for (const float fy : {0.5f, 0.25f, 0.75f})
      for (const float fx : {0.5f, 0.25f, 0.75f, 0.1f, 0.9f})
        spots.emplace_back(r.L + fx * r.W(), r.T + fy * r.H());
    Hovered hovered;
    for (const auto& [x, y] : spots)
    {
      const float px = x, py = y;
      if (std::any_of(glyphs.begin(), glyphs.end(), [&](const IRECT& glyph) { return glyph.Contains(px, py); }))
        continue;
      hovered.covered = false;
      input.Hover(x, y);
      if (G().GetMouseOver() == &control)
        hovered.help = vemlor::ui::hoverHelpFor(control, helpTexts).text;
      input.Leave();
      if (hovered.help)
        return hovered;
    }
    return hovered;
  }

  // The controls of a cutoff block that leave out what they show, and whose hover help, where the
  // pointer rests on them, does not give it: a parameter's value drawn nowhere in full or as a reading
  // of it, the controller's number, the depth's rows, or a label, which the control it names tells.
  std::vector<std::string> UntoldChildren(IContainerBase& block, const std::vector<OffscreenGfx::DrawnText>& texts,
                                          plugkit::gfx::test::InputDriver& input, const std::vector<IRECT>& glyphs)
  {
    std::vector<std::string> untold;
    const auto drawn = [&](const IControl& child, const std::function<bool(const std::string&)>& reads) {
      const IRECT area = child.GetRECT().GetPadded(0.5f);
      return std::any_of(texts.begin(), texts.end(),
                         [&](const OffscreenGfx::DrawnText& t) { return area.Contains(t.box) && reads(t.text); });
    };
    const auto tell = [&](IControl& child, const std::string& what, const std::string& phrase) {
      const Hovered hovered = HelpWhereHovered(child, input, glyphs);
      const std::optional<std::string>& help = hovered.help;
      if (hovered.covered)
        return;
      if (!help)
        untold.push_back(what + ": \"" + phrase + "\" left out, and the pointer reaches no spot of it");
      else if (std::search(help->begin(), help->end(), phrase.begin(), phrase.end(), [](char a, char b) {
                 return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               }) == help->end())
        untold.push_back(what + ": \"" + phrase + "\" left out, and not in its hover help \"" + *help + "\"");
    };
    for (int i = 0; i < block.NChildren(); ++i)
    {
      IControl* child = block.GetChild(i);
      if (!child)
        continue;
      const std::string what = "child " + std::to_string(i) + " of the block";
      if (const auto* label = dynamic_cast<const ITextControl*>(child))
      {
        const std::string text = label->GetStr();
        if (!text.empty() && i + 1 < block.NChildren() &&
            !drawn(*child, [&](const std::string& t) { return t == text; }))
          tell(*block.GetChild(i + 1), what + " (a label, told by the control it names)", text);
        continue;
      }
      const std::vector<Told> told = TextsOf(*child);
      for (const Told& t : told)
      {
        const bool whole = std::all_of(t.pieces.begin(), t.pieces.end(), [&](const std::string& piece) {
          return drawn(*child, [&](const std::string& text) { return text == piece; });
        });
        if (!whole)
          tell(*child, what, t.phrase);
      }
      if (!told.empty() || child->GetParamIdx() < 0 || !dynamic_cast<IVectorBase*>(child))
        continue;
      const plugkit::IParam& param = *plug->GetParam(child->GetParamIdx());
      const std::string display = DisplayOf(param);
      const std::vector<Written> written = writtenIn(display, param.Value());
      const bool shown = drawn(*child, [&](const std::string& text) {
        const std::vector<Shown> numbers = numbersIn(text);
        return text.find(display) != std::string::npos ||
               (!numbers.empty() &&
                std::all_of(numbers.begin(), numbers.end(), [&](const Shown& n) { return readsAs(n, written); }));
      });
      if (!shown)
        tell(*child, "\"" + std::string(param.GetName()) + "\" in the block", ": " + display);
    }
    return untold;
  }

  // Sets the parameter as the host would and lets the editor show it.
  void SetValue(int p, double normalized)
  {
    plug->GetParam(p)->SetNormalized(normalized);
    plug->OnParamChange(p, plugkit::EParamSource::kHost, -1);
    plug->SendParameterValueFromDelegate(p, plug->GetParam(p)->GetNormalized(), true);
  }

  // Every picker control in a column of the tested width, in the middle and last column, in normal and
  // edit mode. What a column narrower than the others leaves out in normal mode is checked against what
  // the full middle column shows, so that column is drawn first for reference; its own checks are the
  // full width's test.
  void CheckEveryPickerControl(const ColumnWidth& testedWidth);

  vemlor::ui::HelpTexts helpTexts;
};

void UserTabTexts::CheckEveryPickerControl(const ColumnWidth& testedWidth)
{
  const float scale = GetParam();
  int cases = 0;
  int failedCases = 0;
  std::map<std::string, std::vector<std::string>> failedByControl;
  // Whether the value and the caption are drawn in a full column in normal mode, by id and value.
  std::map<std::string, Shows> shownInFull;
  // Controller numbers and depths the blocks showed: the map reached them.
  int mappedShown = 0;
  for (const bool editing : {false, true})
  {
    UserTabPanel& panel = BuildUserTab(editing);
    // Controllers on two of the three cutoffs, so that their blocks show a controller's number, one of
    // them held absolute ("#120 abs"), and a modulation depth.
    plug->ccMediator().mapper().addMapping(120, zarvo::par_main_cutoff_hz);
    plug->ccModSettings().setHeld(zarvo::par_main_cutoff_hz, true);
    plug->ccMediator().mapper().addMapping(21, zarvo::par_preFlt_A_hz);
    plug->ccModSettings().setMode(zarvo::par_preFlt_A_hz, 1);
    plug->ccModSettings().setCCModDepth(zarvo::par_preFlt_A_hz, -0.3);
    ClockedOffscreenGfx& g = G();
    g.EnableMouseOver(true);
    plugkit::gfx::test::InputDriver input(g);
    const std::vector<int> ids = PickerIds();
    ASSERT_GE(ids.size(), 31u);
    for (const auto& [position, tested] : {std::pair{"middle", kColumns / 2}, std::pair{"last", kColumns - 1}})
    {
      std::vector<const ColumnWidth*> widths;
      if (!editing && tested == kColumns / 2 && testedWidth.widthMod != 0)
        widths.push_back(&kWidths[0]);
      widths.push_back(&testedWidth);
      for (const ColumnWidth* drawn : widths)
      {
        const ColumnWidth& width = *drawn;
        const bool reference = drawn != &testedWidth;
        // Tiles of the tested column and a little beside it, as tall as the editor.
        const float tileWidth = TestedColumnWidth(width.widthMod, editing) + 8.f;
        // Rows of at most 1560 pixels, which an image viewer shows unscaled.
        const int tileW = static_cast<int>(std::ceil(tileWidth * scale));
        ContactSheet sheet(tileW, static_cast<int>(std::ceil(200.f * scale)), 1560 / (tileW + 2));
        for (const int id : ids)
        {
          const zarvo::ui::ControlDesc* desc = zarvo::ui::findControl(pass->registry, id);
          ASSERT_NE(desc, nullptr);
          const std::string what = std::to_string(id) + " \"" + desc->label + "\" in the " + position + " column, " +
                                   width.name + " width, " + (editing ? "edit" : "normal") + " mode";
          SCOPED_TRACE(what);
          std::vector<Slot> slots(kColumns, Slot{-1});
          slots[tested] = columnOf(id, desc->size, width.widthMod);
          zarvo::ui::UserTabPanelTestProbe(panel).slots = slots;
          panel.rebuild();
          // The editor's idle tick gives new controls the controller map's state.
          if (!editing)
            plug->OnIdle();
          const IRECT column = panel.columnRects()[tested];
          const std::vector<zarvo::ui::UserTabGeometry::Cell> cells =
            zarvo::ui::UserTabGeometry::cells(slots[tested], column, [&](int entry) -> std::optional<float> {
              if (entry >= 0)
                return desc->size;
              return UserTabPanel::kSpacerDefs[static_cast<size_t>(-entry - 1)].fraction;
            });
          ASSERT_FALSE(cells.empty());
          const IRECT cell = cells.front().rect;
          IControl* control = ControlIn(panel, cell);
          ASSERT_NE(control, nullptr);

          // The panel's glyphs over the cell: the edit pencil, the remove box and, hovered, the move glyph.
          std::vector<IRECT> boxes;
          panel.ForAllChildrenFunc([&](int, IControl* c) {
            const std::string tip = c->GetTooltip();
            if (tip == "edit user layout" || tip == "exit edit mode")
              boxes.push_back(c->GetRECT());
            if (auto* overlay = dynamic_cast<UserTabPanel::CellOverlay*>(c); overlay && overlay->GetRECT() == cell)
              boxes.push_back(overlay->removeBox());
          });
          if (editing)
            input.Hover(cell.MW(), cell.MH());

          // Every value drawn first: a text drawn the same at every value is a caption or a name.
          const int p = control->GetParamIdx();
          const std::vector<double> values = ValuesFor(*control);
          std::vector<Frame> frames;
          for (size_t v = 0; v < values.size(); ++v)
          {
            cases += reference ? 0 : 1;
            if (p >= 0)
              SetValue(p, values[v]);
            g.noteTexts = true;
            g.drawnTexts.clear();
            g.SetAllControlsDirty();
            g.Frame();
            if (v == values.size() / 2 && !reference)
              sheet.Add(gl, static_cast<int>((column.L - 4.f) * scale), 0);
            Frame frame;
            frame.glyphs = boxes;
            for (const OffscreenGfx::DrawnText& text : g.drawnTexts)
            {
              if (isIcon(text.text))
              {
                if (overlaps(text.box, cell))
                  frame.glyphs.push_back(text.box);
                continue;
              }
              if (text.text.empty() || !overlaps(text.given.Union(text.box), column) || text.given.T >= column.B ||
                  (editing && text.text.find("shift") != std::string::npos))
                continue;
              frame.texts.push_back(text);
            }
            if (p >= 0)
            {
              const plugkit::IParam& param = *plug->GetParam(p);
              frame.display = DisplayOf(param);
              frame.value = param.Value();
              frame.written = writtenIn(frame.display, param.Value());
              // The control's own text may give the value with fewer decimals than the parameter's.
              for (const Written& w : writtenIn(OwnText(*control), param.Value()))
                frame.written.push_back(w);
            }
            if (!editing)
            {
              frame.help = vemlor::ui::hoverHelpFor(*control, helpTexts).text;
              if (auto* block = dynamic_cast<IContainerBase*>(control))
              {
                frame.childrenUntold = UntoldChildren(*block, frame.texts, input, boxes);
                block->ForAllChildrenFunc([&](int, IControl* child) {
                  const auto* display = dynamic_cast<const zarvo::midi_cc::CCDisplayControl*>(child);
                  const auto* readout = dynamic_cast<const zarvo::ui::FreqModDepthReadout*>(child);
                  mappedShown += (display && display->mStr.Get()[0] == '#') || (readout && readout->valid());
                });
              }
            }
            frames.push_back(std::move(frame));
          }
          if (editing)
            input.Leave();

          std::map<std::string, size_t> seen;
          for (const Frame& frame : frames)
          {
            std::set<std::string> once;
            for (const OffscreenGfx::DrawnText& text : frame.texts)
              if (once.insert(text.text).second)
                ++seen[text.text];
          }
          const auto fixed = [&](const std::string& text) { return frames.size() > 1 && seen[text] == frames.size(); };

          std::string caption;
          if (const auto* vector = dynamic_cast<const IVectorBase*>(control))
            caption = vector->GetLabelStr();
          std::vector<std::string> problems;
          for (size_t v = 0; v < frames.size(); ++v)
          {
            const Frame& frame = frames[v];
            const std::string at = p >= 0 ? " at \"" + frame.display + "\"" : std::string();
            Shows shows;
            for (const OffscreenGfx::DrawnText& text : frame.texts)
            {
              const std::string quoted = "\"" + text.text + "\"";
              if (!cell.GetPadded(0.5f).Contains(text.box))
                problems.push_back(quoted + " cut: " + where(text.box) + " outside the cell " + where(cell) + at);
              if (text.size < zarvo::ui::kMinLegibleTextSize - 0.01f)
                problems.push_back(quoted + " at " + std::to_string(text.size) + " px" + at);
              for (const IRECT& glyph : frame.glyphs)
              {
                if (overlaps(text.box, glyph))
                {
                  problems.push_back(quoted + " under a glyph at " + where(glyph) + at);
                  break;
                }
              }
              shows.caption = shows.caption || (!caption.empty() && text.text.find(caption) != std::string::npos);
              // An option of a grid is drawn at every value; the current one must still be readable.
              shows.display = shows.display || (p >= 0 && text.text == frame.display);
              if (p < 0 || fixed(text.text))
                continue;
              const std::vector<Shown> numbers = numbersIn(text.text);
              for (const Shown& n : numbers)
              {
                if (!readsAs(n, frame.written))
                  problems.push_back(quoted + " reads " + n.text + at);
                shows.numbers.push_back(n.text);
              }
              shows.display = shows.display || text.text.find(frame.display) != std::string::npos;
              if (!numbers.empty() || text.text.find(frame.display) != std::string::npos)
              {
                shows.valueStyle = text.style;
                shows.valueTop = text.box.T - cell.T;
                shows.valueBottom = text.box.B - cell.T;
              }
            }
            for (const std::string& untold : frame.childrenUntold)
              problems.push_back(untold);
            const std::string key = std::to_string(id) + "/" + std::to_string(v);
            if (!editing && width.widthMod == 0 && tested == kColumns / 2)
            {
              shownInFull[key] = shows;
              continue;
            }
            if (editing)
              continue;
            // What the control shows in a full column and leaves out here, its hover help tells.
            const Shows& full = shownInFull[key];
            const auto inHelp = [&](const std::string& text) { return frame.help.find(text) != std::string::npos; };
            if (full.value() && !shows.value() && !inHelp(frame.display) &&
                !(!full.numbers.empty() && std::all_of(full.numbers.begin(), full.numbers.end(), inHelp)))
              problems.push_back("the value" + at + " left out, and not in the hover help \"" + frame.help + "\"");
            // A number whose shortest reading fits the cell at a legible size is shown: where the full
            // column shows the value, or in the value row a named-position knob has once its names are
            // left out (measured as the knob measures its row).
            const auto* knob = dynamic_cast<const zarvo::ui::WrapKnobControl*>(control);
            const bool valueRow = knob && !knob->namesShown() && knob->fit().valueSize > 0.f;
            if ((full.value() || valueRow) && !shows.value() && p >= 0)
            {
              const std::string shortest = shortestReading(frame.display, frame.value);
              bool fits = false;
              if (shortest.empty())
                fits = false;
              else if (valueRow)
                fits = zarvo::ui::nameTextWidth(shortest, zarvo::ui::kMinLegibleTextSize) <= knob->fit().valueRow.W();
              else
              {
                IText style = full.valueStyle;
                style.mSize = zarvo::ui::kMinLegibleTextSize;
                IRECT box;
                const float room = WidestFree(cell, cell.T + full.valueTop, cell.T + full.valueBottom, frame.glyphs);
                fits = g.MeasureText(style, shortest.c_str(), box) + 2.f <= room;
              }
              if (fits)
                problems.push_back("the value" + at + " left out although \"" + shortest + "\" fits");
            }
            if (full.caption && !shows.caption && !inHelp(caption))
              problems.push_back("\"" + caption + "\" left out, and not in the hover help \"" + frame.help + "\"" + at);
          }
          if (!problems.empty() && !reference)
          {
            ++failedCases;
            failedByControl[desc->label].push_back(std::string(position) + " " + width.name +
                                                   (editing ? " edit" : " normal"));
            std::string all;
            for (size_t i = 0; i < problems.size() && i < 6; ++i)
              all += "\n  " + problems[i];
            if (problems.size() > 6)
              all += "\n  and " + std::to_string(problems.size() - 6) + " more";
            ADD_FAILURE() << what << ":" << all;
          }
        }
        if (!reference)
          sheet.WritePNG(std::string("user_tab_texts_") + position + "_" + width.name + (editing ? "_edit" : "") +
                         "_x" + std::to_string(static_cast<int>(scale)));
      }
    }
    plug->CloseWindow();
  }
  std::string summary;
  for (const auto& [label, where] : failedByControl)
  {
    summary += "\n  " + label + ":";
    for (const std::string& w : where)
      summary += " " + w + ",";
  }
  EXPECT_GT(mappedShown, 0);
  EXPECT_EQ(failedCases, 0) << failedCases << " of the controls' cases fail, in " << cases << " drawings:" << summary;
}

// One test for each width, so that they run side by side.
TEST_P(UserTabTexts, EveryPickerControlInAFullColumnOfANineColumnTab) { CheckEveryPickerControl(kWidths[0]); }

TEST_P(UserTabTexts, EveryPickerControlInAQuarterColumnOfANineColumnTab) { CheckEveryPickerControl(kWidths[1]); }

TEST_P(UserTabTexts, EveryPickerControlInAnEighthColumnOfANineColumnTab) { CheckEveryPickerControl(kWidths[2]); }

INSTANTIATE_TEST_SUITE_P(Scales, UserTabTexts, ::testing::Values(1.f, 2.f),
                         [](const auto& info) { return "x" + std::to_string(static_cast<int>(info.param)); });

} // namespace
