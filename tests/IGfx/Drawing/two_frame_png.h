// A small multi-frame bitmap file made in memory for the GL bitmap tests.
#pragma once

#include <vector>

#include <stb/stb_image_write.h>

namespace gfx_gl_test {

// A w × h PNG of two frames stacked vertically: red on top, blue below.
inline std::vector<unsigned char> TwoFramePNG(int w, int h)
{
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = y < h / 2 ? 255 : 0;
      p[1] = 0;
      p[2] = y < h / 2 ? 0 : 255;
      p[3] = 255;
    }
  std::vector<unsigned char> bytes;
  stbi_write_png_to_func(
    [](void* out, void* data, int size) {
      auto* v = static_cast<std::vector<unsigned char>*>(out);
      v->insert(v->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    },
    &bytes, w, h, 4, px.data(), w * 4);
  return bytes;
}

} // namespace gfx_gl_test
