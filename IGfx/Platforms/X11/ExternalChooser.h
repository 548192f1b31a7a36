// File, folder and colour choosers and message boxes as external programs (zenity, else kdialog), answered from the
// editor's frames so the editor keeps drawing while the user chooses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "IPlugin/IPluginSpawn.h"

namespace plugkit::gfx {

enum class EChooserKind
{
  OpenFile,
  SaveFile,
  Directory,
  Color,
  Message // a message box with buttons; the answer is the button pressed
};

// The button sets of a message box, first button first.
enum class EMessageButtons
{
  OK,
  OKCancel,
  YesNoCancel,
  YesNo,
  RetryCancel
};

struct ChooserRequest
{
  EChooserKind kind = EChooserKind::OpenFile;
  std::string title;
  std::string directory;  // where the chooser starts; empty for its own default
  std::string fileName;   // the proposed name when saving
  std::string extensions; // blank-separated, without dots ("fxp zarvo"); empty for any file
  std::string color;      // the colour the colour chooser starts at, "#rrggbb"; empty for its own default
  std::string text;       // a message box's text (shown as typed, no markup)
  EMessageButtons buttons = EMessageButtons::OK;
};

struct ChooserAnswer
{
  bool cancelled = true;
  std::string path;    // absolute, when not cancelled; for a colour, the chooser's text for it
  std::string message; // why no chooser could be shown, for the editor to say; empty otherwise
  int button = -1;     // a message box's button, 0 for the first; -1 when closed without one
};

// Main thread. One chooser at a time per object; destroying it ends a chooser still open, and its
// completion is then never called. It registers nothing on the host's run loop: its owner calls
// Poll() from a tick it already has (the editor's frame), and the answer comes from there.
class ExternalChooser
{
public:
  using Completion = std::function<void(const ChooserAnswer&)>;

  // Far more than any path or colour a chooser prints: a chooser that prints past it is ended and
  // its prompt cancelled, so one that never stops costs a bounded amount of memory and of one poll.
  static constexpr size_t kOutputLimit = 64 * 1024;
  // How many polls (about 2 s of frames) a chooser gets to finish once it is half done: one that
  // closed its output but runs on, or one that exited before its line was complete while a child
  // of its own holds the output open. Then it is ended or given up and its prompt cancelled.
  static constexpr int kExitPolls = 120;
  static constexpr const char* kNoChooserMessage = "No file chooser found: install zenity or kdialog to choose files.";
  // What the editor says when no chooser could be started for a prompt of this kind.
  static const char* NoChooserMessage(EChooserKind kind);

  ExternalChooser() = default;
  ~ExternalChooser() { Cancel(); }
  ExternalChooser(const ExternalChooser&) = delete;
  ExternalChooser& operator=(const ExternalChooser&) = delete;

  // Starts the chooser; completion is called by a later Poll() with the answer, cancelled (with a
  // message) when no chooser program could be started. False, and no call, when a chooser is
  // already open or there is no completion.
  bool Start(const ChooserRequest& request, Completion completion);
  bool IsOpen() const { return static_cast<bool>(mCompletion); }
  // Reads what the chooser printed and looks whether it has ended; completes the prompt once the
  // answer is known. The completion is the last thing it does (it may destroy this object).
  void Poll();
  // Closes an open chooser without calling its completion.
  void Cancel();

  // Every zenity and then every kdialog on PATH that is an executable file (a folder of that name
  // is none), as full paths in the order they are tried.
  static std::vector<std::string> FindPrograms();
  // The first of FindPrograms(); empty when there is none.
  static std::string FindProgram();
  // The chooser's argument vector (program first); the arguments follow the program's file name.
  static std::vector<std::string> Arguments(const std::string& program, const ChooserRequest& request);

private:
  // True once what the chooser printed and its exit status tell the answer.
  bool Settled() const;
  ChooserAnswer Answer(int status) const;
  // Ends the chooser and completes its prompt as cancelled.
  void EndUnanswered();
  void Complete(ChooserAnswer answer);

  EChooserKind mKind = EChooserKind::OpenFile;
  std::string mProgram; // the file name of the chooser running: the two tell answers differently

  ChildProcess mProcess;
  std::string mOutput;
  bool mStarted = false; // false: no chooser could be started, the next poll says so
  bool mReading = false; // its output is still open
  int mStatus = -1;      // its exit status once it has ended
  int mPollsLeft = 0;
  Completion mCompletion;
};

} // namespace plugkit::gfx
