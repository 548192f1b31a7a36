/*
 * Shows one help text in a bubble drawn by the framework's bubble base, wrapping it into lines no
 * wider than min(editor width − 24, 360) px. showTooltip and showPointingAt set the text,
 * direction and arrow, size the bubble through the overridden MeasureText (which runs wrap), move
 * it, expand it for the caller and finally clamp it into the maximum bounds. wrap caches its lines
 * by text, so MeasureText and the later DrawContent for the same string share one wrap.
 * appliedRect remembers the rectangle last pushed to the control, so a repeated clamp to the same
 * place does no work.
 */
#include "product/ui/tooltip_bubble_control.h"

#include <algorithm>
#include <string_view>

#include "IGfx/IGfx.h"
#include "IPlugin/IPluginThreadRole.h"

namespace vemlor::ui {

using plugkit::gfx::EAlign;
using plugkit::gfx::EDirection;
using plugkit::gfx::EVAlign;
using plugkit::gfx::IControl;
using plugkit::gfx::IRECT;
using plugkit::gfx::IText;

namespace {

// Upper bound of the wrap width, which wrap takes as min(editor width − kEditorMargin,
// kMaxWrapWidth): a 300 px editor wraps at 276 px, a 1000 px one at 360 px.
constexpr float kMaxWrapWidth = 360.f;
// Room kept free beside the wrapped text in a narrow editor.
constexpr float kEditorMargin = 24.f;
// Keeps the bubble from ending in the last pixels before the right edge.
constexpr float kRightEdgeMargin = 10.f;

// The returned float is used as the text's width; the measured rectangle is discarded.
float measure(plugkit::gfx::IGfx& g, const IText& style, const std::string& s)
{
  IRECT r;
  return g.MeasureText(style, s.c_str(), r);
}

} // namespace

TooltipBubbleControl::TooltipBubbleControl(const IText& text, const plugkit::gfx::IColor& fill,
                                           const plugkit::gfx::IColor& frame, float roundness)
  : IBubbleControl(text, fill, frame, roundness)
{
  mHorizontalPadding = 0.f;
  mDirection = EDirection::Horizontal;
}

TooltipBubbleControl::~TooltipBubbleControl() = default;

IRECT TooltipBubbleControl::place(const IRECT& anchor, EArrowDir& arrow)
{
  IRECT content;
  MeasureText(mStr.Get(), content);
  // The drop shadow's margin is added on both sides, so the rectangle includes the shadow.
  const float w = content.W() + 2.f * mDropShadowSize;
  const float h = content.H() + 2.f * mDropShadowSize;
  const float cy = (anchor.T + anchor.B) / 2.f;
  // Flips to the anchor's left once the bubble would reach into the last 10 px: anchor.R 880, w 80
  // and a right bound of 900 give 960 > 890, so the bubble spans 800..880 with its arrow east.
  // Vertically it is always centred on the anchor.
  if (anchor.R + w > mMaxBounds.R - kRightEdgeMargin)
  {
    arrow = kEast;
    return IRECT(anchor.L - w, cy - h / 2.f, anchor.L, cy + h / 2.f);
  }
  arrow = kWest;
  return IRECT(anchor.R, cy - h / 2.f, anchor.R + w, cy + h / 2.f);
}

IRECT TooltipBubbleControl::clamped(const IRECT& r) const
{
  // Moves left only when r pokes past the right bound; if that pushes the left edge past the left
  // bound, it is aligned to the left bound instead, so the left edge wins. r 850..950 in 0..900
  // shifts by −50 to 800..900. Vertically the top wins the same way.
  float dx = std::min(0.f, mMaxBounds.R - r.R);
  if (r.L + dx < mMaxBounds.L)
    dx = mMaxBounds.L - r.L;
  float dy = std::min(0.f, mMaxBounds.B - r.B);
  if (r.T + dy < mMaxBounds.T)
    dy = mMaxBounds.T - r.T;
  return r.GetTranslated(dx, dy);
}

void TooltipBubbleControl::showTooltip(IControl* caller, const IRECT& anchor, const char* text)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  helpWanted = true;
  mDirection = EDirection::Horizontal;
  const std::string_view newText = text ? text : "";
  // Compared before mStr is overwritten; a null text counts as empty.
  const bool textChanged = newText != mStr.Get();
  mStr.Set(text ? text : "");
  // A zero width marks the maximum bounds as unset; they then default to the whole editor once
  // graphics exist.
  if (mMaxBounds.W() == 0.f && mGraphics)
    mMaxBounds = IRECT(0.f, 0.f, static_cast<float>(mGraphics->Width()), static_cast<float>(mGraphics->Height()));

  EArrowDir arrow = kWest;
  const IRECT bubble = place(anchor, arrow);
  mArrowDir = arrow;
  mArrowAt = -1.f;
  // A bubble that would land where it already is changes nothing, so a resting pointer redraws nothing.
  if (mMaxBounds.W() <= 0.f || clamped(bubble) != mBubbleBounds)
    MoveBubble(bubble);
  else if (textChanged)
    SetDirty(false);
  Expand(caller);
  // mBubbleBounds ends up clamped here, which is why the comparison above clamps the new rectangle
  // before comparing.
  clampIntoBounds();
}

void TooltipBubbleControl::showPointingAt(IControl* caller, const IRECT& anchor, const IRECT& room, const char* text)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  helpWanted = true;
  mDirection = EDirection::Vertical;
  mStr.Set(text ? text : "");
  if (mMaxBounds.W() == 0.f && mGraphics)
    mMaxBounds = IRECT(0.f, 0.f, static_cast<float>(mGraphics->Width()), static_cast<float>(mGraphics->Height()));
  IRECT content;
  MeasureText(mStr.Get(), content);
  const float w = content.W() + 2.f * mDropShadowSize;
  const float h = content.H() + 2.f * mDropShadowSize;
  // Centres the bubble on the anchor's middle, then keeps it within room, room's left edge
  // winning: middle 100, w 80 and room 0..120 give max(0, min(60, 40)) = 40.
  const float left = std::max(room.L, std::min(anchor.MW() - w / 2.f, room.R - w));
  // Below when the bubble fits under the anchor within both room and the editor, or when going
  // above would cross room's top; otherwise above.
  const bool below = anchor.B + h <= std::min(room.B, mMaxBounds.B) || anchor.T - h < room.T;
  mArrowDir = below ? kNorth : kSouth;
  mArrowAt = anchor.MW();
  // The arrow's tip, at the edge of the shadow's margin, touches the anchor.
  const float top = below ? anchor.B : anchor.T - h;
  MoveBubble(IRECT(left, top, left + w, top + h));
  Expand(caller);
  clampIntoBounds();
}

void TooltipBubbleControl::hideTooltip()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  // Value readouts leave helpWanted false and are left to the base's hold-and-fade timing.
  if (!helpWanted)
    return;
  helpWanted = false;
  // A bubble already collapsing or collapsed is left alone, so repeated hides don't restart the
  // fade.
  if (mState == kExpanding || mState == kShown)
  {
    mState = kCollapsing;
    StartAnimation(kFadeMs);
    SetDirty(false);
  }
}

void TooltipBubbleControl::clampIntoBounds()
{
  if (mMaxBounds.W() <= 0.f)
    return;
  mBubbleBounds = clamped(mBubbleBounds);
  // The same rectangle as last applied skips the resize and the full redraw.
  if (mBubbleBounds == appliedRect)
    return;
  appliedRect = mBubbleBounds;
  SetTargetAndDrawRECTs(mBubbleBounds);
  ClearMouseIsOver();
  OnResize();
  // Every control is dirtied so the area the bubble left is redrawn.
  if (mGraphics)
    mGraphics->SetAllControlsDirty();
}

void TooltipBubbleControl::wrap(plugkit::gfx::IGfx& g, const char* text)
{
  const std::string_view str = text ? text : "";
  // The text is the only cache key; an empty lines list forces a wrap even for an equal text.
  if (str == wrappedText && !lines.empty())
    return;
  wrappedText = str;
  lines.clear();

  IRECT ag;
  g.MeasureText(mText, "Ag", ag);
  // 14 px text whose "Ag" measures 16 px high gives lines of 1.2 × 16 = 19.2 px.
  lineHeight = 1.2f * std::max(mText.mSize, ag.H());
  const float wrapWidth = std::min(static_cast<float>(g.Width()) - kEditorMargin, kMaxWrapWidth);

  float widest = 0.f;
  auto finishLine = [&](std::string& line) {
    widest = std::max(widest, measure(g, mText, line));
    lines.push_back(std::move(line));
    line.clear();
  };
  size_t start = 0;
  // start <= size lets a trailing newline yield a final empty paragraph: "a\n" gives lines "a" and
  // "". An empty text skips the loop.
  while (!str.empty() && start <= str.size())
  {
    const size_t end = std::min(str.find('\n', start), str.size());
    const std::string_view paragraph = str.substr(start, end - start);
    start = end + 1;
    if (paragraph.empty())
    {
      lines.emplace_back();
      continue;
    }
    std::string line;
    size_t wordStart = 0;
    while (wordStart <= paragraph.size())
    {
      // Words split on single spaces; two spaces in a row give an empty word, so the extra space
      // stays in the line.
      const size_t wordEnd = std::min(paragraph.find(' ', wordStart), paragraph.size());
      const std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
      wordStart = wordEnd + 1;
      if (line.empty())
      {
        // A word wider than the wrap width gets a line of its own; it is never broken.
        line = word;
        continue;
      }
      // Greedy fill: the word joins the line while the joined text measures within the wrap width;
      // otherwise the line is finished and the word starts the next.
      std::string candidate = line + " " + std::string(word);
      if (measure(g, mText, candidate) <= wrapWidth)
        line = std::move(candidate);
      else
      {
        finishLine(line);
        line = word;
      }
    }
    finishLine(line);
  }
  if (lines.empty())
    lines.emplace_back();
  // Kept between 1 and the wrap width; max(1, wrapWidth) keeps clamp's lower bound under its upper
  // one in an editor narrower than 25 px.
  contentWidth = std::clamp(widest, 1.f, std::max(1.f, wrapWidth));
}

void TooltipBubbleControl::MeasureText(const char* text, IRECT& bounds)
{
  if (!mGraphics)
  {
    bounds = IRECT();
    return;
  }
  wrap(*mGraphics, text);
  // Two lines of 19.2 px and a content width of 100 give 130 x 52.4.
  bounds = IRECT(0.f, 0.f, contentWidth + 2.f * insetX, static_cast<float>(lines.size()) * lineHeight + 2.f * insetY);
}

void TooltipBubbleControl::DrawContent(plugkit::gfx::IGfx& g, const IRECT& body)
{
  wrap(g, mStr.Get());
  if (lines.empty())
    return;
  IText style = mText;
  style.mAlign = EAlign::Near;
  style.mVAlign = EVAlign::Middle;
  const IRECT band(body.L + insetX, body.T + insetY, body.R - insetX, body.B - insetY);
  // The band between the insets is split evenly, one slot per line, in order.
  const float slot = band.H() / static_cast<float>(lines.size());
  for (size_t i = 0; i < lines.size(); ++i)
  {
    // Empty lines draw nothing but keep their slot.
    if (lines[i].empty())
      continue;
    const float top = band.T + slot * static_cast<float>(i);
    g.DrawText(style, lines[i].c_str(), IRECT(band.L, top, band.R, top + slot), &mBlend);
  }
}

} // namespace vemlor::ui
