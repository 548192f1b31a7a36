// Files dropped on the editor: the uri-list reader, and whole XDND conversations with a small source
// client on its own connection.
#include "tests/IGfx/Platforms/editor_fixture.h"

#include "IGfx/Platforms/X11/UriList.h"

#include <X11/Xatom.h>

#include <string>
#include <vector>

namespace vemlor::x11test {
namespace {

// A uri-list as received, and the local paths ParseUriList must return for it, in order.
struct UriCase
{
  const char* name;
  std::string list;
  std::vector<std::string> paths;
};

class UriListReading : public ::testing::TestWithParam<UriCase>
{};

TEST_P(UriListReading, GivesLocalPathsInOrder)
{
  EXPECT_EQ(plugkit::gfx::ParseUriList(GetParam().list), GetParam().paths);
}

// Only file URIs with an empty or "localhost" host become paths; the scheme is matched without
// regard to case. A line that fails as a whole is dropped while the other lines still count: bad
// or short escapes, a NUL escaped or raw, other hosts, other schemes, relative forms. raw_nul
// passes its length, 22, so that std::string keeps the embedded NUL and the text after it.
INSTANTIATE_TEST_SUITE_P(
  Lists, UriListReading,
  ::testing::Values(
    UriCase{"one", "file:///home/u/a.fxp\r\n", {"/home/u/a.fxp"}}, UriCase{"without_line_end", "file:///a", {"/a"}},
    UriCase{"three_crlf", "file:///a\r\nfile:///b\r\nfile:///c\r\n", {"/a", "/b", "/c"}},
    UriCase{"bare_newlines", "file:///a\nfile:///b\n", {"/a", "/b"}},
    UriCase{"percent_escapes", "file:///home/u/My%20Presets/caf%C3%A9%25.fxp", {"/home/u/My Presets/caf\xc3\xa9%.fxp"}},
    UriCase{"upper_and_lower_hex", "file:///%2a%2A", {"/**"}},
    UriCase{"localhost", "file://localhost/tmp/x", {"/tmp/x"}}, UriCase{"single_slash_form", "file:/tmp/x", {"/tmp/x"}},
    UriCase{"scheme_case", "FILE:///tmp/x", {"/tmp/x"}},
    UriCase{"comments_and_blanks", "# from a file manager\r\n\r\nfile:///a\r\n  \r\n", {"/a"}},
    UriCase{"other_host", "file://server/share/x\r\nfile:///a", {"/a"}},
    UriCase{"other_schemes", "https://example.org/x.fxp\r\nsmb://s/x\r\nfile:///a", {"/a"}},
    UriCase{"broken_escape", "file:///a%2\r\nfile:///b%zz\r\nfile:///c", {"/c"}},
    UriCase{"escaped_nul", "file:///a%00b\r\nfile:///c", {"/c"}},
    UriCase{"raw_nul", std::string("file:///a\0b\r\nfile:///c", 22), {"/c"}},
    UriCase{"relative", "file://a\r\nfile:a", {}}, UriCase{"empty", "", {}}),
  [](const auto& info) { return std::string(info.param.name); });

// Runs XDND conversations against the editor with a DragSource on a connection of its own.
class XdndDrop : public EditorFixture
{
protected:
  bool converse(DragSource& source, int rootX, int rootY)
  {
    // Gives the source a turn on every pump pass while both connections are watched, so each side
    // can answer the other.
    auto pumpWith = [&](const std::function<bool()>& done) {
      return PumpUntil(host.runLoop(),
                       [&] {
                         source.serve();
                         return done();
                       },
                       {fd(), source.fd()});
    };
    // Sends a position and waits for a status, then drops and waits for finished; false if either
    // wait gives up.
    source.position(rootX, rootY);
    if (!pumpWith([&] { return !source.statuses.empty(); }))
      return false;
    source.drop();
    return pumpWith([&] { return source.finished; });
  }
};

TEST_F(XdndDrop, OneFileIsOneDropCallAtThePointer)
{
  DragSource source(editor.Window().GetWindow());
  source.data = "file:///home/u/Presets/Warm%20Pad.fxp\r\n";
  source.enter({source.atom("text/uri-list"), source.atom("UTF8_STRING")});
  ASSERT_TRUE(converse(source, 300, 100));
  ASSERT_EQ(source.statuses.size(), 1u);
  EXPECT_TRUE(source.statuses[0].accepted);
  EXPECT_EQ(source.statuses[0].action, source.atom("XdndActionCopy"));
  EXPECT_TRUE(source.finishedAccepted);
  EXPECT_EQ(listener.dropCalls, (std::vector<std::string>{"drop 300,100"}));
  EXPECT_EQ(listener.drops, (std::vector<std::vector<std::string>>{{"/home/u/Presets/Warm Pad.fxp"}}));
}

// With draw scale 1 and screen scale 2 the root point 300,100 reaches the listener as 150,50. The
// comment line is skipped, %23 decodes to '#', and the source order c, a, b is kept.
TEST_F(XdndDrop, ThreeFilesAreOneMultipleDropCallInSourceOrderDividedByTheScale)
{
  editor.SetScale(1.f, 2.f);
  DragSource source(editor.Window().GetWindow());
  source.data = "# three\r\nfile:///c.fxp\r\nfile://localhost/a%23.fxp\r\nfile:///b.fxp\r\n";
  // Four types: the source lists them on its window.
  source.enter(
    {source.atom("text/plain"), source.atom("UTF8_STRING"), source.atom("STRING"), source.atom("text/uri-list")});
  ASSERT_TRUE(converse(source, 300, 100));
  EXPECT_TRUE(source.finishedAccepted);
  EXPECT_EQ(listener.dropCalls, (std::vector<std::string>{"multiple 150,50"}));
  EXPECT_EQ(listener.drops, (std::vector<std::vector<std::string>>{{"/c.fxp", "/a#.fxp", "/b.fxp"}}));
}

TEST_F(XdndDrop, DragsWithoutFilesAreRefusedAndDropNothing)
{
  DragSource source(editor.Window().GetWindow());
  source.data = "file:///a";
  // Only text/plain is offered, with no uri-list, so the status refuses the drag.
  source.enter({source.atom("text/plain")});
  ASSERT_TRUE(converse(source, 300, 100));
  ASSERT_FALSE(source.statuses.empty());
  EXPECT_FALSE(source.statuses[0].accepted);
  EXPECT_FALSE(source.finishedAccepted);
  EXPECT_TRUE(listener.dropCalls.empty());
}

// The uri-list is offered and read, but it has no local file, so the finish reports refusal.
TEST_F(XdndDrop, AListWithoutLocalFilesDropsNothingAndSaysSo)
{
  DragSource source(editor.Window().GetWindow());
  source.data = "https://example.org/a.fxp\r\n";
  source.enter({source.atom("text/uri-list")});
  ASSERT_TRUE(converse(source, 300, 100));
  EXPECT_FALSE(source.finishedAccepted);
  EXPECT_TRUE(listener.dropCalls.empty());
}

// Xlib returns format-32 property data as an array of long, hence reading one long.
TEST_F(XdndDrop, TheWindowAnnouncesVersionFive)
{
  Display* d = parent.display();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(d, editor.Window().GetWindow(), XInternAtom(d, "XdndAware", False), 0, 1, False, XA_ATOM,
                               &type, &format, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(*reinterpret_cast<long*>(data), 5);
  XFree(data);
}

} // namespace
} // namespace vemlor::x11test
