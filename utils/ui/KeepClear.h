// Where a control puts what shows its value (a dial, a grid of options) so that the panel's glyphs over
// its cell leave it visible: the free part of its area, a dial moved aside or made smaller.
#pragma once

#include <vector>

#include "IGfx/IRECT.h"

namespace zarvo::ui {

// Whether a and b share more than a sliver (edges that only touch do not count).
bool overlapsArea(const plugkit::gfx::IRECT& a, const plugkit::gfx::IRECT& b);

// The largest part of area, by its area, that overlaps none of keepOuts; area itself when none does,
// an empty rectangle when nothing of it is free.
plugkit::gfx::IRECT largestClearRect(const plugkit::gfx::IRECT& area, const std::vector<plugkit::gfx::IRECT>& keepOuts);

// Whether a disc at (cx, cy) of radius r stays clear of every keep-out.
bool discClear(float cx, float cy, float r, const std::vector<plugkit::gfx::IRECT>& keepOuts);

// A dial's square: the largest square centred in widget when its disc (half its side plus reach) is
// clear of keepOuts; otherwise the largest square within widget, down to half that side, whose disc is
// clear, nearest the centre; the centred square when none is.
plugkit::gfx::IRECT clearDialSquare(const plugkit::gfx::IRECT& widget, float reach,
                                    const std::vector<plugkit::gfx::IRECT>& keepOuts);

} // namespace zarvo::ui
