// The layout's morph page below the band and the preset browser over the whole editor.
#include "product/editor/morph_page.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "IGfx/Controls/IPanelControl.h"
#include "IGfx/IGfx.h"
#include "product/editor/layout.h"
#include "product/params/params.h"
#include "product/ui/theme.h"
#include "utils/morph/morph_pad_control.h"
#include "utils/ui/PresetBrowserControl.h"
#include "utils/ui/PresetStripControl.h"

namespace vemlor::ui {

using namespace plugkit::gfx;

namespace {

using zarvo::morph::MorphController;
using zarvo::morph::MorphPadControl;

// The page exists only in the tall editor.
constexpr float kMinMorphPageHeight = 201.f;
// The pad keeps this margin on the left, right and bottom, but its top sits right on the band's
// edge at 200.
constexpr float kPadInset = 16.f;
// The pad's background and the browser's panel both use this colour.
constexpr IColor kPadBackground(255, 45, 45, 45);

// Non-finite input becomes 0, not a bound: NaN and +infinity both give 0, while 1.3 gives 1 and
// -0.2 gives 0.
float clampUnit(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }

// Starts from the browser's current appearance, so any field not set here keeps its value; the
// header and the items share one centred small light text.
void setBrowserAppearance(zarvo::ui::PresetBrowserControl& browser)
{
  zarvo::ui::PresetBrowserControl::Appearance look = browser.appearance();
  look.panelColor = kPadBackground;
  look.borderColor = colHighlightGray;
  look.headerColor = IColor(255, 58, 58, 58);
  IText text = smallTxtLight;
  text.mAlign = EAlign::Center;
  look.headerText = text;
  look.itemText = text;
  look.hoverColor = colHighlightGray;
  look.currentColor = accentColor;
  look.currentTextColor = COLOR_WHITE;
  look.trackColor = IColor(255, 40, 40, 40);
  look.thumbColor = colHighlightGray;
  look.expandedGlyph = zarvo::ui::GlyphLabel::glyph("\U000F035D", kIconFont);
  look.collapsedGlyph = zarvo::ui::GlyphLabel::glyph("\U000F035F", kIconFont);
  look.currentMarker = zarvo::ui::GlyphLabel::glyph("\U000F09DF", kIconFont);
  look.showNumbers = true;
  look.numberSeparator = " : ";
  browser.setAppearance(look);
}

} // namespace

zarvo::morph::MorphPadControl* openMorphPad(plugkit::gfx::IGfx* g)
{
  // Returns null when g is null, when no control has the tag, or when the tagged control is not a
  // pad.
  return g ? dynamic_cast<zarvo::morph::MorphPadControl*>(g->GetControlWithTag(kTagMorphPad)) : nullptr;
}

void applyPadAppearance(MorphPadControl& pad, float lineBrightness, int isoLevels, float gridStep)
{
  // The grid-step test is false for NaN, as for anything under 0.02, so both become 0.02; a step
  // of 3 becomes 1.
  pad.setFieldAppearance(clampUnit(lineBrightness),
                         std::clamp(isoLevels, 0, zarvo::morph::MorphFieldOverlay::kMaxIsoLevels),
                         gridStep >= 0.02f ? std::min(gridStep, 1.f) : 0.02f);
}

void attachMorphPage(LayoutPass& pass)
{
  EditorModel& model = pass.model;
  MorphController& morph = model.morphController();
  const bool morphActive = morph.morphOn();
  // What the editor was last built for, whether or not the page is built now.
  model.editorUI().layoutMorphActive = morphActive;
  // The page needs morph on and a height over the 200-pixel band, so the 200-high editor builds
  // none.
  if (!morphActive || pass.H < kMinMorphPageHeight)
    return;

  IGfx& g = pass.g;
  // A translucent panel covers everything below the band, in the MORPH group with the pad.
  g.AttachControl(new IPanelControl(IRECT(0.f, kBandHeight, pass.W, pass.H), COLOR_TRANSLUCENT), -1, kGroupMorph);

  IVStyle style = pass.styles.style1;
  style.colorSpec.SetColor(EVColor::BG, kPadBackground);
  // With W 940 and the inset, the pad spans x 16..924 and y 200..H-16.
  auto* pad = new MorphPadControl(IRECT(kPadInset, kBandHeight, pass.W - kPadInset, pass.H - kPadInset),
                                  {zarvo::par_morph_x, zarvo::par_morph_y}, morph.engine(), style);
  pad->keepOverlayOn(morph.overlayShelf());
  // This must run before the two callbacks below are added, because wireMorphPad installs a whole
  // new callback set and would drop anything added earlier.
  wireMorphPad(model, *pad);

  const zarvo::morph::MorphZarvoAdapter::Appearance& a = morph.appearance();
  // The controller's stored appearance and spread pass through the same clamps as any stored
  // setting.
  applyPadAppearance(*pad, a.lineBrightness, a.isoLevels, a.gridStep);
  pad->setSpreadValue(clampUnit(morph.dragEndValue()));
  pad->SetClean();

  EditorModel* p = &model;
  // Reads back the set wireMorphPad installed and adds to it, so a drag end or an appearance edit
  // on the pad reaches the controller and flags the model.
  MorphPadControl::Callbacks callbacks = pad->callbacks();
  callbacks.onDragEndValue = [&morph](float value) { morph.setDragEndValue(value); };
  callbacks.onAppearanceChanged = [p, &morph](float lineBrightness, int isoLevels, float gridStep) {
    morph.setAppearance({lineBrightness, isoLevels, gridStep});
    p->morphFieldPrefsChanged = true;
  };
  pad->setCallbacks(std::move(callbacks));
  // In the other direction, when the controller's appearance changes, the model applies it.
  morph.setAppearanceChanged([p](float lineBrightness, int32_t isoLevels, float gridStep) {
    p->applyMorphAppearance(lineBrightness, isoLevels, gridStep);
  });

  // The pad is attached last, under the tag openMorphPad looks up.
  g.AttachControl(pad, kTagMorphPad, kGroupMorph);
}

void attachPresetBrowser(LayoutPass& pass)
{
  zarvo::ui::PresetLibrary* library = pass.model.presetLibrary();
  // Without a preset library, no browser is built.
  if (!library)
    return;
  auto* browser = new zarvo::ui::PresetBrowserControl(*library, pass.styles.style1);
  setBrowserAppearance(*browser);
  // connectStrip takes the name zone as the initial anchor and again at every opening: the strip
  // may have been expanded since the editor was built.
  if (auto* strip = dynamic_cast<zarvo::ui::PresetStripControl*>(pass.g.GetControlWithTag(kTagPresetStrip)))
    browser->connectStrip(*strip);
  // The strip is found only because attachPresetRow ran earlier in the pass; without a strip, the
  // browser is attached unconnected. Either way it starts hidden.
  pass.g.AttachControl(browser, kTagPresetBrowser, "");
  browser->Hide(true);
}

} // namespace vemlor::ui
