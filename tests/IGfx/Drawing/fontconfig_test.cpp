/*
 * Checks how FontconfigHelpers finds and loads fonts. System fonts are matched by exact family and
 * style, resource fonts are loaded from a path, and memory fonts from a byte buffer. It also
 * checks the descriptor cache, which is keyed by name and stores an em ratio, and the process-wide
 * fallback face cache. The fallback tests swap the shared search function for a counting stub,
 * which shows the search runs once while a cache is retained and again after it empties. The real
 * search is put back at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "IGfx/Platforms/FontconfigFont.h"
#include "IGfx/Platforms/FontconfigHelpers.h"
#include "tests/IGfx/Drawing/font_bytes.h"

using namespace plugkit::gfx;
using namespace gfx_test;

TEST(Fontconfig, FindsAnInstalledFamilyByExactFamilyAndStyle)
{
  struct Case
  {
    const char* name;
    const char* family;
    ETextStyle style;
    // An empty string marks a case where the lookup must return null; the loop tests it through
    // c.file[0].
    const char* file; // empty: not found
    const char* familyName;
    const char* styleName;
  } cases[] = {
    {"regular is not an alias face", "Roboto", ETextStyle::Normal, "Roboto-Regular.ttf", "Roboto", "Regular"},
    {"bold", "Roboto", ETextStyle::Bold, "Roboto-Bold.ttf", "Roboto", "Bold"},
    {"italic", "Roboto", ETextStyle::Italic, "Roboto-Italic.ttf", "Roboto", "Italic"},
    {"second face of a collection", "WenQuanYi Micro Hei Mono", ETextStyle::Normal, "wqy-microhei.ttc",
     "WenQuanYi Micro Hei Mono", "Regular"},
    {"unknown family", "No Such Family Anywhere", ETextStyle::Normal, "", "", ""},
    {"a style the family lacks", "WenQuanYi Micro Hei", ETextStyle::Bold, "", "", ""},
    {"family names are not prefixes", "Robot", ETextStyle::Normal, "", "", ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PlatformFontPtr font = FontconfigHelpers::LoadPlatformFont("id", c.family, c.style);
    if (!c.file[0])
    {
      EXPECT_EQ(font, nullptr);
      continue;
    }
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsSystem());
    // Only the part after the last slash is compared, so the test does not depend on the install
    // directory.
    const std::string path = static_cast<FontconfigFont&>(*font).GetPath();
    EXPECT_EQ(path.substr(path.rfind('/') + 1), c.file);
    const auto data = font->GetFontData();
    ASSERT_TRUE(data->IsValid());
    EXPECT_STREQ(data->GetFamily().Get(), c.familyName);
    EXPECT_STREQ(data->GetStyle().Get(), c.styleName);
  }
}

TEST(Fontconfig, ResourceAndMemoryFonts)
{
  const std::string path = RobotoPath("Roboto-Regular.ttf");
  // Passing a path gives a resource font, not a system font; a path that does not exist gives
  // null.
  PlatformFontPtr file = FontconfigHelpers::LoadPlatformFont("Roboto-Regular", path.c_str(), "", "");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->IsSystem());
  EXPECT_TRUE(file->GetFontData()->IsValid());
  EXPECT_EQ(FontconfigHelpers::LoadPlatformFont("x", "/no/such/font.ttf", "", ""), nullptr);

  const Bytes bytes = ReadFile(path);
  PlatformFontPtr mem = FontconfigHelpers::LoadPlatformFont("m", bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(mem->GetFontData()->GetSize(), static_cast<int>(bytes.size()));
  // A zero-length buffer returns null instead of an empty font.
  EXPECT_EQ(FontconfigHelpers::LoadPlatformFont("m", bytes.data(), 0), nullptr);
}

TEST(Fontconfig, DescriptorCacheHoldsOneEntryPerFontAndTheEmRatio)
{
  StaticStorage<FontconfigFontDescriptor> cache;
  // Retain is called through a temporary accessor, and the cache stays retained after that
  // accessor goes, so the entries cached below persist.
  StaticStorage<FontconfigFontDescriptor>::Accessor(cache).Retain();
  const Bytes font = MakeFont(2048, 1900, -500, WindowsNames("F", "Regular"));
  PlatformFontPtr a = FontconfigHelpers::LoadPlatformFont("a", font.data(), static_cast<int>(font.size()));
  FontconfigHelpers::CachePlatformFont("RobotoMono-Regular.ttf", *a, cache);
  // Caching the same name twice still leaves one entry, as the Size check shows.
  FontconfigHelpers::CachePlatformFont("RobotoMono-Regular.ttf", *a, cache);

  const Bytes flat = MakeFont(2048, 300, 300, WindowsNames("F", "Regular"));
  PlatformFontPtr b = FontconfigHelpers::LoadPlatformFont("b", flat.data(), static_cast<int>(flat.size()));
  // Its second and third values are equal, so their difference is zero; the test expects "flat" to
  // stay out of the cache.
  FontconfigHelpers::CachePlatformFont("flat", *b, cache);

  StaticStorage<FontconfigFontDescriptor>::Accessor storage(cache);
  EXPECT_EQ(storage.Size(), 1);
  const FontconfigFontDescriptor* d = storage.Find("RobotoMono-Regular.ttf", 1.0);
  ASSERT_NE(d, nullptr);
  // 2048 / (1900 - (-500)) = 2048 / 2400 = 0.8533.
  EXPECT_NEAR(d->emRatio, 0.8533, 1e-4);
  EXPECT_EQ(storage.Find("flat", 1.0), nullptr);
}

// Every editor adds the fallback faces from the mapping of their files, not from a read of its own:
// the mapping holds each file's bytes, and the faces are named as NanoVG knows them.
TEST(Fontconfig, FallbackFacesHoldTheirFilesBytes)
{
  using Faces = StaticStorage<FontconfigHelpers::FallbackFace>;
  Faces::Accessor faces(FontconfigHelpers::FallbackFaceCache());
  // Retain before the search so the faces it adds stay until Release.
  faces.Retain();
  FontconfigHelpers::FindFallbackFaces(faces);
  ASSERT_GT(faces.Size(), 0) << "the test machine has sans-serif faces";
  int n = 0;
  faces.ForEach([&](const FontconfigHelpers::FallbackFace& face, const char* name, double) {
    SCOPED_TRACE(face.path);
    // Names run fallback-0, fallback-1 and so on, in the order ForEach visits the faces.
    EXPECT_EQ(std::string(name), "fallback-" + std::to_string(n++));
    ASSERT_NE(face.bytes, nullptr);
    const Bytes file = ReadFile(face.path);
    ASSERT_EQ(face.size, file.size());
    // The cached bytes must equal a fresh read of the same file.
    EXPECT_TRUE(std::equal(file.begin(), file.end(), face.bytes));
  });
  faces.Release();
  // Releasing the only user empties the cache.
  EXPECT_EQ(faces.Size(), 0);
}

// The search for fallback faces runs once while the cache is held, also when it finds none, and again
// after the cache emptied; the faces it finds are added once each, in order.
TEST(Fontconfig, FallbackSearchRunsOnceUntilTheCacheEmpties)
{
  using Faces = StaticStorage<FontconfigHelpers::FallbackFace>;
  // These are static so the captureless lambda below can still count calls and return the current
  // row's answer.
  static int searches = 0;
  static std::vector<FontconfigHelpers::FaceRef> answer;
  searches = 0;
  FontconfigHelpers::FallbackSearch& search = FontconfigHelpers::FallbackFaceSearch();
  // The real search is kept so it can be restored at the end.
  const FontconfigHelpers::FallbackSearch fontconfig = search;
  search = [] {
    ++searches;
    return answer;
  };
  struct Row
  {
    const char* name;
    std::vector<FontconfigHelpers::FaceRef> found;
    int faces;
  };
  const std::string collection = VEMLOR_TTC_FONT;
  const Row rows[] = {
    {"nothing found", {}, 0},
    {"a face per script, repeats once", {{collection, 0}, {collection, 0}, {collection, 1}}, 2},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    answer = row.found;
    searches = 0;
    {
      Faces::Accessor faces(FontconfigHelpers::FallbackFaceCache());
      faces.Retain();
      FontconfigHelpers::FindFallbackFaces(faces);
      FontconfigHelpers::FindFallbackFaces(faces);
      // The second FindFallbackFaces call on a cache that is still held does not search again.
      EXPECT_EQ(searches, 1);
      EXPECT_EQ(faces.Size(), row.faces);
      faces.Release();
      EXPECT_EQ(faces.Size(), 0);
    }
    Faces::Accessor faces(FontconfigHelpers::FallbackFaceCache());
    faces.Retain();
    FontconfigHelpers::FindFallbackFaces(faces);
    // This is a fresh accessor after Release emptied the cache, so a second search is expected.
    EXPECT_EQ(searches, 2) << "an emptied cache searches again";
    faces.Release();
  }
  // Restores the real search so later tests in the process use fontconfig.
  search = fontconfig;
}
