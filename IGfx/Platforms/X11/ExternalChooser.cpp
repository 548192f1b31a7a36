#include "IGfx/Platforms/X11/ExternalChooser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "IPlugin/IPluginThreadRole.h"

namespace plugkit::gfx {

namespace {

// Every executable file called name on PATH, in PATH's order.
void AppendExecutablesOnPath(const std::string& name, std::vector<std::string>& into)
{
  const char* path = std::getenv("PATH");
  if (path == nullptr)
    return;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':'))
  {
    if (dir.empty())
      continue;
    // A folder of that name passes the access check but runs nothing.
    const std::string candidate = dir + "/" + name;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0 &&
        std::find(into.begin(), into.end(), candidate) == into.end())
      into.push_back(candidate);
  }
}

std::string FileName(const std::string& program)
{
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

std::vector<std::string> Patterns(const std::string& extensions)
{
  std::vector<std::string> patterns;
  std::stringstream words(extensions);
  std::string word;
  while (words >> word)
  {
    if (word.front() == '.')
      word.erase(0, 1);
    if (!word.empty())
      patterns.push_back("*." + word);
  }
  return patterns;
}

std::string Join(const std::vector<std::string>& parts)
{
  std::string out;
  for (const std::string& p : parts)
    out += (out.empty() ? "" : " ") + p;
  return out;
}

std::string StartPath(const ChooserRequest& request)
{
  std::string start = request.directory;
  if (!start.empty() && start.back() != '/')
    start += '/';
  if (request.kind == EChooserKind::SaveFile)
    start += request.fileName;
  return start;
}

std::vector<std::string> MessageArguments(const std::string& program, const ChooserRequest& request)
{
  std::vector<std::string> args{program};
  if (FileName(program) == "kdialog")
  {
    // kdialog answers 0 for its first button, 1 for "No" and 2 for cancel or a closed box.
    switch (request.buttons)
    {
    case EMessageButtons::OK: args.insert(args.end(), {"--msgbox", request.text}); break;
    case EMessageButtons::YesNoCancel: args.insert(args.end(), {"--yesnocancel", request.text}); break;
    case EMessageButtons::YesNo: args.insert(args.end(), {"--yesno", request.text}); break;
    case EMessageButtons::OKCancel:
    case EMessageButtons::RetryCancel:
      args.insert(args.end(), {"--yesno", request.text, "--yes-label",
                               request.buttons == EMessageButtons::OKCancel ? "OK" : "Retry", "--no-label", "Cancel"});
      break;
    }
    if (!request.title.empty())
      args.insert(args.end(), {"--title", request.title});
    return args;
  }
  // zenity answers 0 for its OK button and 1 for cancel or a closed box; an extra button prints its
  // label, which is how "No" is told from "Cancel".
  args.push_back(request.buttons == EMessageButtons::OK ? "--info" : "--question");
  if (!request.title.empty())
    args.push_back("--title=" + request.title);
  args.push_back("--text=" + request.text);
  args.push_back("--no-markup");
  switch (request.buttons)
  {
  case EMessageButtons::OK: break;
  case EMessageButtons::OKCancel: args.insert(args.end(), {"--ok-label=OK", "--cancel-label=Cancel"}); break;
  case EMessageButtons::YesNoCancel:
    args.insert(args.end(), {"--ok-label=Yes", "--cancel-label=Cancel", "--extra-button=No"});
    break;
  case EMessageButtons::YesNo: args.insert(args.end(), {"--ok-label=Yes", "--cancel-label=No"}); break;
  case EMessageButtons::RetryCancel: args.insert(args.end(), {"--ok-label=Retry", "--cancel-label=Cancel"}); break;
  }
  return args;
}

} // namespace

const char* ExternalChooser::NoChooserMessage(EChooserKind kind)
{
  switch (kind)
  {
  case EChooserKind::Directory: return "No folder chooser found: install zenity or kdialog to choose a folder.";
  case EChooserKind::Color: return "No colour chooser found: install zenity or kdialog to choose a colour.";
  case EChooserKind::OpenFile:
  case EChooserKind::SaveFile:
  case EChooserKind::Message: break;
  }
  return kNoChooserMessage;
}

std::vector<std::string> ExternalChooser::FindPrograms()
{
  std::vector<std::string> programs;
  for (const char* name : {"zenity", "kdialog"})
    AppendExecutablesOnPath(name, programs);
  return programs;
}

std::string ExternalChooser::FindProgram()
{
  const std::vector<std::string> programs = FindPrograms();
  return programs.empty() ? std::string() : programs.front();
}

std::vector<std::string> ExternalChooser::Arguments(const std::string& program, const ChooserRequest& request)
{
  const std::vector<std::string> patterns = Patterns(request.extensions);
  const std::string start = StartPath(request);
  if (request.kind == EChooserKind::Message)
    return MessageArguments(program, request);
  std::vector<std::string> args{program};
  const bool kdialog = FileName(program) == "kdialog";
  if (request.kind == EChooserKind::Color)
  {
    if (kdialog)
    {
      args.push_back("--getcolor");
      if (!request.color.empty())
        args.insert(args.end(), {"--default", request.color});
      if (!request.title.empty())
        args.insert(args.end(), {"--title", request.title});
    }
    else
    {
      args.push_back("--color-selection");
      if (!request.title.empty())
        args.push_back("--title=" + request.title);
      if (!request.color.empty())
        args.push_back("--color=" + request.color);
    }
    return args;
  }
  if (kdialog)
  {
    switch (request.kind)
    {
    case EChooserKind::OpenFile: args.push_back("--getopenfilename"); break;
    case EChooserKind::SaveFile: args.push_back("--getsavefilename"); break;
    case EChooserKind::Directory: args.push_back("--getexistingdirectory"); break;
    case EChooserKind::Color:
    case EChooserKind::Message: break; // answered above
    }
    args.push_back(start.empty() ? "." : start);
    if (request.kind != EChooserKind::Directory && !patterns.empty())
      args.push_back(Join(patterns));
    if (!request.title.empty())
      args.insert(args.end(), {"--title", request.title});
    return args;
  }
  args.push_back("--file-selection");
  if (request.kind == EChooserKind::SaveFile)
    args.insert(args.end(), {"--save", "--confirm-overwrite"}); // kdialog's save dialog asks by itself
  if (request.kind == EChooserKind::Directory)
    args.push_back("--directory");
  if (!request.title.empty())
    args.push_back("--title=" + request.title);
  if (!start.empty())
    args.push_back("--filename=" + start);
  if (request.kind != EChooserKind::Directory && !patterns.empty())
    args.push_back("--file-filter=" + Join(patterns));
  return args;
}

bool ExternalChooser::Start(const ChooserRequest& request, Completion completion)
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (IsOpen() || !completion)
    return false;
  mCompletion = std::move(completion);
  mKind = request.kind;
  mOutput.clear();
  mStatus = -1;
  mPollsLeft = kExitPolls;
  mStarted = false;
  // The program the search found is the one run: one that cannot be (a script without "#!", a
  // broken link) leaves the next in line.
  for (const std::string& program : FindPrograms())
  {
    mProgram = FileName(program);
    if (mProcess.Start(Arguments(program, request), true))
    {
      mStarted = true;
      break;
    }
  }
  mReading = mStarted;
  return true;
}

void ExternalChooser::Poll()
{
  PLUGKIT_ASSERT_MAIN_THREAD();
  if (!IsOpen())
    return;
  if (!mStarted)
  {
    ChooserAnswer answer;
    answer.message = NoChooserMessage(mKind);
    Complete(std::move(answer));
    return;
  }
  // All that is waiting, not one piece a call: a host may never call again once the chooser has
  // gone. Bounded, so a chooser that prints without end costs one poll of reading at most.
  if (mReading)
    mReading = mProcess.ReadWaiting(mOutput, kOutputLimit);
  if (mOutput.size() > kOutputLimit)
  {
    EndUnanswered();
    return;
  }
  if (mStatus < 0)
  {
    mStatus = mProcess.TryWait();
    if (mStatus >= 0)
      mPollsLeft = kExitPolls;
  }
  if (mStatus < 0)
  {
    // Running: the user is choosing, unless it closed its output and stays on.
    if (!mReading && --mPollsLeft < 0)
      EndUnanswered();
    return;
  }
  if (!Settled())
  {
    // A child of the chooser holds its output open without finishing the line: give up on it.
    if (--mPollsLeft >= 0)
      return;
    mOutput.clear();
  }
  mProcess.Release();
  Complete(Answer(mStatus));
}

bool ExternalChooser::Settled() const
{
  if (!mReading)
    return true;
  const bool line = mOutput.find('\n') != std::string::npos;
  if (mKind == EChooserKind::Message) // only zenity's extra button tells its answer by a line
    return mStatus == 0 || mProgram == "kdialog" || line;
  return mStatus != 0 || line;
}

ChooserAnswer ExternalChooser::Answer(int status) const
{
  std::string text = mOutput;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  ChooserAnswer answer;
  if (mKind == EChooserKind::Message)
  {
    answer.cancelled = false;
    if (status == 0)
      answer.button = 0;
    else if (mProgram == "kdialog" ? status == 1 : text == "No")
      answer.button = 1;
    return answer;
  }
  // Only a chooser that exits normally (a cancelled one prints nothing and exits 1; a killed one
  // may have printed anything) answers, with one line: an absolute path for files and folders.
  const bool oneLine = status == 0 && !text.empty() && text.find('\n') == std::string::npos;
  if (oneLine && (mKind == EChooserKind::Color || text.front() == '/'))
  {
    answer.cancelled = false;
    answer.path = std::move(text);
  }
  return answer;
}

void ExternalChooser::EndUnanswered()
{
  mProcess.Terminate();
  Complete(ChooserAnswer{});
}

void ExternalChooser::Complete(ChooserAnswer answer)
{
  Completion completion = std::move(mCompletion);
  mCompletion = nullptr;
  if (completion)
    completion(answer); // may start the next chooser
}

void ExternalChooser::Cancel()
{
  mProcess.Terminate();
  mCompletion = nullptr;
}

} // namespace plugkit::gfx
