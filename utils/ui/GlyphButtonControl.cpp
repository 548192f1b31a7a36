/*
 * Runs a push button through its press, release and lost-press events, and calls its action only
 * when a press is released inside an enabled button. Draw first polls the enabled query on a
 * countdown. It then paints in layers: the optional plate, the background, a press or hover fill,
 * the frame, and last the glyph label, which can be shrunk to fit. textColor feeds both the plate
 * and the label, so the plate's contrast follows the hover and disabled states. IsDirty keeps the
 * control redrawing while a query is set, and those redraws drive the polling.
 */
#include "utils/ui/GlyphButtonControl.h"

#include <utility>

#include "IGfx/IGfx.h"
#include "utils/ui/GlyphPlate.h"

namespace zarvo::ui {

using plugkit::gfx::EVColor;
using plugkit::gfx::IColor;
using plugkit::gfx::IControl;
using plugkit::gfx::IMouseMod;
using plugkit::gfx::IText;

namespace {

// The countdown starts at 0, so the first draw polls (0 <= 1) and resets it to 20. The next draws
// bring it down to 1, so the query runs once in every 20 draws.
constexpr int32_t kDrawsPerPoll = 20;
// Text alpha of a disabled button: about a third of full.
constexpr int kDisabledTextAlpha = 89;

} // namespace

GlyphButtonControl::GlyphButtonControl(const plugkit::gfx::IRECT& bounds, GlyphLabel label_,
                                       std::function<void(IControl*)> action_, const plugkit::gfx::IVStyle& style)
  : IControl(bounds, -1)
  , IVectorBase(style, false, false)
  , label(std::move(label_))
  , action(std::move(action_))
{
  AttachIControl(this, "");
  // A quick second click is a click of its own: a toggle that took it for a double click would lose it.
  SetDblAsSingleClick(true);
}

GlyphButtonControl::~GlyphButtonControl() = default;

void GlyphButtonControl::OnMouseDown(float, float, const IMouseMod&)
{
  // A press on a disabled button is ignored, so it is never drawn pressed.
  if (!enabled)
    return;
  pressed = true;
  SetDirty(false);
}

void GlyphButtonControl::OnMouseUp(float x, float y, const IMouseMod&)
{
  // Cleared before the action runs, and whether or not the button is enabled, so it never stays
  // drawn pressed; a release outside the rectangle cancels the click.
  pressed = false;
  SetDirty(false);
  if (enabled && action && mRECT.Contains(x, y))
    action(this);
}

void GlyphButtonControl::OnPressLost()
{
  IControl::OnPressLost();
  // Redraws only if the button really was pressed.
  if (std::exchange(pressed, false))
    SetDirty(false);
}

void GlyphButtonControl::Draw(plugkit::gfx::IGfx& g)
{
  if (enabledQuery)
  {
    if (enabledPollCountdown-- <= 1)
    {
      enabledPollCountdown = kDrawsPerPoll;
      enabled = enabledQuery();
    }
  }

  // Under the hover and press fills, so that they still show.
  if (plated)
    drawGlyphPlate(g, mRECT, textColor(), &mBlend);
  // Background and frame with zero alpha are skipped rather than drawn.
  const IColor& bg = GetColor(EVColor::BG);
  if (bg.A > 0)
    g.FillRect(bg, mRECT, &mBlend);
  // A disabled button shows neither a press fill nor a hover fill.
  if (enabled)
  {
    if (pressed)
      g.FillRect(GetColor(EVColor::PR), mRECT, &mBlend);
    else if (GetMouseIsOver())
      g.FillRect(GetColor(EVColor::HL), mRECT, &mBlend);
  }
  const IColor& frame = GetColor(EVColor::FR);
  if (frame.A > 0)
    g.DrawRect(frame, mRECT, &mBlend, 1.f);

  // A copy, so fitting shrinks this text and leaves the style's size as it is.
  IText text = mStyle.valueText;
  text.mFGColor = textColor();
  if (fitLabel)
    text = glyphLabelFitted(g, label, mRECT, text, spacing);
  drawGlyphLabel(g, label, mRECT, text, &mBlend, spacing);
}

IColor GlyphButtonControl::textColor() const
{
  IColor color = mStyle.valueText.mFGColor;
  // The hover colour applies only while the button is enabled; a disabled button keeps the styled
  // colour with only its alpha replaced.
  if (GetMouseIsOver() && useHoverTextColor && enabled)
    color = hoverTextColor;
  else if (!enabled)
    color.A = kDisabledTextAlpha;
  return color;
}

bool GlyphButtonControl::IsDirty() { return enabledQuery ? true : IControl::IsDirty(); }

} // namespace zarvo::ui
