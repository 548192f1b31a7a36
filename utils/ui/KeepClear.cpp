/*
 * Finds room for a control's value display among rectangles it must stay clear of.
 * largestClearRect cuts the area by each keep-out in turn into maximal free rectangles and keeps
 * the largest. discClear tests a disc against rectangles by the distance to each one's nearest
 * point. clearDialSquare uses discClear to try squares of shrinking side at offsets on a
 * half-pixel grid. Overlaps no thicker than kSliver are ignored in all three.
 */
#include "utils/ui/KeepClear.h"

#include <algorithm>
#include <cmath>

namespace zarvo::ui {

using plugkit::gfx::IRECT;

namespace {

// Overlaps thinner than this are rounding, not cover.
constexpr float kSliver = 0.01f;
// How finely a dial is moved and made smaller while looking for a clear place, in pixels.
constexpr float kDialStep = 0.5f;

bool positive(const IRECT& r) { return r.W() > kSliver && r.H() > kSliver; }

} // namespace

bool overlapsArea(const IRECT& a, const IRECT& b)
{
  // Edges that only touch give an overlap of zero, which is not more than kSliver.
  return std::min(a.R, b.R) - std::max(a.L, b.L) > kSliver && std::min(a.B, b.B) - std::max(a.T, b.T) > kSliver;
}

IRECT largestClearRect(const IRECT& area, const std::vector<IRECT>& keepOuts)
{
  // Every maximal free rectangle: each keep-out splits what it covers into the parts beside it.
  std::vector<IRECT> free{area};
  for (const IRECT& k : keepOuts)
  {
    std::vector<IRECT> next;
    for (const IRECT& c : free)
    {
      if (!overlapsArea(c, k))
      {
        next.push_back(c);
        continue;
      }
      // The four parts (left of, right of, above and below the keep-out) may overlap one another;
      // keeping all four is what keeps each part maximal. E.g. a 0..100 square area with a
      // keep-out spanning x 40..60 and the full height leaves 0..40 and 60..100, and drops the
      // empty parts above and below.
      for (const IRECT& part :
           {IRECT(c.L, c.T, k.L, c.B), IRECT(k.R, c.T, c.R, c.B), IRECT(c.L, c.T, c.R, k.T), IRECT(c.L, k.B, c.R, c.B)})
      {
        if (positive(part))
          next.push_back(part);
      }
    }
    free = std::move(next);
  }
  // On equal areas the earlier rectangle is kept.
  IRECT best;
  for (const IRECT& r : free)
  {
    if (r.Area() > best.Area())
      best = r;
  }
  return best;
}

bool discClear(float cx, float cy, float r, const std::vector<IRECT>& keepOuts)
{
  return std::none_of(keepOuts.begin(), keepOuts.end(), [&](const IRECT& k) {
    // dx and dy measure from the centre to the nearest point of k, and are zero inside it; a
    // distance exactly equal to r still counts as clear.
    const float dx = std::max({k.L - cx, 0.f, cx - k.R});
    const float dy = std::max({k.T - cy, 0.f, cy - k.B});
    // A keep-out thinner than kSliver never blocks.
    return k.W() > kSliver && k.H() > kSliver && dx * dx + dy * dy < r * r;
  });
}

IRECT clearDialSquare(const IRECT& widget, float reach, const std::vector<IRECT>& keepOuts)
{
  const float full = std::min(widget.W(), widget.H());
  const IRECT centred = widget.GetCentredInside(full, full);
  if (full <= 0.f || discClear(widget.MW(), widget.MH(), full / 2.f + reach, keepOuts))
    return centred;
  // The side shrinks half a pixel at a time, down to half the full side. The first side with any
  // clear position wins, so a larger dial beats one nearer the centre.
  for (float side = full - kDialStep; side >= full / 2.f; side -= kDialStep)
  {
    const float slackX = (widget.W() - side) / 2.f;
    const float slackY = (widget.H() - side) / 2.f;
    float bestDistance = -1.f;
    IRECT best;
    // The small epsilon lets the grid still reach +slack after float steps build up error.
    for (float dx = -slackX; dx <= slackX + 1e-3f; dx += kDialStep)
    {
      for (float dy = -slackY; dy <= slackY + 1e-3f; dy += kDialStep)
      {
        const float cx = widget.MW() + dx;
        const float cy = widget.MH() + dy;
        // Squared distance from the widget's centre. On a tie the first position found is kept:
        // the lowest dx, then the lowest dy.
        const float distance = dx * dx + dy * dy;
        if ((bestDistance < 0.f || distance < bestDistance) && discClear(cx, cy, side / 2.f + reach, keepOuts))
        {
          bestDistance = distance;
          best = IRECT(cx - side / 2.f, cy - side / 2.f, cx + side / 2.f, cy + side / 2.f);
        }
      }
    }
    if (bestDistance >= 0.f)
      return best;
  }
  return centred;
}

} // namespace zarvo::ui
