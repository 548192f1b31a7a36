/*
 * Draws a slider bar: the track, then a fill between fillOrigin and the clamped value, with any
 * gap rectangle left unfilled, then optional text.
 */
#include "utils/ui/SliderWidget.h"

#include <algorithm>

#include "IGfx/IGfx.h"

namespace zarvo::ui {

using namespace plugkit::gfx;
using plugkit::IParam;

void SliderWidget::draw(IGfx& g, const IRECT& r, float value, const std::string& str, const IBlend* blend,
                        const IRECT* gap) const
{
  g.FillRect(trackColor, r, blend);
  const float v = std::clamp(value, 0.f, 1.f);
  // With fillOrigin 0.5 and value 0.2, lo is 0.2 and hi 0.5, so the fill runs from a fifth of the
  // track to its middle.
  const float lo = std::min(v, fillOrigin);
  const float hi = std::max(v, fillOrigin);
  if (hi > lo)
  {
    const bool horizontal = direction == EDirection::Horizontal;
    // A vertical fill measures up from r.B, so hi gives the top edge.
    const IRECT fill = horizontal ? IRECT(r.L + lo * r.W(), r.T, r.L + hi * r.W(), r.B)
                                  : IRECT(r.L, r.B - hi * r.H(), r.R, r.B - lo * r.H());
    // When the gap crosses the fill, a horizontal bar keeps only the strips above and below the
    // gap, and a vertical bar keeps only those left and right of it.
    if (!gap || !fill.Intersects(*gap))
      g.FillRect(fillColor, fill, blend);
    else if (horizontal)
    {
      // What lies above and below the gap.
      if (gap->T > fill.T)
        g.FillRect(fillColor, IRECT(fill.L, fill.T, fill.R, gap->T), blend);
      if (gap->B < fill.B)
        g.FillRect(fillColor, IRECT(fill.L, gap->B, fill.R, fill.B), blend);
    }
    else
    {
      if (gap->L > fill.L)
        g.FillRect(fillColor, IRECT(fill.L, fill.T, gap->L, fill.B), blend);
      if (gap->R < fill.R)
        g.FillRect(fillColor, IRECT(gap->R, fill.T, fill.R, fill.B), blend);
    }
  }
  // The text comes last so it sits over the fill.
  if (!str.empty())
    g.DrawText(text, str.c_str(), r, blend);
}

} // namespace zarvo::ui
