/*
 * Loads fonts through fontconfig in three ways: from a bundled file found by resource name, by
 * family and style among the installed fonts, or from bytes in memory. Each result is wrapped in a
 * FontconfigFont. Two process-wide stores sit beside them. One holds font descriptors keyed by
 * font ID, giving a path and an em ratio. The other holds fallback faces, filled once from a
 * replaceable search that asks fontconfig for a sans-serif face per language. Each fallback file
 * is mapped read-only, and faces of one collection share a single mapping.
 */
#include "IGfx/Platforms/FontconfigHelpers.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "IGfx/Platforms/FontconfigFont.h"
#include "IGfx/ResourceFile.h"
#include "IPlugin/IPluginPaths.h"

namespace plugkit::gfx {

PlatformFontPtr FontconfigHelpers::LoadPlatformFont(const char*, const char* fileNameOrResID, const char* bundleID,
                                                    const char* sharedResourcesSubPath)
{
  TextString path;
  if (LocateResource(fileNameOrResID, "ttf", path, bundleID, nullptr, sharedResourcesSubPath) == plugkit::kNotFound)
    return nullptr;
  // A file font from the located path, with no style name and face index 0.
  return PlatformFontPtr(new FontconfigFont({}, path.Get(), "", 0, false));
}

namespace {
// Position of value among the pattern's values of that object, or −1.
int ValueIndex(FcPattern* pattern, const char* object, const char* value)
{
  FcChar8* s = nullptr;
  // Stops at the first index that has no value, so a pattern without the object gives -1.
  for (int i = 0; FcPatternGetString(pattern, object, i, &s) == FcResultMatch; ++i)
    if (std::strcmp(reinterpret_cast<const char*>(s), value) == 0)
      return i;
  return -1;
}
} // namespace

PlatformFontPtr FontconfigHelpers::LoadPlatformFont(const char*, const char* fontName, ETextStyle style)
{
  if (!fontName || !fontName[0] || !FcInit())
    return nullptr;
  // Only Bold and Italic are told apart; every other style asks for "Regular".
  const char* styleName = style == ETextStyle::Bold ? "Bold" : style == ETextStyle::Italic ? "Italic" : "Regular";

  // Listing (not matching) keeps both names mandatory: a match would always offer some font.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fontName));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(styleName));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, nullptr);
  // With a null config, fontconfig's current configuration is used. Only the four requested
  // objects come back on each listed font.
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!set)
    return nullptr;

  // A family or style named first is the face's own; later names are aliases ("Roboto Thin" is also
  // "Roboto", "Regular"). The best face names both earliest; the path breaks ties so the choice is stable.
  std::string bestPath;
  // INT_MAX lets the first font that names both win before any other.
  int bestIndex = -1, bestScore = INT_MAX;
  for (int i = 0; i < set->nfont; ++i)
  {
    FcPattern* font = set->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    const int familyAt = ValueIndex(font, FC_FAMILY, fontName);
    const int styleAt = ValueIndex(font, FC_STYLE, styleName);
    if (familyAt < 0 || styleAt < 0 || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
      continue;
    // Stays 0 for a font without an index.
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // For example, a family named first (0) with "Regular" as its third style (2) scores 2, and it
    // loses to a face naming both first (0).
    const int score = familyAt + styleAt;
    const std::string path(reinterpret_cast<const char*>(file));
    if (score < bestScore || (score == bestScore && path < bestPath))
    {
      bestScore = score;
      bestPath = path;
      // For example, 0x30002 keeps face 2.
      bestIndex = index & 0xFFFF; // the upper bits name a variable-font instance
    }
  }
  FcFontSetDestroy(set);
  if (bestPath.empty())
    return nullptr;

  // fontconfig knows which face of a collection it listed; two faces may share a style name.
  return PlatformFontPtr(new FontconfigFont({}, bestPath.c_str(), styleName, bestIndex, true));
}

PlatformFontPtr FontconfigHelpers::LoadPlatformFont(const char*, const void* data, int dataSize)
{
  // A null pointer or a size of zero or less gives no font.
  if (!data || dataSize <= 0)
    return nullptr;
  const auto* begin = static_cast<const unsigned char*>(data);
  // The bytes are copied, so the caller's buffer need not outlive the font.
  return PlatformFontPtr(new FontconfigFont(std::vector<unsigned char>(begin, begin + dataSize), "", "", 0, false));
}

void FontconfigHelpers::CachePlatformFont(const char* fontID, PlatformFont& font,
                                          StaticStorage<FontconfigFontDescriptor>& cache)
{
  StaticStorage<FontconfigFontDescriptor>::Accessor storage(cache);
  // An ID already stored at scale 1.0 is kept as it is; a second descriptor is never added for it.
  if (storage.Find(fontID, 1.0))
    return;
  const std::unique_ptr<IFontData> data = font.GetFontData();
  // Nothing is stored for unreadable data, so a later call tries again.
  if (!data || !data->IsValid())
    return;
  auto* descriptor = new FontconfigFontDescriptor;
  descriptor->path.Set(static_cast<const char*>(font.GetDescriptor()));
  descriptor->emRatio = data->GetEmRatio();
  storage.Add(descriptor, fontID, 1.0);
}

StaticStorage<FontconfigFontDescriptor>& FontconfigHelpers::DescriptorCache()
{
  // Built on the first call and shared by every caller afterwards.
  static StaticStorage<FontconfigFontDescriptor> cache;
  return cache;
}

namespace {
// The whole file, mapped read-only for as long as a face holds it; false when it cannot be opened or
// mapped.
bool MapWholeFile(FontconfigHelpers::FallbackFace& face)
{
  const std::string& path = face.path;
  // O_CLOEXEC keeps the descriptor out of any child process started later.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st
  {};
  void* map = MAP_FAILED;
  // Only non-empty regular files are mapped; a zero length would make mmap fail.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
  // Closing the descriptor does not end a mapping that already exists.
  close(fd);
  if (map == MAP_FAILED)
    return false;
  const size_t size = static_cast<size_t>(st.st_size);
  face.bytes = static_cast<const unsigned char*>(map);
  face.size = size;
  // The last face holding the mapping unmaps it, using the captured size.
  face.mapping = std::shared_ptr<const void>(map, [size](const void* p) { munmap(const_cast<void*>(p), size); });
  return true;
}
} // namespace

StaticStorage<FontconfigHelpers::FallbackFace>& FontconfigHelpers::FallbackFaceCache()
{
  static StaticStorage<FallbackFace> cache;
  return cache;
}

namespace {
// The sans-serif face fontconfig picks for each script group: Latin, Cyrillic, Greek and the East
// Asian scripts.
std::vector<FontconfigHelpers::FaceRef> SearchFallbackFaces()
{
  std::vector<FontconfigHelpers::FaceRef> refs;
  if (!FcInit())
    return refs;
  // One match per language. Several languages may land on the same face; FindFallbackFaces drops
  // those repeats.
  for (const char* lang : {"en", "ru", "el", "zh-cn", "ja", "ko"})
  {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    // The config and default substitutions fill in what FcFontMatch expects before matching.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      refs.push_back({reinterpret_cast<const char*>(file), index & 0xFFFF});
    }
    if (match)
      FcPatternDestroy(match);
  }
  return refs;
}
} // namespace

FontconfigHelpers::FallbackSearch& FontconfigHelpers::FallbackFaceSearch()
{
  // Returned by reference, so a caller can replace the search that the next fill uses.
  static FallbackSearch search = SearchFallbackFaces;
  return search;
}

void FontconfigHelpers::FindFallbackFaces(StaticStorage<FallbackFace>::Accessor& faces)
{
  // Marked filled before the search runs, so a search that finds nothing is not repeated.
  if (faces.Filled() || faces.Size() > 0)
    return;
  faces.MarkFilled();
  std::vector<FallbackFace*> found;
  for (const FaceRef& ref : FallbackFaceSearch()())
  {
    auto face = std::make_unique<FallbackFace>(FallbackFace{ref.path, ref.faceIdx});
    // The same file and face index found again, for example for "en" and "ru", is skipped.
    const bool known = std::any_of(found.begin(), found.end(), [&](const FallbackFace* f) {
      return f->path == face->path && f->faceIdx == face->faceIdx;
    });
    if (known)
      continue;
    // Two faces of one collection share its mapping.
    const auto sibling = std::find_if(found.begin(), found.end(),
                                      [&](const FallbackFace* f) { return f->path == face->path && f->bytes; });
    if (sibling != found.end())
    {
      face->bytes = (*sibling)->bytes;
      face->size = (*sibling)->size;
      face->mapping = (*sibling)->mapping;
    }
    else
      MapWholeFile(*face);
    found.push_back(face.get());
    // Keys run "fallback-0", "fallback-1" and so on in the order found. The storage takes
    // ownership, while the entry in found still points at the same face.
    faces.Add(face.release(), ("fallback-" + std::to_string(found.size() - 1)).c_str());
  }
}

} // namespace plugkit::gfx
