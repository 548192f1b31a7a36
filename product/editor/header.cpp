// The header column: logo, tab switch, MORPH toggle, oversampling, randomize and mutate.
#include "product/editor/layout.h"

#include <algorithm>

#include "IGfx/Controls/ISVGControl.h"
#include "IGfx/Controls/IVButtonControl.h"
#include "IGfx/Controls/IVSwitchControl.h"
#include "IGfx/Controls/IVToggleControl.h"
#include "IGfx/IGfx.h"
#include "product/params/params.h"
#include "product/ui/learnable.h"
#include "product/ui/theme.h"
#include "product/ui/tooltip_tab_switch_control.h"

namespace vemlor::ui {

using namespace plugkit::gfx;

namespace {

// The logo spans x 0..54 while the content edge moves only 47; with content starting at x 30, the
// tab column begins at 77.
constexpr float kLogoWidth = 54.f;
// How far the logo pushes the content area's left edge.
constexpr float kLogoAdvance = 47.f;
// Shared with layout.h, where the column is placed at the preset strip's left edge.
constexpr float kColumnWidth = kTabColumnWidth;
// Three tab rows make the switch 54 tall, so the MORPH row below it spans 54..72 under the content
// top.
constexpr float kColumnRowHeight = 18.f;
// Randomize sits at the row's left end and mutate at its right end, each this wide.
constexpr float kRandMutWidth = 30.f;
// The header column's width plus the gap to the tabs' content.
constexpr float kColumnAdvance = 75.f;

constexpr const char* kRandomizeGlyph = "\U000F01CE";
constexpr const char* kMutateGlyph = "\U000F0684";

// The tab names are the switch's values, not its label, so the label is hidden and the values are
// right-aligned and vertically centred.
IVStyle tabStyle(IVStyle style)
{
  style.showLabel = false;
  style.labelText.mAlign = EAlign::Far;
  style.valueText.mAlign = EAlign::Far;
  style.valueText.mVAlign = EVAlign::Middle;
  return style;
}

// The glyph is the button's label, so the label is shown and drawn in the light icon text.
IVStyle glyphButtonStyle(IVStyle style)
{
  style.showLabel = true;
  style.labelText = smallIconsLight;
  return style;
}

void attachLogo(LayoutPass& pass)
{
  const ISVG logo = pass.g.LoadSVG("vemlor.svg", "px", 72.f);
  if (logo.IsValid())
  {
    auto* control = new ISVGControl(IRECT(0.f, 0.f, kLogoWidth, pass.band.B), logo);
    control->SetTooltip("Vemlor: say \"VEM-lor\", as in \"gem\" and \"lore\"");
    pass.g.AttachControl(control);
  }
  // The content edge advances whether or not the SVG loaded, so a missing logo leaves the rest of
  // the header where it would be.
  pass.content.L += kLogoAdvance;
}

void attachTabs(LayoutPass& pass)
{
  const std::vector<const char*> labels = {"ALL ", "FREQS ", "USER "};
  const float x = pass.content.L;
  const float t = pass.content.T;
  const IRECT r(x, t, x + kColumnWidth, t + kColumnRowHeight * static_cast<float>(labels.size()));
  EditorModel& model = pass.model;
  auto* tabs = new TooltipTabSwitchControl(
    r,
    [&model](IControl* c) {
      auto* sw = static_cast<TooltipTabSwitchControl*>(c);
      // Turns the 0..1 value back into a tab index over NLabels()-1 steps, rounded. For example,
      // 0.5 gives 0.5*2+0.5 = 1.5, which is tab 1, and a value a hair under 1 still gives tab 2.
      model.switchTab(static_cast<int>(sw->GetValue() * static_cast<double>(sw->NLabels() - 1) + 0.5));
    },
    labels, "", tabStyle(pass.styles.style3), EVShape::Rectangle, EDirection::Vertical);
  tabs->tabTooltips = {"layout with all the controls", "keytrack the filter cutoffs from midi notes",
                       "customizable layout with what you actually use"};
  pass.g.AttachControl(tabs);
  const double last = static_cast<double>(labels.size() - 1);
  // The stored tab is turned into a value the same way: tab 2 gives 2/2 = 1.0. The clamp keeps an
  // out-of-range stored tab inside 0..1.
  tabs->SetValue(std::clamp(static_cast<double>(model.editorUI().currentTab) / last, 0.0, 1.0));
  tabs->SetDirty(false);

  // The MORPH toggle on the row under the tabs.
  const IRECT morph(x, r.B, x + kColumnWidth, r.B + kColumnRowHeight);
  // The toggle is bound to par_morph_active, and its row starts where the tab switch ends.
  pass.g.AttachControl(new IVToggleControl(morph, zarvo::par_morph_active, "", pass.styles.style3, "MORPH", "MORPH"));
}

void attachOversamplingAndRandomizers(LayoutPass& pass)
{
  const float x = pass.content.L;
  // Oversampling takes the column's bottom row, content.B-18 to content.B.
  const IRECT oversampling(x, pass.content.B - kColumnRowHeight, x + kColumnWidth, pass.content.B);
  pass.g.AttachControl(makeLearnable<IVSwitchControl>(pass.model.ccMediator(), oversampling, zarvo::par_oversampling,
                                                      "", pass.styles.style3));

  // Randomize and mutate sit 20 above it, which leaves a 2-pixel gap over the 18-pixel row.
  const IRECT row = oversampling.GetTranslated(0.f, -20.f);
  const IVStyle style = glyphButtonStyle(pass.styles.style3);
  EditorModel& model = pass.model;
  auto* randomize = new IVButtonControl(IRECT(row.L, row.T, row.L + kRandMutWidth, row.B), DefaultClickActionFunc,
                                        kRandomizeGlyph, style, true, true, EVShape::Rectangle);
  // The model acts when the button's click animation ends, not on the press itself.
  randomize->SetAnimationEndActionFunction([&model](IControl*) { model.randomize(); });
  randomize->SetTooltip("randomize all\n\nNB: different patches can have vastly different perceived volume");
  auto* mutate = new IVButtonControl(IRECT(row.R - kRandMutWidth, row.T, row.R, row.B), DefaultClickActionFunc,
                                     kMutateGlyph, style, true, true, EVShape::Rectangle);
  mutate->SetAnimationEndActionFunction([&model](IControl*) { model.mutate(); });
  mutate->SetTooltip("mutate\n\nvaries a few parameters of the current patch;\nrepeated presses explore one baseline");
  // These are tagged and put in RANDMUT, the group applyInitialVisibility hides on the frequencies
  // tab.
  pass.g.AttachControl(randomize, kTagRandomize, kGroupRandMut);
  pass.g.AttachControl(mutate, kTagMutate, kGroupRandMut);
  // Only this step moves past the column, by its 55 pixels plus a 20-pixel gap: 77 becomes 152,
  // the content left edge the tabs use.
  pass.content.L += kColumnAdvance;
}

} // namespace

// Order matters: the logo moves content.L before the tabs and oversampling read it, and the column
// advance comes last so both use one x.
void attachHeader(LayoutPass& pass)
{
  attachLogo(pass);
  attachTabs(pass);
  attachOversamplingAndRandomizers(pass);
}

} // namespace vemlor::ui
