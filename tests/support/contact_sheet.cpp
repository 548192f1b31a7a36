/*
 * Each Add reads the offscreen window's RGBA pixels and copies a w x h crop into a tile of its
 * own. WritePNG lays the tiles out in the order they were added: tile i goes to column i % perRow
 * and row i / perRow, on a grey ground with kGap pixels around every tile. The sheet is written as
 * one PNG under VEMLOR_TEST_ARTIFACTS.
 */
#include "tests/support/contact_sheet.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <stb/stb_image_write.h>

namespace gfx_gl_test {

namespace {
constexpr int kGap = 2;
constexpr unsigned char kGapGrey = 128;
} // namespace

// Each value is clamped to at least 1, so zero or negative input gives 1 x 1 tiles or one per row,
// and WritePNG never divides by zero.
ContactSheet::ContactSheet(int w, int h, int perRow)
  : mW(std::max(1, w))
  , mH(std::max(1, h))
  , mPerRow(std::max(1, perRow))
{}

void ContactSheet::Add(OffscreenGL& gl, int x, int y)
{
  const std::vector<unsigned char> window = gl.ReadWindow();
  // The tile starts as all zeros; each pixel's alpha is then set to 255, so a pixel that is never
  // copied stays opaque black.
  std::vector<unsigned char> tile(static_cast<size_t>(mW) * static_cast<size_t>(mH) * 4, 0);
  for (int ty = 0; ty < mH; ++ty)
  {
    for (int tx = 0; tx < mW; ++tx)
    {
      unsigned char* out = &tile[(static_cast<size_t>(ty) * static_cast<size_t>(mW) + static_cast<size_t>(tx)) * 4];
      out[3] = 255;
      const int wx = x + tx;
      const int wy = y + ty;
      // Pixels of the crop that lie outside the window are skipped, which keeps the copy from
      // reading past the window buffer.
      if (wx < 0 || wy < 0 || wx >= gl.Width() || wy >= gl.Height())
        continue;
      std::memcpy(
        out, &window[(static_cast<size_t>(wy) * static_cast<size_t>(gl.Width()) + static_cast<size_t>(wx)) * 4], 4);
    }
  }
  mTiles.push_back(std::move(tile));
}

std::string ContactSheet::WritePNG(const std::string& name) const
{
  const int n = static_cast<int>(mTiles.size());
  // With fewer tiles than perRow, the sheet has only as many columns as tiles. For example, n = 5,
  // perRow = 3 and mW = 10 give 3 columns, 2 rows and a width of 3 * 12 + 2 = 38. An empty sheet
  // still gets one grey cell.
  const int columns = std::max(1, std::min(n, mPerRow));
  const int rows = std::max(1, (n + mPerRow - 1) / mPerRow);
  const int width = columns * (mW + kGap) + kGap;
  const int height = rows * (mH + kGap) + kGap;
  std::vector<unsigned char> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, kGapGrey);
  // The grey fill also wrote 128 into every alpha byte; this pass makes the whole ground opaque.
  for (size_t i = 3; i < px.size(); i += 4)
    px[i] = 255;
  for (int i = 0; i < n; ++i)
  {
    const int left = kGap + (i % mPerRow) * (mW + kGap);
    const int top = kGap + (i / mPerRow) * (mH + kGap);
    for (int ty = 0; ty < mH; ++ty)
      std::memcpy(&px[(static_cast<size_t>(top + ty) * static_cast<size_t>(width) + static_cast<size_t>(left)) * 4],
                  &mTiles[static_cast<size_t>(i)][static_cast<size_t>(ty) * static_cast<size_t>(mW) * 4],
                  static_cast<size_t>(mW) * 4);
  }
  const std::filesystem::path dir(VEMLOR_TEST_ARTIFACTS);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / (name + ".png")).string();
  stbi_write_png(path.c_str(), width, height, 4, px.data(), width * 4);
  return path;
}

} // namespace gfx_gl_test
