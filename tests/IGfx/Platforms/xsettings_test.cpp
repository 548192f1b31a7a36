// The double-click time the desktop's settings manager publishes: read when the editor opens,
// followed while it is open, the default without a manager; the property's bytes read safely; and
// clients that flood announcements or name the editor's own windows as the manager.
#include "tests/IGfx/Platforms/editor_fixture.h"

#include "IGfx/Platforms/X11/X11XSettings.h"
#include "tests/IGfx/Platforms/helpers/xsettings_wire.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace vemlor::x11test {
namespace {

using plugkit::gfx::FindXSettingsInteger;
using xsettings_wire::AnnounceSettingsManager;
using xsettings_wire::SettingsBytes;

// bytes with the little-endian 32-bit number at offset replaced.
std::vector<unsigned char> Patched(std::vector<unsigned char> bytes, size_t offset, uint32_t value)
{
  // Writes the lowest byte first, so 2 at offset 0 gives 02 00 00 00; offset + 4 must fit in
  // bytes.
  for (size_t i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
  return bytes;
}

// The first keep bytes.
std::vector<unsigned char> Cut(std::vector<unsigned char> bytes, size_t keep)
{
  // keep is expected not to exceed the size; a larger keep would pad with zeros.
  bytes.resize(keep);
  return bytes;
}

constexpr const char* kName = "Net/DoubleClickTime";

struct ParseCase
{
  const char* name;
  std::vector<unsigned char> bytes;
  // nullopt where the parser must find no integer.
  std::optional<int32_t> expected;
};

// The integer comes after a string and a colour, so finding it requires skipping entries of both
// types.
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

// "count_far_beyond_the_bytes" still expects 250, so the parser stops at the end of the bytes
// rather than the stated count. Cutting to 20 leaves the 12-byte header, 4 bytes of type, pad and
// name length, and 4 of the 13-byte name.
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
  // The settings property is set before the selection is owned and announced, so a reader that
  // reacts to the announcement finds the values already there.
  explicit FakeSettingsManager(int32_t doubleClickMs)
    : mDisplay(OpenDisplay())
  {
    const ::Window root = DefaultRootWindow(mDisplay);
    mWindow = XCreateSimpleWindow(mDisplay, root, 0, 0, 1, 1, 0, 0, 0);
    SetDoubleClickMs(doubleClickMs);
    const Atom selection = SelectionAtom(mDisplay);
    XSetSelectionOwner(mDisplay, selection, mWindow, CurrentTime);
    AnnounceSettingsManager(mDisplay, selection, mWindow);
    XSync(mDisplay, False);
  }
  ~FakeSettingsManager()
  {
    // Destroying the owner window ends its selection ownership, which the reader sees as the
    // manager leaving.
    XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
  }
  FakeSettingsManager(const FakeSettingsManager&) = delete;
  FakeSettingsManager& operator=(const FakeSettingsManager&) = delete;

  void SetDoubleClickMs(int32_t ms)
  {
    SetSettings(SettingsBytes().String("Net/ThemeName", "Adwaita").Integer(kName, ms).Bytes());
  }
  void SetSettings(const std::vector<unsigned char>& bytes)
  {
    // Both the property name and its type are _XSETTINGS_SETTINGS, with 8-bit items.
    const Atom settings = XInternAtom(mDisplay, "_XSETTINGS_SETTINGS", False);
    XChangeProperty(mDisplay, mWindow, settings, settings, 8, PropModeReplace, bytes.data(),
                    static_cast<int>(bytes.size()));
    XSync(mDisplay, False);
  }
  ::Window window() const { return mWindow; }

  static Atom SelectionAtom(Display* display)
  {
    // One selection per screen: screen 0 gives "_XSETTINGS_S0".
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
    Display* probe = OpenDisplay();
    ASSERT_NE(probe, nullptr);
    // An owner of 0 means no client owns the selection.
    const bool managed = XGetSelectionOwner(probe, FakeSettingsManager::SelectionAtom(probe)) != 0;
    XCloseDisplay(probe);
    // The tests expect to start without a manager, with the 400 ms default, so a display that has
    // one is skipped before the editor opens.
    if (managed)
      GTEST_SKIP() << "a settings manager already runs on this display";
    EditorFixture::SetUp();
  }

  // Two presses of the left button at one place, apartMs apart by the server's clock; what arrived.
  std::vector<std::string> twoClicks(unsigned long apartMs)
  {
    // Cleared first, so the result holds only this pair of clicks.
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
        // Dispatched straight to the editor without the server, so the times given are exactly the
        // times compared.
        editor.Dispatch(e);
      }
    }
    // With mTime 100000 and apartMs 300, presses land at 100000 and 100300 and the next pair
    // starts at 110300, far beyond any time tested.
    mTime += apartMs + 10000; // the next pair starts a new series
    return listener.withoutHover();
  }

  uint32_t ms() const { return editor.Settings().DoubleClickMs(); }
  const plugkit::gfx::X11XSettings::Counts& counts() const { return editor.Settings().GetCounts(); }

  const std::vector<std::string> kTwoSingles{"down 40,30 L", "up 40,30 L", "down 40,30 L", "up 40,30 L"};
  const std::vector<std::string> kDouble{"down 40,30 L", "up 40,30 L", "dblclick 40,30 L", "up 40,30 L"};

private:
  unsigned long mTime = 100000;
};

TEST_F(DoubleClickTime, FollowsTheManagerWhileTheEditorIsOpenAndIs400WithoutOne)
{
  EXPECT_EQ(ms(), 400u);
  EXPECT_EQ(twoClicks(300), kDouble);
  // 300 lies inside the 400 ms default and 401 just outside it.
  EXPECT_EQ(twoClicks(401), kTwoSingles);

  // Held in an optional so the manager can be taken away partway through the test.
  std::optional<FakeSettingsManager> manager(std::in_place, 250);
  ASSERT_TRUE(pumpUntil([&] { return ms() == 250u; })) << ms();
  EXPECT_EQ(twoClicks(300), kTwoSingles);
  // 300 is over 250 but exactly 250 is a double-click, so the limit is inclusive.
  EXPECT_EQ(twoClicks(250), kDouble);

  manager->SetDoubleClickMs(600);
  ASSERT_TRUE(pumpUntil([&] { return ms() == 600u; })) << ms();
  EXPECT_EQ(twoClicks(500), kDouble);

  manager.reset();
  // With no owner left, the reader returns to the default.
  ASSERT_TRUE(pumpUntil([&] { return ms() == 400u; })) << ms();
  EXPECT_EQ(twoClicks(500), kTwoSingles);
}

TEST_F(DoubleClickTime, AnEditorOpenedUnderARunningManagerReadsItsTime)
{
  // Closed first, so the manager is running before the editor opens.
  editor.Close();
  FakeSettingsManager manager(250);
  ASSERT_TRUE(editor.Open(parent.id(), kWidth, kHeight, loop)) << editor.Window().LastError();
  EXPECT_EQ(ms(), 250u);
  EXPECT_EQ(twoClicks(300), kTwoSingles);
}

TEST_F(DoubleClickTime, AHugePropertyIsReadOnlyAsFarAsTheReadLimit)
{
  // 1 << 20 gives a megabyte of padding.
  const std::string padding(1 << 20, 'x');
  FakeSettingsManager manager(250);
  ASSERT_TRUE(pumpUntil([&] { return ms() == 250u; })) << ms();

  manager.SetSettings(SettingsBytes().Integer(kName, 600).String("Pad", padding).Bytes());
  ASSERT_TRUE(pumpUntil([&] { return ms() == 600u; })) << "a value before the padding is read";
  const uint64_t reads = counts().propertyReads;
  manager.SetSettings(SettingsBytes().String("Pad", padding).Integer(kName, 250).Bytes());
  // The wait is on a new read, so the check below sees the result of reading the padded property.
  ASSERT_TRUE(pumpUntil([&] { return counts().propertyReads > reads; }));
  EXPECT_EQ(ms(), 400u) << "a value a megabyte in is past what is read";
}

// The hostile client, a program of its own with its own connection (helpers/xsettings_client.cpp).
// Runs until it has sent everything; a client that owns the selection holds it until this ends.
class SettingsClient
{
public:
  explicit SettingsClient(const std::vector<std::string>& args)
  {
    // posix_spawn does not search PATH, so VEMLOR_XSETTINGS_CLIENT must be a path.
    std::vector<std::string> argv{VEMLOR_XSETTINGS_CLIENT};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (std::string& a : argv)
      cargs.push_back(a.data());
    cargs.push_back(nullptr);
    int ready[2];
    // On pipe failure the client never starts: mPid stays -1 and sent() is false.
    if (pipe(ready) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end; one byte on it signals that all was sent.
    posix_spawn_file_actions_adddup2(&actions, ready[1], 1);
    const int spawned = posix_spawn(&mPid, cargs[0], &actions, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end, so a child that exits without writing makes read return 0
    // and mSent false.
    close(ready[1]);
    char byte = 0;
    pollfd wait{ready[0], POLLIN, 0};
    // Blocks for at most kPatienceMs waiting for that byte.
    mSent = spawned == 0 && poll(&wait, 1, kPatienceMs) == 1 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (spawned != 0)
      mPid = -1;
  }
  ~SettingsClient()
  {
    if (mPid <= 0)
      return;
    // Killed and reaped, so a client that owns the selection loses it when its connection closes.
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
  }
  SettingsClient(const SettingsClient&) = delete;
  SettingsClient& operator=(const SettingsClient&) = delete;

  bool sent() const { return mSent; }

private:
  pid_t mPid = -1;
  bool mSent = false;
};

constexpr int kFloodCount = 10000;

struct FloodCase
{
  const char* name;
  // What each announcement names as the manager: "owner" (the running manager's window), "editor",
  // "root", or "each" (a different made-up window every time).
  std::string named;
  std::string selection; // empty for the editor's screen's
  bool counted;          // announcements for the editor's selection
  bool queriesOwner;     // the reader asks who owns the selection (once a frame at most)
};

class ManagerFlood : public DoubleClickTime, public ::testing::WithParamInterface<FloodCase>
{};

TEST_P(ManagerFlood, CostsAtMostOneOwnerQueryAFrameAndNoReadWhileTheOwnerStays)
{
  const FloodCase& c = GetParam();
  FakeSettingsManager manager(250);
  ASSERT_TRUE(pumpUntil([&] { return ms() == 250u; })) << ms();
  Display* d = editor.Window().GetDisplay();
  std::string named = c.named;
  // "each" reaches the client unchanged; the other names become window ids here.
  if (named == "owner")
    named = std::to_string(manager.window());
  else if (named == "editor")
    named = std::to_string(editor.Window().GetWindow());
  else if (named == "root")
    named = std::to_string(DefaultRootWindow(d));
  std::vector<std::string> args{"flood", std::to_string(kFloodCount), named};
  if (!c.selection.empty())
    args.push_back(c.selection);

  // A copy of the counts, for the differences taken after the flood.
  const auto before = counts();
  const int framesBefore = listener.frames;
  HostErrorHandler hostErrors;
  {
    // The block makes the client end, after everything is sent, before the counts are read.
    SettingsClient flood(args);
    ASSERT_TRUE(flood.sent());
  }
  // Everything the flood sent is on our connection once the server answers us.
  settle();
  host.pump(16);
  const int frames = listener.frames - framesBefore;
  // Draining ten thousand announcements may take no more than three frames.
  EXPECT_LE(frames, 3);
  // Exactly one count per announcement for the editor's selection, and none for any other
  // selection.
  EXPECT_EQ(counts().announcements - before.announcements, c.counted ? kFloodCount : 0u);
  const uint64_t queries = counts().ownerQueries - before.ownerQueries;
  if (c.queriesOwner)
  {
    EXPECT_GE(queries, 1u);
    // Owner queries are bounded by frames, not by announcements.
    EXPECT_LE(queries, static_cast<uint64_t>(frames));
  }
  else
  {
    EXPECT_EQ(queries, 0u);
  }
  // The owner stays the same, so no announcement causes the property to be read again.
  EXPECT_EQ(counts().propertyReads, before.propertyReads);
  EXPECT_EQ(ms(), 250u);
  EXPECT_EQ(twoClicks(250), kDouble);
  // None of the announcements led the editor to send a request that failed.
  EXPECT_EQ(hostErrors.errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Announcements, ManagerFlood,
                         ::testing::Values(FloodCase{"naming_the_running_manager", "owner", "", true, false},
                                           FloodCase{"naming_a_new_window_each_time", "each", "", true, true},
                                           FloodCase{"naming_the_editor_window", "editor", "", true, true},
                                           FloodCase{"naming_the_root_window", "root", "", true, true},
                                           FloodCase{"for_another_screen", "each", "_XSETTINGS_S7", false, false},
                                           FloodCase{"for_another_selection", "each", "_NET_WM_CM_S0", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HostileOwnerCase
{
  const char* name;
  bool root; // else the editor's window
};

class HostileOwner : public DoubleClickTime, public ::testing::WithParamInterface<HostileOwnerCase>
{
protected:
  // your_event_mask is this connection's own selection on w, so a change shows the reader altered
  // the editor's input mask.
  long eventMask(::Window w)
  {
    XWindowAttributes a{};
    XGetWindowAttributes(editor.Window().GetDisplay(), w, &a);
    return a.your_event_mask;
  }
};

TEST_P(HostileOwner, IsIgnoredAndTheEditorKeepsItsEventsAndClicks)
{
  Display* d = editor.Window().GetDisplay();
  const ::Window window = editor.Window().GetWindow();
  const ::Window root = DefaultRootWindow(d);
  const ::Window named = GetParam().root ? root : window;
  const long windowMask = eventMask(window), rootMask = eventMask(root);

  HostErrorHandler hostErrors;
  {
    // Settings of 250 ms on the named window, which the reader must not read.
    SettingsClient hostile({"own", std::to_string(named), "250"});
    ASSERT_TRUE(hostile.sent());
    settle();
    // More than one owner query shows the reader looked again and still did not read the named
    // window.
    ASSERT_TRUE(pumpUntil([&] { return counts().announcements > 0 && counts().ownerQueries > 1; }));
    EXPECT_EQ(ms(), 400u);
    EXPECT_EQ(counts().propertyReads, 0u);
    EXPECT_EQ(eventMask(window), windowMask);
    EXPECT_EQ(eventMask(root), rootMask);

    // Real input still reaches the editor.
    ASSERT_EQ(RunXdotool({"mousemove", "1500", "700"}, window), 0);
    settle();
    listener.events.clear();
    // Coordinates relative to the editor window, matching the recorded "300,120".
    ASSERT_EQ(RunXdotool({"mousemove", "--window", "%w", "300", "120", "click", "1"}, window), 0);
    ASSERT_TRUE(pumpUntil([&] { return listener.withoutHover().size() >= 2; }));
    EXPECT_EQ(listener.withoutHover(), (std::vector<std::string>{"down 300,120 L", "up 300,120 L"}));

    // A real manager taking over is followed.
    FakeSettingsManager manager(600);
    ASSERT_TRUE(pumpUntil([&] { return ms() == 600u; })) << ms();
  }
  // Removes any settings property left on the root window; deleting an absent property has no
  // effect.
  XDeleteProperty(d, root, XInternAtom(d, "_XSETTINGS_SETTINGS", False));
  // The sync lets any error from the delete reach the handler before the count is checked.
  settle();
  EXPECT_EQ(hostErrors.errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Owners, HostileOwner,
                         ::testing::Values(HostileOwnerCase{"the_editor_window", false},
                                           HostileOwnerCase{"the_root_window", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vemlor::x11test
