// Crops of the offscreen window laid side by side, a few to a row, and written as one PNG: many small
// cases of one screenshot test looked at together.
#pragma once

#include <string>
#include <vector>

#include "tests/support/offscreen_gl.h"

namespace gfx_gl_test {

class ContactSheet
{
public:
  // Tiles of w x h device pixels, perRow to a row.
  ContactSheet(int w, int h, int perRow);

  // Copies the window's part from (x, y) as the next tile; what lies outside the window stays dark.
  void Add(OffscreenGL& gl, int x, int y);
  size_t Size() const { return mTiles.size(); }
  // Writes the tiles, 2 grey pixels apart, under the test artifacts folder; returns the path.
  std::string WritePNG(const std::string& name) const;

private:
  int mW, mH, mPerRow;
  std::vector<std::vector<unsigned char>> mTiles;
};

} // namespace gfx_gl_test
