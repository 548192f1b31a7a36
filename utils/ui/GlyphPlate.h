// A plate under a glyph drawn over other controls, so that the glyph keeps its contrast on whatever
// colour lies beneath it.
#pragma once

#include "IGfx/IBlend.h"
#include "IGfx/IColor.h"
#include "IGfx/IRECT.h"

namespace plugkit::gfx {
class IGfx;
}

namespace zarvo::ui {

// The contrast a glyph keeps against its plate, as a ratio of relative luminances (text-legible).
inline constexpr float kGlyphPlateContrast = 4.5f;

// The ratio of the lighter colour's relative luminance to the darker's, each plus 0.05 (1 to 21);
// alpha is ignored.
float contrastRatio(const plugkit::gfx::IColor& a, const plugkit::gfx::IColor& b);

// An opaque grey as near the middle as keeps kGlyphPlateContrast against glyph: darker under a light
// glyph, lighter under a dark one; black or white where even that does not reach it.
plugkit::gfx::IColor plateFor(const plugkit::gfx::IColor& glyph);

// Fills r with the plate for a glyph of that colour, its corners rounded. Main thread only.
void drawGlyphPlate(plugkit::gfx::IGfx& g, const plugkit::gfx::IRECT& r, const plugkit::gfx::IColor& glyph,
                    const plugkit::gfx::IBlend* blend = nullptr);

} // namespace zarvo::ui
