// File and folder choosers as external programs: argument vectors, answers and cancels arriving
// from the frame tick while frames keep ticking, and no chooser at all.
#include "tests/IGfx/Platforms/x11_test_support.h"

#include "IGfx/Platforms/X11/ExternalChooser.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "pluginterfaces/base/smartpointer.h"

namespace vemlor::x11test {
namespace {

using plugkit::RunLoopTimer;
using plugkit::gfx::ChooserAnswer;
using plugkit::gfx::ChooserRequest;
using plugkit::gfx::EChooserKind;
using plugkit::gfx::EMessageButtons;
using plugkit::gfx::ExternalChooser;

// One row of the argument-vector table: the chooser program to run, the request it is built from,
// and the exact argument vector ExternalChooser::Arguments must return for them.
struct ArgsCase
{
  // Also used as the generated test-case suffix by the name generator at the end of the
  // instantiation.
  const char* name;
  const char* program;
  ChooserRequest request;
  std::vector<std::string> args;
};

class ChooserArguments : public ::testing::TestWithParam<ArgsCase>
{};

// Each expected vector holds every argument as its own element, so spaces, quotes and semicolons
// in titles or names reach the program unchanged and are never read by a shell.
TEST_P(ChooserArguments, AreOneVectorWithoutAShell)
{
  EXPECT_EQ(ExternalChooser::Arguments(GetParam().program, GetParam().request), GetParam().args);
}

// Traced rules: a directory gains one trailing slash ("/home/u/My Presets" becomes "/home/u/My
// Presets/") and is joined to a file name without doubling it ("/home/u/" with "a.fxp"). Each
// space-separated extension becomes "*.ext", and a leading dot is dropped (".fxp" gives "*.fxp").
// Empty fields add no argument, except that kdialog's directory chooser falls back to ".". Zenity
// messages always add --no-markup. Kdialog YesNoCancel uses --yesnocancel with no labels, while
// RetryCancel maps onto --yesno with relabelled buttons.
INSTANTIATE_TEST_SUITE_P(
  Programs, ChooserArguments,
  ::testing::Values(
    ArgsCase{"zenity_open",
             "zenity",
             {EChooserKind::OpenFile, "Load preset", "/home/u/My Presets", "", "fxp zarvo", "", "", {}},
             {"zenity", "--file-selection", "--title=Load preset", "--filename=/home/u/My Presets/",
              "--file-filter=*.fxp *.zarvo"}},
    ArgsCase{"zenity_save",
             "zenity",
             {EChooserKind::SaveFile, "Save preset", "/home/u/", "Warm \"Pad\"; rm -rf ~.fxp", ".fxp", "", "", {}},
             {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=Save preset",
              "--filename=/home/u/Warm \"Pad\"; rm -rf ~.fxp", "--file-filter=*.fxp"}},
    ArgsCase{
      "zenity_directory",
      "zenity",
      {EChooserKind::Directory, "Choose a Directory", "/home/u/Desktop", "", "fxp", "", "", {}},
      {"zenity", "--file-selection", "--directory", "--title=Choose a Directory", "--filename=/home/u/Desktop/"}},
    ArgsCase{
      "zenity_bare", "zenity", {EChooserKind::OpenFile, "", "", "", "", "", "", {}}, {"zenity", "--file-selection"}},
    ArgsCase{"kdialog_open",
             "kdialog",
             {EChooserKind::OpenFile, "Load preset", "/home/u", "", "fxp zarvo", "", "", {}},
             {"kdialog", "--getopenfilename", "/home/u/", "*.fxp *.zarvo", "--title", "Load preset"}},
    ArgsCase{"kdialog_save",
             "kdialog",
             {EChooserKind::SaveFile, "", "/home/u", "a.fxp", "fxp", "", "", {}},
             {"kdialog", "--getsavefilename", "/home/u/a.fxp", "*.fxp"}},
    ArgsCase{"kdialog_directory",
             "kdialog",
             {EChooserKind::Directory, "", "", "", "", "", "", {}},
             {"kdialog", "--getexistingdirectory", "."}},
    ArgsCase{"zenity_message_yes_no_cancel",
             "zenity",
             {EChooserKind::Message, "Replace?", "", "", "", "", "<b>a & b</b>", EMessageButtons::YesNoCancel},
             {"zenity", "--question", "--title=Replace?", "--text=<b>a & b</b>", "--no-markup", "--ok-label=Yes",
              "--cancel-label=Cancel", "--extra-button=No"}},
    ArgsCase{"zenity_message_ok",
             "zenity",
             {EChooserKind::Message, "", "", "", "", "", "Done", EMessageButtons::OK},
             {"zenity", "--info", "--text=Done", "--no-markup"}},
    ArgsCase{"kdialog_message_retry_cancel",
             "kdialog",
             {EChooserKind::Message, "Disk", "", "", "", "", "Try again?", EMessageButtons::RetryCancel},
             {"kdialog", "--yesno", "Try again?", "--yes-label", "Retry", "--no-label", "Cancel", "--title", "Disk"}},
    ArgsCase{"kdialog_message_yes_no_cancel",
             "kdialog",
             {EChooserKind::Message, "", "", "", "", "", "Save?", EMessageButtons::YesNoCancel},
             {"kdialog", "--yesnocancel", "Save?"}}),
  [](const auto& info) { return std::string(info.param.name); });

// The fake zenity first on PATH: it records its arguments and answers what the test writes into
// its FIFO, so the chooser stays open as long as the test wants.
class FakeChooser : public ::testing::Test
{
protected:
  // Each test gets its own temp directory holding the answer FIFO and the file where the fake
  // records its arguments.
  void SetUp() override
  {
    dir = MakeTempDir("chooser");
    fifo = dir + "/answer";
    argsFile = dir + "/args";
    // A FIFO rather than a plain file, so the fake blocks reading it until the test writes, which
    // keeps the chooser open for as long as the test likes.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // getenv can return null; an unset PATH is kept as empty so TearDown can restore a string.
    savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // VEMLOR_FAKE_BIN goes in front, so lookup by name finds the fake zenity before any real one.
    setenv("PATH", (std::string(VEMLOR_FAKE_BIN) + ":" + savedPath).c_str(), 1);
    setenv("VEMLOR_FAKE_CHOOSER_FIFO", fifo.c_str(), 1);
    setenv("VEMLOR_FAKE_CHOOSER_ARGS", argsFile.c_str(), 1);
    // The 16 ms tick stands in for the editor's frame timer: it counts frames, and its Poll call
    // is the only way answers get delivered in these tests. The null check matters once a test
    // resets the chooser.
    ASSERT_TRUE(frameTimer.Start(&host.runLoop(), 16, [this] {
      ++frames;
      if (chooser)
        chooser->Poll();
    }));
  }

  void TearDown() override
  {
    // Only PATH is restored. The timer is stopped so no more ticks reach the fixture while its
    // members are destroyed.
    setenv("PATH", savedPath.c_str(), 1);
    frameTimer.Stop();
  }

  // Pumps the host run loop with no extra descriptors until done returns true; false means it gave
  // up.
  bool pumpUntil(const std::function<bool()>& done) { return PumpUntil(host.runLoop(), done, {}); }

  // Writes the chooser's answer once it is reading.
  bool answer(const std::string& line)
  {
    // WriteWhenRead waits, pumping the host loop meanwhile, until the fake has opened the FIFO for
    // reading, and only then writes the line.
    return WriteWhenRead(fifo, line, [this](const auto& done) { return pumpUntil(done); });
  }

  // The fake writes one argument per line, which is why the tests search for newline-joined
  // sequences.
  std::string recordedArgs()
  {
    std::ifstream in(argsFile);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Declared first, so it is destroyed last, after the timer and chooser that were started on its
  // run loop.
  testhost::Host host;
  // Polled by the frame tick, as the editor polls its own.
  std::unique_ptr<ExternalChooser> chooser = std::make_unique<ExternalChooser>();
  // Declared after chooser, so it is destroyed before it and the tick can never poll a destroyed
  // chooser.
  RunLoopTimer frameTimer;
  // Increased only by the frame tick; tests compare it before and after waits to prove the loop
  // kept running.
  int frames = 0;
  std::string dir, fifo, argsFile, savedPath;
};

// What the fake writes into the FIFO, and the cancelled flag and path the answer must then carry.
struct AnswerCase
{
  const char* name;
  std::string written;
  bool cancelled;
  std::string path;
};

class ChooserAnswers : public FakeChooser, public ::testing::WithParamInterface<AnswerCase>
{};

// Covers the OpenFile flow end to end: start, the wait while the chooser is open, the answer, and
// cleanup.
TEST_P(ChooserAnswers, ArriveFromTheRunLoopWhileFramesKeepTicking)
{
  std::optional<ChooserAnswer> got;
  ChooserRequest request{EChooserKind::OpenFile, "Load preset", dir, "", "fxp", "", "", {}};
  // The callback only stores the answer; the test later checks that it ran from the frame tick,
  // after Start returned.
  ASSERT_TRUE(chooser->Start(request, [&](const ChooserAnswer& a) { got = a; }));
  // A second Start while one chooser is open is refused, and its callback is dropped.
  EXPECT_FALSE(chooser->Start(request, [](const ChooserAnswer&) {})) << "one chooser at a time";

  // The user takes a while: the editor goes on drawing and hears nothing yet.
  ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(argsFile) && frames >= 30; }));
  // Thirty frames later and with the fake already running, nothing has been reported, because the
  // FIFO is still unwritten.
  EXPECT_FALSE(got.has_value());
  EXPECT_TRUE(chooser->IsOpen());
  // The title follows the kind flag directly, matching the zenity vector order from the argument
  // table.
  EXPECT_NE(recordedArgs().find("--file-selection\n--title=Load preset\n"), std::string::npos) << recordedArgs();

  const int framesBefore = frames;
  ASSERT_TRUE(answer(GetParam().written));
  ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
  // At least one frame ticked between the write and the delivery, so the answer did not block the
  // loop.
  EXPECT_GT(frames, framesBefore);
  EXPECT_EQ(got->cancelled, GetParam().cancelled);
  EXPECT_EQ(got->path, GetParam().path);
  // The message is set only when no chooser could be run, so a real answer leaves it empty.
  EXPECT_TRUE(got->message.empty());
  // After answering, the chooser is closed again and a new Start would be accepted.
  EXPECT_FALSE(chooser->IsOpen());
  // Whatever descriptor handler the chooser registered for the child has been removed again.
  EXPECT_EQ(host.runLoop().eventHandlerCount(), 0);
}

// Any line that is not an absolute path, as in the third case, counts as a cancel with an empty
// path, just like the literal "cancel".
INSTANTIATE_TEST_SUITE_P(Answers, ChooserAnswers,
                         ::testing::Values(AnswerCase{"chosen", "/home/u/Presets/Warm Pad.fxp", false,
                                                      "/home/u/Presets/Warm Pad.fxp"},
                                           AnswerCase{"cancelled", "cancel", true, ""},
                                           AnswerCase{"not_an_absolute_path", "Warm Pad.fxp", true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three message boxes run in turn on the same chooser, which also shows a finished chooser can be
// started again.
TEST_F(FakeChooser, AMessageBoxAnswersWithTheButtonPressed)
{
  const struct
  {
    const char* written;
    int button;
  } cases[] = {{"", 0}, {"extra:No", 1}, {"cancel", -1}};
  // Expected mapping for YesNoCancel: an empty answer gives button 0, the extra button gives 1,
  // and a cancel gives -1.
  for (const auto& c : cases)
  {
    std::optional<ChooserAnswer> got;
    ChooserRequest request{EChooserKind::Message, "Caption", "", "", "", "", "Text", EMessageButtons::YesNoCancel};
    ASSERT_TRUE(chooser->Start(request, [&](const ChooserAnswer& a) { got = a; })) << c.written;
    ASSERT_TRUE(answer(c.written)) << c.written;
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); })) << c.written;
    EXPECT_EQ(got->button, c.button) << c.written;
    EXPECT_NE(recordedArgs().find("--question\n--title=Caption\n--text=Text\n"), std::string::npos) << recordedArgs();
    // The chooser leaves no timer of its own behind after each answer.
    EXPECT_EQ(host.runLoop().timerCount(), 1) << "only the frame timer is left";
  }
}

// A host loop that refuses descriptor handlers: the chooser must still finish through Poll from
// the timer alone.
TEST_F(FakeChooser, ARunLoopWithoutDescriptorHandlersStillGetsTheAnswer)
{
  struct TimersOnly : testhost::RunLoop
  {
    // Rejects every registration with kNotImplemented, so no descriptor callback can ever fire.
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler*,
                                                       Steinberg::Linux::FileDescriptor) override
    {
      return Steinberg::kNotImplemented;
    }
  } loop;
  RunLoopTimer tick;
  // This tick drives Poll directly on the custom loop, in place of the fixture's frame timer on
  // the host loop.
  ASSERT_TRUE(tick.Start(&loop, 16, [this] { chooser->Poll(); }));
  std::optional<ChooserAnswer> got;
  ASSERT_TRUE(
    chooser->Start({EChooserKind::OpenFile, "", dir, "", "", "", "", {}}, [&](const ChooserAnswer& a) { got = a; }));
  // The args file exists only once the fake has started, so the write that follows has a reader.
  ASSERT_TRUE(PumpUntil(loop, [&] { return std::filesystem::exists(argsFile); }, {}));
  ASSERT_TRUE(WriteWhenRead(fifo, "/home/u/x.fxp", [&](const auto& done) { return PumpUntil(loop, done, {}); }));
  ASSERT_TRUE(PumpUntil(loop, [&] { return got.has_value(); }, {}));
  EXPECT_EQ(got->path, "/home/u/x.fxp");
  // The chooser added no timer of its own as a fallback.
  EXPECT_EQ(loop.timerCount(), 1) << "only the tick";
  // Zero, since each registration attempt was refused.
  EXPECT_EQ(loop.eventHandlerCount(), 0);
}

// When neither program is on PATH, every kind still ends through the callback, marked cancelled,
// with a message chosen per kind.
TEST_F(FakeChooser, WithoutAnyChooserTheRequestCompletesAsCancelledWithAMessage)
{
  setenv("PATH", dir.c_str(), 1); // neither zenity nor kdialog here
  // The message says what the prompt was for.
  const struct
  {
    EChooserKind kind;
    const char* message;
  } cases[] = {
    {EChooserKind::OpenFile, "No file chooser found: install zenity or kdialog to choose files."},
    {EChooserKind::SaveFile, "No file chooser found: install zenity or kdialog to choose files."},
    {EChooserKind::Directory, "No folder chooser found: install zenity or kdialog to choose a folder."},
    {EChooserKind::Color, "No colour chooser found: install zenity or kdialog to choose a colour."},
  };
  // The loop reuses one chooser, so each failed request must also leave it free to start the next
  // one.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.message);
    std::optional<ChooserAnswer> got;
    ASSERT_TRUE(chooser->Start({c.kind, "", "", "", "", "", "", {}}, [&](const ChooserAnswer& a) { got = a; }));
    // Start returns true even though nothing can run, and it delivers the failure later rather
    // than during the call.
    EXPECT_FALSE(got.has_value()) << "the answer comes from the run loop, never inside the request";
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->cancelled);
    EXPECT_TRUE(got->path.empty());
    EXPECT_EQ(got->message, c.message);
    // The failure path, too, leaves no timer behind.
    EXPECT_EQ(host.runLoop().timerCount(), 1) << "only the frame timer is left";
  }
}

// Resetting the chooser while its program is still waiting stands in for the editor closing.
TEST_F(FakeChooser, ClosingTheEditorWithAChooserOpenEndsItWithoutAnAnswer)
{
  bool called = false;
  ASSERT_TRUE(chooser->Start({EChooserKind::OpenFile, "", dir, "", "", "", "", {}},
                             [&](const ChooserAnswer&) { called = true; }));
  ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(argsFile); }));
  // Destroying the chooser with a request open must not call the callback and must unregister its
  // handler right away.
  chooser.reset();
  EXPECT_EQ(host.runLoop().eventHandlerCount(), 0);
  // Pumps until ChildProcess::ReapFinished returns 0, before the final checks.
  ASSERT_TRUE(pumpUntil([&] { return plugkit::ChildProcess::ReapFinished() == 0; }));
  // One more frame: the tick now finds chooser null and skips Poll, so a late callback would have
  // shown up here.
  host.pump(16);
  EXPECT_FALSE(called);
}

} // namespace
} // namespace vemlor::x11test
