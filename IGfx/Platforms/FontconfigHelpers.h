// The platform half of font loading on Linux: by resource file, by family and style through
// fontconfig, or from memory; and the process-wide cache of what the platform knows of each font.
#pragma once

#include "IGfx/IGfx.h"
#include "IGfx/PlatformFont.h"
#include "IGfx/StaticStorage.h"
#include "IPlugin/TextString.h"

#include <memory>
#include <string>
#include <vector>

namespace plugkit::gfx {

// What the platform keeps per loaded font: where it came from and its em ratio.
struct FontconfigFontDescriptor
{
  TextString path;
  double emRatio = 1.0;
};

// Main thread; each returns null on the first missing piece.
class FontconfigHelpers
{
public:
  // A resource file ("ttf") of the bundle or the shared resources folder.
  static PlatformFontPtr LoadPlatformFont(const char* fontID, const char* fileNameOrResID, const char* bundleID,
                                          const char* sharedResourcesSubPath);
  // An installed font whose family and style ("Regular", "Bold" or "Italic") both match exactly.
  static PlatformFontPtr LoadPlatformFont(const char* fontID, const char* fontName, ETextStyle style);
  static PlatformFontPtr LoadPlatformFont(const char* fontID, const void* data, int dataSize);

  // Adds (fontID, 1.0) once; a font whose data is not valid is not cached.
  static void CachePlatformFont(const char* fontID, PlatformFont& font, StaticStorage<FontconfigFontDescriptor>& cache);

  static StaticStorage<FontconfigFontDescriptor>& DescriptorCache();

  // Installed faces to draw what a loaded font has no glyph for (names of presets, folders and files
  // in any script): the system's sans-serif choice for Latin, Greek and Cyrillic and for the East
  // Asian scripts, each once, in that order, named "fallback-0", "fallback-1", ... Each file is
  // mapped read-only (bytes null when it cannot be): every editor draws from the mapping instead of
  // reading several MB (a CJK face) into a copy of its own. The mapping shares the page cache's pages
  // and copies nothing.
  struct FallbackFace
  {
    std::string path;
    int faceIdx = 0;
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    std::shared_ptr<const void> mapping = nullptr; // unmaps the file when the last face of it goes
  };
  // Every graphics context counts itself as a user, as of the fonts' bytes; the last one to go
  // unmaps the faces, and the next editor looks them up and maps them again.
  static StaticStorage<FallbackFace>& FallbackFaceCache();
  // Looks the faces up and maps them once until the cache empties, also when none was found (a
  // machine without fonts does not repeat the search for every font); nothing without fontconfig.
  static void FindFallbackFaces(StaticStorage<FallbackFace>::Accessor& faces);

  // A face fontconfig chose: its file and its index in a collection.
  struct FaceRef
  {
    std::string path;
    int faceIdx = 0;
  };
  // The search for the fallback faces, one choice per script in order (duplicates included);
  // fontconfig's by default. Tests put one of their own in its place.
  using FallbackSearch = std::vector<FaceRef> (*)();
  static FallbackSearch& FallbackFaceSearch();
};

} // namespace plugkit::gfx
