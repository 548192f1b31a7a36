// The double-click time the desktop's settings manager publishes: read when the editor opens,
// followed while it is open, the default without a manager; and the property's bytes read safely.
#include "tests/IGfx/Platforms/editor_fixture.h"

#include "IGfx/Platforms/X11/X11XSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vemlor::x11test {
namespace {

using plugkit::gfx::FindXSettingsInteger;

// The property's bytes, in either byte order.
class SettingsBytes
{
public:
  explicit SettingsBytes(bool msb = false)
    : mMsb(msb)
  {}

  SettingsBytes& Integer(const std::string& name, int32_t value)
  {
    Head(0, name);
    Number(4, static_cast<uint32_t>(value));
    return *this;
  }
  SettingsBytes& String(const std::string& name, const std::string& value)
  {
    Head(1, name);
    Number(4, static_cast<uint32_t>(value.size()));
    Text(value);
    return *this;
  }
  SettingsBytes& Color(const std::string& name)
  {
    Head(2, name);
    Number(4, 0xFFFF0000u);
    Number(4, 0x0000FFFFu);
    return *this;
  }

  // Byte order, serial and count, then the settings.
  std::vector<unsigned char> Bytes() const
  {
    SettingsBytes head(mMsb);
    head.mBody = {static_cast<unsigned char>(mMsb ? 1 : 0), 0, 0, 0};
    head.Number(4, 7);
    head.Number(4, mCount);
    head.mBody.insert(head.mBody.end(), mBody.begin(), mBody.end());
    return head.mBody;
  }

private:
  void Number(size_t width, uint32_t value)
  {
    for (size_t i = 0; i < width; ++i)
      mBody.push_back(static_cast<unsigned char>(value >> (8 * (mMsb ? width - 1 - i : i))));
  }
  void Text(const std::string& s)
  {
    mBody.insert(mBody.end(), s.begin(), s.end());
    mBody.resize(mBody.size() + (4 - s.size() % 4) % 4, 0);
  }
  void Head(unsigned char type, const std::string& name)
  {
    mBody.push_back(type);
    mBody.push_back(0);
    Number(2, static_cast<uint32_t>(name.size()));
    Text(name);
    Number(4, 3); // last change serial
    ++mCount;
  }

  std::vector<unsigned char> mBody;
  bool mMsb;
  uint32_t mCount = 0;
};

// bytes with the little-endian 32-bit number at offset replaced.
std::vector<unsigned char> Patched(std::vector<unsigned char> bytes, size_t offset, uint32_t value)
{
  for (size_t i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
  return bytes;
}

// The first keep bytes.
std::vector<unsigned char> Cut(std::vector<unsigned char> bytes, size_t keep)
{
  bytes.resize(keep);
  return bytes;
}

constexpr const char* kName = "Net/DoubleClickTime";

struct ParseCase
{
  const char* name;
  std::vector<unsigned char> bytes;
  std::optional<int32_t> expected;
};

const std::vector<unsigned char> kDesktop =
  SettingsBytes().String("Net/ThemeName", "Adwaita").Color("Gtk/Colour").Integer(kName, 250).Bytes();
// Header 12 bytes, then type, pad and name length 4, "Net/ThemeName" padded to 16, serial 4.
constexpr size_t kThemeValueLength = 36;

class XSettingsParse : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(XSettingsParse, FindsTheIntegerOnlyInWellFormedBytes)
{
  const auto& bytes = GetParam().bytes;
  EXPECT_EQ(FindXSettingsInteger(bytes.data(), bytes.size(), kName), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
  Bytes, XSettingsParse,
  ::testing::Values(ParseCase{"after_other_types", kDesktop, 250},
                    ParseCase{"most_significant_first",
                              SettingsBytes(true).String("Net/ThemeName", "Adwaita").Integer(kName, 600).Bytes(), 600},
                    ParseCase{"absent", SettingsBytes().Integer("Net/CursorBlinkTime", 1200).Bytes(), std::nullopt},
                    ParseCase{"a_string_of_that_name", SettingsBytes().String(kName, "250").Bytes(), std::nullopt},
                    ParseCase{"empty", {}, std::nullopt},
                    ParseCase{"unknown_byte_order", Patched(kDesktop, 0, 2), std::nullopt},
                    ParseCase{"cut_inside_the_value", Cut(kDesktop, kDesktop.size() - 2), std::nullopt},
                    ParseCase{"count_far_beyond_the_bytes", Patched(kDesktop, 8, 0xFFFFFFFFu), 250},
                    ParseCase{"string_length_beyond_the_bytes", Patched(kDesktop, kThemeValueLength, 0xFFFFFFF0u),
                              std::nullopt},
                    ParseCase{"name_length_beyond_the_bytes", Cut(kDesktop, 20), std::nullopt}),
  [](const auto& info) { return std::string(info.param.name); });

// Another client owning the screen's settings selection, as a desktop's settings daemon does.
class FakeSettingsManager
{
public:
  explicit FakeSettingsManager(int32_t doubleClickMs)
    : mDisplay(XOpenDisplay(nullptr))
  {
    const ::Window root = DefaultRootWindow(mDisplay);
    mWindow = XCreateSimpleWindow(mDisplay, root, 0, 0, 1, 1, 0, 0, 0);
    SetDoubleClickMs(doubleClickMs);
    const Atom selection = SelectionAtom(mDisplay);
    XSetSelectionOwner(mDisplay, selection, mWindow, CurrentTime);
    XClientMessageEvent announce{};
    announce.type = ClientMessage;
    announce.window = root;
    announce.message_type = XInternAtom(mDisplay, "MANAGER", False);
    announce.format = 32;
    announce.data.l[0] = CurrentTime;
    announce.data.l[1] = static_cast<long>(selection);
    announce.data.l[2] = static_cast<long>(mWindow);
    XSendEvent(mDisplay, root, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&announce));
    XSync(mDisplay, False);
  }
  ~FakeSettingsManager()
  {
    XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
  }
  FakeSettingsManager(const FakeSettingsManager&) = delete;
  FakeSettingsManager& operator=(const FakeSettingsManager&) = delete;

  void SetDoubleClickMs(int32_t ms)
  {
    const Atom settings = XInternAtom(mDisplay, "_XSETTINGS_SETTINGS", False);
    const auto bytes = SettingsBytes().String("Net/ThemeName", "Adwaita").Integer(kName, ms).Bytes();
    XChangeProperty(mDisplay, mWindow, settings, settings, 8, PropModeReplace, bytes.data(),
                    static_cast<int>(bytes.size()));
    XSync(mDisplay, False);
  }

  static Atom SelectionAtom(Display* display)
  {
    return XInternAtom(display, ("_XSETTINGS_S" + std::to_string(DefaultScreen(display))).c_str(), False);
  }

private:
  Display* mDisplay;
  ::Window mWindow = 0;
};

class DoubleClickTime : public EditorFixture
{
protected:
  void SetUp() override
  {
    REQUIRE_X_DISPLAY();
    Display* probe = XOpenDisplay(nullptr);
    ASSERT_NE(probe, nullptr);
    const bool managed = XGetSelectionOwner(probe, FakeSettingsManager::SelectionAtom(probe)) != 0;
    XCloseDisplay(probe);
    if (managed)
      GTEST_SKIP() << "a settings manager already runs on this display";
    EditorFixture::SetUp();
  }

  // Two presses of the left button at one place, apartMs apart by the server's clock; what arrived.
  std::vector<std::string> twoClicks(unsigned long apartMs)
  {
    listener.events.clear();
    for (unsigned long t : {mTime, mTime + apartMs})
    {
      for (int type : {ButtonPress, ButtonRelease})
      {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.window = editor.Window().GetWindow();
        e.xbutton.button = Button1;
        e.xbutton.x = e.xbutton.x_root = 40;
        e.xbutton.y = e.xbutton.y_root = 30;
        e.xbutton.time = t;
        editor.Dispatch(e);
      }
    }
    mTime += apartMs + 10000; // the next pair starts a new series
    return listener.withoutHover();
  }

  uint32_t ms() const { return editor.Settings().DoubleClickMs(); }

  const std::vector<std::string> kTwoSingles{"down 40,30 L", "up 40,30 L", "down 40,30 L", "up 40,30 L"};
  const std::vector<std::string> kDouble{"down 40,30 L", "up 40,30 L", "dblclick 40,30 L", "up 40,30 L"};

private:
  unsigned long mTime = 100000;
};

TEST_F(DoubleClickTime, FollowsTheManagerWhileTheEditorIsOpenAndIs400WithoutOne)
{
  EXPECT_EQ(ms(), 400u);
  EXPECT_EQ(twoClicks(300), kDouble);
  EXPECT_EQ(twoClicks(401), kTwoSingles);

  std::optional<FakeSettingsManager> manager(std::in_place, 250);
  ASSERT_TRUE(pumpUntil([&] { return ms() == 250u; })) << ms();
  EXPECT_EQ(twoClicks(300), kTwoSingles);
  EXPECT_EQ(twoClicks(250), kDouble);

  manager->SetDoubleClickMs(600);
  ASSERT_TRUE(pumpUntil([&] { return ms() == 600u; })) << ms();
  EXPECT_EQ(twoClicks(500), kDouble);

  manager.reset();
  ASSERT_TRUE(pumpUntil([&] { return ms() == 400u; })) << ms();
  EXPECT_EQ(twoClicks(500), kTwoSingles);
}

TEST_F(DoubleClickTime, AnEditorOpenedUnderARunningManagerReadsItsTime)
{
  editor.Close();
  FakeSettingsManager manager(250);
  ASSERT_TRUE(editor.Open(parent.id(), kWidth, kHeight, loop)) << editor.Window().LastError();
  EXPECT_EQ(ms(), 250u);
  EXPECT_EQ(twoClicks(300), kTwoSingles);
}

} // namespace
} // namespace vemlor::x11test
