/*
 * Chooses and paints a grey plate behind a glyph, judged by relative luminance and contrast ratio.
 * plateFor picks the dark or the light side by which extreme contrasts more with the glyph. It
 * then walks the greys toward the middle for as long as the contrast stays at or above
 * kGlyphPlateContrast.
 */
#include "utils/ui/GlyphPlate.h"

#include <algorithm>
#include <cmath>

#include "IGfx/IGfx.h"

namespace zarvo::ui {

using plugkit::gfx::IColor;

namespace {

constexpr float kPlateRoundness = 2.f;

float linear(int channel)
{
  const float c = static_cast<float>(std::clamp(channel, 0, 255)) / 255.f;
  // Inverts the sRGB transfer curve to give linear light in 0..1; channels outside 0..255 are
  // clamped first.
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float luminance(const IColor& c) { return 0.2126f * linear(c.R) + 0.7152f * linear(c.G) + 0.0722f * linear(c.B); }

IColor grey(int level) { return IColor(255, level, level, level); }

} // namespace

float contrastRatio(const IColor& a, const IColor& b)
{
  const float la = luminance(a);
  const float lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

IColor plateFor(const IColor& glyph)
{
  // On a tie the plate is dark.
  const bool darkPlate = contrastRatio(glyph, grey(0)) >= contrastRatio(glyph, grey(255));
  // From the extreme toward the middle, the last grey that still keeps the contrast.
  IColor plate = grey(darkPlate ? 0 : 255);
  // At most 127 steps from either end, so the plate never passes mid-grey.
  for (int step = 1; step <= 127; ++step)
  {
    const IColor next = grey(darkPlate ? step : 255 - step);
    if (contrastRatio(glyph, next) < kGlyphPlateContrast)
      break;
    plate = next;
  }
  return plate;
}

void drawGlyphPlate(plugkit::gfx::IGfx& g, const plugkit::gfx::IRECT& r, const IColor& glyph,
                    const plugkit::gfx::IBlend* blend)
{
  g.FillRoundRect(plateFor(glyph), r, kPlateRoundness, blend);
}

} // namespace zarvo::ui
