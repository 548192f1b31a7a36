/*
 * Runs Ardour's Lua interpreter and its plug-in scanner as child processes, confined to a private
 * home under a work directory, and turns what they leave behind into data for tests.
 * ArdourTools::find locates the programs, ArdourHome::install lays out the configuration, scripts
 * and plug-in bundle, and scan and runSession then run the tools through runBounded with
 * environment(), which caps each run's time and captures stdout and stderr in a log file.
 * parseSessionOutput reads the "vemlor-ardour" report lines from that log; readFloatWav loads
 * exported audio, and savedComponentState pulls the plug-in's saved state out of the session file.
 * renderWithTestHost and restoredValues load the same bundle in-process, so measure, maxDifference
 * and maxDifferenceAligned can compare Ardour's results with a direct render.
 */
#include "tests/ardour/ardour_harness.h"

#include "tests/host/test_host.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace vemlor::ardourtest {

namespace {

using namespace std::chrono_literals;

bool isExecutable(const fs::path& path) { return ::access(path.c_str(), X_OK) == 0; }

// A missing or unreadable file yields an empty string, not an error, so callers see "no content"
// and report it in their own terms.
std::string readFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The result is the stream state after flushing, so a failed open or a failed write both report
// false.
bool writeFile(const fs::path& path, const std::string& text)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// A Lua string literal for any text.
std::string luaString(const std::string& text)
{
  std::string out = "\"";
  for (unsigned char c : text)
  {
    if (c == '"' || c == '\\')
      out += '\\';
    // A control byte becomes a backslash and three decimal digits, e.g. a tab followed by "1"
    // becomes \0091; quote and backslash already got their escaping backslash above.
    if (c < 0x20 || c == 0x7F)
    {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned>(c)); // three digits: a digit may follow
      out += escape;
    }
    else
    {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The classic locale keeps a point as the decimal separator whatever the process locale is, and 17
// significant digits are enough for a double to read back as the same value in Lua.
std::string luaNumber(double value)
{
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(17);
  out << value;
  return out.str();
}

// Waits for pid until the limit; false when it is still running then.
bool waitUntil(pid_t pid, int& status, std::chrono::steady_clock::time_point limit)
{
  // Polls with WNOHANG every 20 ms rather than blocking, so the caller's time limit can be
  // enforced.
  while (true)
  {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // Any waitpid failure other than an interrupted call (for example no such child) also counts
    // as finished, so the loop cannot spin until the limit on a process that can never be
    // collected.
    if (done == pid || (done < 0 && errno != EINTR))
      return true;
    if (std::chrono::steady_clock::now() >= limit)
      return false;
    std::this_thread::sleep_for(20ms);
  }
}

} // namespace

// The default member paths of ArdourTools are checked as they stand; if any program is not
// executable or the library directory is missing, there is nothing to run and the caller gets
// nullopt.
std::optional<ArdourTools> ArdourTools::find()
{
  ArdourTools tools;
  if (!isExecutable(tools.lua) || !isExecutable(tools.scanner) || !fs::is_directory(tools.libraryDir))
    return std::nullopt;
  return tools;
}

std::chrono::seconds Deadline::remaining() const
{
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now());
  // Clamped at zero: once the deadline has passed, runBounded is handed a zero limit and reports a
  // timeout without starting anything.
  return std::max(left, 0s);
}

ProcessResult runBounded(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                         const fs::path& logFile, std::chrono::seconds limit)
{
  ProcessResult result;
  // An empty argv reports neither a timeout nor an exit; a non-positive limit reports a timeout so
  // that callers treat a spent deadline like a hung run.
  if (argv.empty() || limit <= 0s)
  {
    result.timedOut = limit <= 0s;
    return result;
  }

  std::vector<std::string> envStrings;
  // Inherited variables are kept unless the caller supplies the same name, so e.g. a given HOME
  // replaces the inherited one instead of appearing twice.
  for (char** e = environ; *e != nullptr; ++e)
  {
    const std::string entry = *e;
    if (!environment.count(entry.substr(0, entry.find('='))))
      envStrings.push_back(entry);
  }
  for (const auto& [name, value] : environment)
    envStrings.push_back(name + "=" + value);
  std::vector<char*> envp, args;
  for (auto& s : envStrings)
    envp.push_back(s.data());
  envp.push_back(nullptr);
  // posix_spawn takes non-const char pointers, so argv is copied into strings this function owns
  // and may hand out.
  std::vector<std::string> argStrings = argv;
  for (auto& s : argStrings)
    args.push_back(s.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The log is truncated on each run, so output from an earlier attempt with the same file never
  // mixes in.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open of stdout: stderr is duplicated from the log descriptor just opened,
  // putting both streams in one file in their written order.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_init(&attributes);
  // Process group 0 makes the child lead a new group whose id equals its pid, which is what lets
  // kill(-pid, ...) below reach everything it started.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  pid_t pid = -1;
  // posix_spawn (not posix_spawnp) does no PATH search, so argv[0] must be a path to the program.
  const int spawned = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0)
  {
    // posix_spawn returns the error number instead of setting errno, so that value is what
    // strerror describes.
    result.output = "cannot start " + argv[0] + ": " + std::strerror(spawned);
    return result;
  }

  int status = 0;
  // On timeout the group first gets SIGTERM and three seconds to end; only then SIGKILL and a
  // blocking wait, so the child is always collected.
  if (!waitUntil(pid, status, std::chrono::steady_clock::now() + limit))
  {
    result.timedOut = true;
    ::kill(-pid, SIGTERM);
    if (!waitUntil(pid, status, std::chrono::steady_clock::now() + 3s))
    {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
  }
  // Whatever the program left running in its group goes with it.
  ::kill(-pid, SIGKILL);
  // A timed-out run keeps exitCode and signal as ProcessResult initialises them, since the status
  // then reflects our own kill, not the program's outcome.
  if (!result.timedOut && WIFEXITED(status))
    result.exitCode = WEXITSTATUS(status);
  if (!result.timedOut && WIFSIGNALED(status))
    result.signal = WTERMSIG(status);
  // The log is read only after the child and its group are gone, so the captured output is
  // complete.
  result.output = readFile(logFile);
  return result;
}

// Lines without the "vemlor-ardour " prefix, such as Ardour's own chatter, are skipped, as are
// unknown kinds. Example: "vemlor-ardour param after 3 0.5 0 1 Dry Mix" adds to params["after"]
// index 3, value 0.5, range 0 to 1 and label "Dry Mix".
SessionRun parseSessionOutput(ProcessResult process)
{
  SessionRun run;
  std::istringstream lines(process.output);
  const std::string prefix = "vemlor-ardour ";
  for (std::string line; std::getline(lines, line);)
  {
    if (line.rfind(prefix, 0) != 0)
      continue;
    std::istringstream fields(line.substr(prefix.size()));
    // Numbers are parsed in the classic locale so a decimal point is read the same way it was
    // written.
    fields.imbue(std::locale::classic());
    std::string kind;
    fields >> kind;
    if (kind == "error")
    {
      std::string message;
      std::getline(fields >> std::ws, message);
      run.errors.push_back(message);
    }
    else if (kind == "export")
    {
      std::string name;
      fields >> name;
      run.exports.push_back(name);
    }
    else if (kind == "io")
    {
      for (int n; fields >> n;)
        run.io.push_back(n);
    }
    else if (kind == "param")
    {
      std::string phase;
      ParamReport p;
      // A param line missing any numeric field is kept as an error, so a malformed report fails
      // the run rather than vanishing.
      if (fields >> phase >> p.index >> p.value >> p.lower >> p.upper)
      {
        std::getline(fields >> std::ws, p.label);
        run.params[phase].push_back(p);
      }
      else
      {
        run.errors.push_back("unreadable line: " + line);
      }
    }
    else if (kind == "saved")
    {
      run.saved = true;
    }
    else if (kind == "done")
    {
      run.done = true;
    }
  }
  // The raw process result travels with the parsed report, so callers can still check the exit
  // status or show the log.
  run.process = std::move(process);
  return run;
}

// home is built from this->workDir, the member, because the parameter of the same name has already
// been moved from by then.
ArdourHome::ArdourHome(ArdourTools tools, fs::path workDir, fs::path scriptDir)
  : tools(std::move(tools))
  , workDir(std::move(workDir))
  , scriptDir(std::move(scriptDir))
  , home(this->workDir / "home")
{}

namespace {

// Ardour's SIMD choice as ARDOUR_FPU_FLAGS bits.
std::string ardourFpuFlags()
{
  // Flush-to-zero, denormals-are-zero, SSE and SSE2; AVX (0x10) and FMA (0x40) when the CPU has them.
  unsigned flags = 0x0F;
  // Must run before __builtin_cpu_supports when called from code that may precede normal
  // initialisation; it makes the CPU feature checks valid.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx"))
    flags |= 0x10;
  if (__builtin_cpu_supports("fma"))
    flags |= 0x40;
  // A CPU with both AVX and FMA gives 0x5F, sent as "95"; one with neither gives "15".
  return std::to_string(flags);
}

} // namespace

std::map<std::string, std::string> ArdourHome::environment() const
{
  // Pointing HOME and the XDG directories into the work directory gives each run a private
  // configuration, cache and plug-in folder, so the user's own Ardour setup is neither read nor
  // changed.
  return {
    {"HOME", home.string()},
    {"XDG_CONFIG_HOME", (home / ".config").string()},
    {"XDG_CACHE_HOME", (home / ".cache").string()},
    {"XDG_DATA_HOME", (home / ".local" / "share").string()},
    {"LD_LIBRARY_PATH", tools.libraryDir.string()},
    // Ardour 7.3's AVX-512 mix_buffers_no_gain writes past its export buffer (fixed in Ardour 8.5): keep it off AVX-512.
    {"ARDOUR_FPU_FLAGS", ardourFpuFlags()},
  };
}

// Must run before scan and runSession: it writes the configuration that shows the dummy backend,
// copies the signal script and export preset the session script names, and copies the bundle to
// installedBundle().
bool ArdourHome::install(const fs::path& bundle, std::string& error)
{
  std::error_code ec;
  const fs::path config = home / ".config" / "ardour7";
  fs::create_directories(config / "scripts", ec);
  fs::create_directories(config / "export", ec);
  fs::create_directories(home / ".vst3", ec);
  if (ec)
  {
    error = "cannot create " + config.string() + ": " + ec.message();
    return false;
  }
  // The dummy backend is hidden unless the configuration asks for it.
  const std::string rc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<Ardour>\n  <Config>\n    <Option name=\"hide-dummy-backend\" value=\"0\"/>\n"
                         "  </Config>\n</Ardour>\n";
  if (!writeFile(config / "config", rc))
  {
    error = "cannot write the Ardour configuration";
    return false;
  }
  // Each later copy runs only if the previous one succeeded, so ec holds the first copy failure.
  fs::copy_file(scriptDir / "vemlor_test_signal.lua", config / "scripts" / "vemlor_test_signal.lua",
                fs::copy_options::overwrite_existing, ec);
  if (!ec)
    fs::copy_file(scriptDir / "vemlor_float_wav.preset", config / "export" / "vemlor_float_wav.preset",
                  fs::copy_options::overwrite_existing, ec);
  if (!ec)
    fs::copy(bundle, installedBundle(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec)
  {
    error = "cannot install into " + home.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// The library is backdated ten seconds before scanning and the cache files are stamped with the
// current time afterwards, so each cache is newer than the library by whole seconds, whatever the
// file system's time resolution.
ProcessResult ArdourHome::scan(const Deadline& deadline)
{
  const fs::path library = installedBundle() / "Contents" / "x86_64-linux" / "Vemlor.so";
  std::error_code ec;
  // An older library leaves room for a cache that is newer by whole seconds.
  fs::last_write_time(library, fs::file_time_type::clock::now() - 10s, ec);
  ProcessResult result = runBounded({tools.scanner.string(), "--force", "--verbose", installedBundle().string()},
                                    environment(), workDir / "scanner.log", std::min(deadline.remaining(), 30s));
  for (const fs::path& cache : cacheFiles())
    fs::last_write_time(cache, fs::file_time_type::clock::now(), ec);
  return result;
}

// When the cache directory does not exist the iterator sets ec and yields nothing, so the result
// is simply empty.
std::vector<fs::path> ArdourHome::cacheFiles() const
{
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(home / ".cache" / "ardour7" / "vst", ec))
    if (entry.path().extension() == ".v3i")
      files.push_back(entry.path());
  return files;
}

// The job becomes a Lua file returning a table that the session script reads; with session name
// "s1" and mode "create" it is written as s1-create.job.lua and the run logs to s1-create.log.
SessionRun ArdourHome::runSession(const SessionJob& job, const Deadline& deadline)
{
  std::ostringstream lua;
  lua << "return {\n"
      << "  mode = " << luaString(job.mode) << ",\n"
      << "  session_dir = " << luaString(job.sessionDir.string()) << ",\n"
      << "  session_name = " << luaString(job.sessionName) << ",\n"
      << "  rate = " << luaNumber(job.rate) << ",\n"
      << "  frames = " << job.frames << ",\n"
      << "  export_dir = " << luaString(job.exportDir.string()) << ",\n"
      << "  export_preset = \"5d0b1c2e-7a53-4b8e-9a61-56e1f0c3a7d4\",\n" // vemlor_float_wav.preset
      << "  plugin = " << luaString(kPluginName) << ",\n"
      << "  signal = \"Vemlor Test Signal\",\n"
      << "  settings = {\n";
  for (const ParamSetting& s : job.settings)
    lua << "    { label = " << luaString(s.label) << ", value = " << luaNumber(s.value) << " },\n";
  lua << "  },\n}\n";

  const std::string stem = job.sessionName + "-" + job.mode;
  const fs::path jobFile = workDir / (stem + ".job.lua");
  SessionRun failed;
  std::error_code ec;
  fs::create_directories(job.exportDir, ec);
  // Creating the export directory and writing the job file must both succeed, or the run would
  // start without its input.
  if (ec || !writeFile(jobFile, lua.str()))
  {
    failed.errors.push_back("cannot write " + jobFile.string());
    return failed;
  }
  // With Ardour kept off its AVX-512 mixing routine (see environment()) no run should end by a
  // signal. The retry stays as a tripwire: a run that still does is repeated, and said so loudly.
  // So is a run that hangs: about one session in ten has stopped while parameters were being set
  // (seen after the plug-in began announcing latency from within the host's parameter call).
  constexpr int kTries = 5;
  ProcessResult result;
  for (int attempt = 1; attempt <= kTries; ++attempt)
  {
    // Only a "create" run clears its session and export directories before each attempt, so a
    // retry starts from nothing instead of finding a half-built session.
    if (job.mode == "create")
    {
      fs::remove_all(job.sessionDir, ec);
      fs::remove_all(job.exportDir, ec);
      fs::create_directories(job.exportDir, ec);
    }
    result = runBounded({tools.lua.string(), (scriptDir / "vemlor_session.lua").string(), jobFile.string()},
                        environment(), workDir / (stem + ".log"), std::min(deadline.remaining(), 30s));
    // Stops on a run that ended on its own, on the last attempt, or when under 20 seconds of the
    // deadline remain; only the final attempt's result is parsed.
    if ((result.signal == 0 && !result.timedOut) || attempt == kTries || deadline.remaining() < 20s)
      break;
    if (result.timedOut)
      std::fprintf(stderr, "ardour: RETRY: %s run hung and was stopped (attempt %d of %d); running it again\n",
                   stem.c_str(), attempt, kTries);
    else
      std::fprintf(stderr,
                   "ardour: RETRY: %s run ended by signal %d (attempt %d of %d) although ARDOUR_FPU_FLAGS keeps "
                   "Ardour off AVX-512; running it again\n",
                   stem.c_str(), result.signal, attempt, kTries);
  }
  return parseSessionOutput(std::move(result));
}

ProcessResult ArdourHome::runScript(const fs::path& script, const std::map<std::string, std::string>& extra,
                                    const std::string& stem, std::chrono::seconds limit, const Deadline& deadline)
{
  // Entries in extra override or add to the standard environment, e.g. a script-specific variable,
  // without losing the private home.
  std::map<std::string, std::string> env = environment();
  for (const auto& [name, value] : extra)
    env[name] = value;
  return runBounded({tools.lua.string(), script.string()}, env, workDir / (stem + ".log"),
                    std::min(deadline.remaining(), limit));
}

std::optional<Audio> readFloatWav(const fs::path& path, std::string& error)
{
  const std::string bytes = readFile(path);
  // Both readers combine bytes little-endian, as WAV stores them; the bounds are guaranteed by the
  // chunk size checks below.
  auto u16 = [&](std::size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
  {
    error = path.string() + " is not a WAV file";
    return std::nullopt;
  }
  uint32_t channels = 0, rate = 0, bits = 0, format = 0;
  std::size_t dataAt = 0, dataSize = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();)
  {
    const std::string id = bytes.substr(at, 4);
    const std::size_t size = u32(at + 4);
    // Written as a subtraction from bytes.size() because the loop already ensures at + 8 fits, so
    // a huge declared size cannot overflow the comparison.
    if (size > bytes.size() - at - 8)
    {
      error = path.string() + ": chunk " + id + " runs past the end";
      return std::nullopt;
    }
    // The standard fields sit at fixed offsets from the chunk body: format at 0, channels at 2,
    // rate at 4, bits per sample at 14.
    if (id == "fmt " && size >= 16)
    {
      format = u16(at + 8);
      channels = u16(at + 10);
      rate = u32(at + 12);
      bits = u16(at + 22);
      // Extensible: the sub-format's first two bytes are the format tag.
      if (format == 0xFFFE && size >= 40)
        format = u16(at + 32);
    }
    else if (id == "data")
    {
      dataAt = at + 8;
      dataSize = size;
    }
    // Chunks are padded to an even length, so a 5-byte chunk advances 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  // Format 3 is IEEE float; anything else, or a file without a data chunk, is rejected rather than
  // misread.
  if (format != 3 || bits != 32 || channels == 0 || rate == 0 || dataAt == 0)
  {
    error = path.string() + " is not 32-bit float audio";
    return std::nullopt;
  }
  Audio audio;
  audio.rate = rate;
  // Any trailing partial frame is dropped: 4000 data bytes over 2 channels give 500 frames of 8
  // bytes each.
  const std::size_t frames = dataSize / (4 * channels);
  audio.channels.assign(channels, std::vector<float>(frames));
  // Interleaved samples are split into one vector per channel; memcpy copies the four bytes
  // without an unaligned float load.
  for (std::size_t f = 0; f < frames; ++f)
    for (uint32_t c = 0; c < channels; ++c)
      std::memcpy(&audio.channels[c][f], bytes.data() + dataAt + 4 * (f * channels + c), 4);
  return audio;
}

// Returns RMS and peak in decibels relative to 1.0; a sine of amplitude 1 gives about -3.01 dB RMS
// and 0 dB peak, while silence or no samples give -1000.
Levels measure(const std::vector<float>& samples)
{
  double sum = 0, peak = 0;
  for (float s : samples)
  {
    sum += static_cast<double>(s) * s;
    peak = std::max(peak, std::fabs(static_cast<double>(s)));
  }
  auto db = [](double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude) : -1000.0; };
  return {samples.empty() ? -1000.0 : db(std::sqrt(sum / static_cast<double>(samples.size()))), db(peak)};
}

// Compares only the channels and samples both signals have, starting at from; with nothing in
// common the result is 0.
double maxDifference(const Audio& a, const Audio& b, std::size_t from)
{
  double worst = 0;
  for (std::size_t c = 0; c < std::min(a.channels.size(), b.channels.size()); ++c)
    for (std::size_t i = from; i < std::min(a.channels[c].size(), b.channels[c].size()); ++i)
      worst = std::max(worst, std::fabs(static_cast<double>(a.channels[c][i]) - b.channels[c][i]));
  return worst;
}

// Tries every shift from -maxLag to maxLag, pairing a[i] with b[i + lag], and keeps the smallest
// worst-case difference; maxLag 2 tries 5 shifts. Samples whose partner falls outside the overlap
// are skipped.
double maxDifferenceAligned(const Audio& a, const Audio& b, std::size_t from, int maxLag)
{
  double best = std::numeric_limits<double>::infinity();
  for (int lag = -maxLag; lag <= maxLag; ++lag)
  {
    double worst = 0;
    for (std::size_t c = 0; c < std::min(a.channels.size(), b.channels.size()); ++c)
    {
      const auto n = static_cast<std::ptrdiff_t>(std::min(a.channels[c].size(), b.channels[c].size()));
      for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(from); i < n; ++i)
      {
        const std::ptrdiff_t j = i + lag;
        if (j < 0 || j >= n)
          continue;
        worst = std::max(worst, std::fabs(static_cast<double>(a.channels[c][static_cast<std::size_t>(i)]) -
                                          b.channels[c][static_cast<std::size_t>(j)]));
      }
    }
    // With a negative maxLag no shift is tried and infinity comes back, which no tolerance
    // accepts.
    best = std::min(best, worst);
  }
  return best;
}

namespace {

// Padding and whitespace are skipped, any other non-alphabet character fails the decode. Each
// character adds 6 bits and a byte is emitted once 8 are pending: "TQ" gives 19 and 16, 12 bits,
// and the first byte is 1232 >> 4 = 77.
std::optional<std::vector<uint8_t>> decodeBase64(const std::string& text)
{
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text)
  {
    int value;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '+')
      value = 62;
    else if (c == '/')
      value = 63;
    else if (c == '=' || std::isspace(static_cast<unsigned char>(c)))
      continue;
    else
      return std::nullopt;
    // Bits older than the pending ones shift out of the 32-bit accumulator; only the low count
    // bits are ever read again.
    bits = bits << 6 | static_cast<uint32_t>(value);
    count += 6;
    if (count >= 8)
    {
      count -= 8;
      out.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return out;
}

// Builds the value from the highest byte down, so bytes {0x34, 0x12} with size 2 give 0x1234; the
// caller checks the bounds.
uint64_t littleEndian(const std::vector<uint8_t>& bytes, std::size_t at, int size)
{
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

} // namespace

std::optional<std::vector<uint8_t>> savedComponentState(const fs::path& sessionFile, const std::string& processorName,
                                                        std::string& error)
{
  const std::string xml = readFile(sessionFile);
  std::smatch processor;
  // Only the first processor with that name is used, and its state is the first chunk element
  // after its opening tag.
  const std::regex tag("<Processor [^>]*name=\"" + processorName + "\"[^>]*>");
  const bool found = std::regex_search(xml, processor, tag);
  const std::size_t open =
    found ? xml.find("<chunk>", static_cast<std::size_t>(processor.position(0))) : std::string::npos;
  const std::size_t close = open == std::string::npos ? open : xml.find("</chunk>", open);
  if (close == std::string::npos)
  {
    error = sessionFile.string() + " holds no saved state of " + processorName;
    return std::nullopt;
  }
  // Seven is the length of "<chunk>", so the decoded text is exactly what lies between the tags.
  const auto container = decodeBase64(xml.substr(open + 7, close - open - 7));
  // The preset container: "VST3", version, class id (32 characters), offset of the entry list;
  // the list: "List", entry count, then (id, offset, size) per entry.
  if (!container || container->size() < 48 || std::memcmp(container->data(), "VST3", 4) != 0)
  {
    error = "the saved state of " + processorName + " is not a preset container";
    return std::nullopt;
  }
  const std::vector<uint8_t>& bytes = *container;
  const uint64_t list = littleEndian(bytes, 40, 8);
  // Requiring 8 bytes after the offset ensures both the "List" tag and the 4-byte entry count are
  // inside the buffer.
  if (list > bytes.size() - 8 || std::memcmp(bytes.data() + list, "List", 4) != 0)
  {
    error = "the saved state of " + processorName + " has no entry list";
    return std::nullopt;
  }
  const uint64_t entries = littleEndian(bytes, static_cast<std::size_t>(list) + 4, 4);
  for (uint64_t e = 0; e < entries; ++e)
  {
    // Each entry is 20 bytes: a 4-byte id, then an 8-byte offset and an 8-byte size.
    const std::size_t entry = static_cast<std::size_t>(list) + 8 + static_cast<std::size_t>(e) * 20;
    if (entry + 20 > bytes.size())
      break;
    const uint64_t offset = littleEndian(bytes, entry + 4, 8), size = littleEndian(bytes, entry + 12, 8);
    // Only the "Comp" entry (the processor's component state) is returned, and only when its whole
    // range lies inside the container.
    if (std::memcmp(bytes.data() + entry, "Comp", 4) == 0 && offset <= bytes.size() && size <= bytes.size() - offset)
      return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
  }
  error = "the saved state of " + processorName + " has no component entry";
  return std::nullopt;
}

namespace {

using namespace vemlor::testhost;

// A setting is matched by parameter title and needs exactly one match; no match or a duplicated
// title stops everything with the count in the error.
bool applySettings(Plugin& plugin, const std::vector<ParamSetting>& settings, std::string& error)
{
  Steinberg::Vst::IEditController* controller = plugin.controller();
  for (const ParamSetting& s : settings)
  {
    Steinberg::Vst::ParameterInfo found{};
    int matches = 0;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
      Steinberg::Vst::ParameterInfo info{};
      if (controller->getParameterInfo(i, info) == Steinberg::kResultOk &&
          toUtf8(info.title, std::size(info.title)) == s.label)
      {
        found = info;
        ++matches;
      }
    }
    if (matches != 1)
    {
      error = std::to_string(matches) + " parameters have the title " + s.label;
      return false;
    }
    // Settings hold plain values, while both the controller and the processing queue take
    // normalised ones.
    const double normalized = controller->plainParamToNormalized(found.id, s.value);
    controller->setParamNormalized(found.id, normalized);
    // Setting the controller alone would not reach the audio processor, so the same change is also
    // queued for the next process call.
    plugin.addParameterChange(found.id, 0, normalized);
  }
  return true;
}

std::optional<Audio> render(Plugin& plugin, const Audio& input, const std::vector<uint8_t>& state,
                            const std::vector<ParamSetting>& settings, int blockSize, std::string& error)
{
  // An empty state means "start from defaults"; otherwise the state goes in before processing
  // starts, and the settings are applied after, so they override what the state held.
  if (!state.empty() && !plugin.setState(state))
  {
    error = "the plug-in refused the saved state";
    return std::nullopt;
  }
  ProcessConfig config;
  config.sampleRate = input.rate;
  config.maxBlockSize = blockSize;
  if (!plugin.startProcessing(config))
  {
    error = plugin.lastError();
    return std::nullopt;
  }
  if (!applySettings(plugin, settings, error))
    return std::nullopt;
  // At most two channels are rendered, matching the stereo bus the test host is driven with.
  const std::size_t channels = std::min<std::size_t>(input.channels.size(), 2);
  Audio out;
  out.rate = input.rate;
  out.channels.assign(channels, {});
  for (std::size_t done = 0; done < input.frames();)
  {
    // The last block is shorter: 1000 frames with a block size of 256 are processed as 256, 256,
    // 256 and 232.
    const std::size_t frames = std::min(static_cast<std::size_t>(blockSize), input.frames() - done);
    for (std::size_t c = 0; c < channels; ++c)
      std::copy_n(input.channels[c].begin() + static_cast<std::ptrdiff_t>(done), frames,
                  plugin.input(0, static_cast<int32>(c)));
    if (plugin.process(static_cast<int32>(frames)).result != Steinberg::kResultOk)
    {
      error = "process failed at sample " + std::to_string(done);
      return std::nullopt;
    }
    for (std::size_t c = 0; c < channels; ++c)
    {
      const double* output = plugin.output(0, static_cast<int32>(c));
      // The host's double output is narrowed to float on insertion, the same sample type the WAV
      // export holds.
      out.channels[c].insert(out.channels[c].end(), output, output + frames);
    }
    done += frames;
  }
  return out;
}

} // namespace

// Opens the bundle, creates the effect with a fresh Host, renders, and always tears the plug-in
// down and closes the bundle once it was opened, whether the render succeeded or not.
std::optional<Audio> renderWithTestHost(const fs::path& bundlePath, const Audio& input,
                                        const std::vector<uint8_t>& state, const std::vector<ParamSetting>& settings,
                                        int blockSize, std::string& error)
{
  auto bundle = Bundle::open(bundlePath.string(), error);
  if (!bundle)
    return std::nullopt;
  std::optional<Audio> rendered;
  if (const ClassInfo* info = bundle->findClass(kVstAudioEffectClass))
  {
    Host host;
    if (auto plugin = Plugin::create(*bundle, *info, host, error))
    {
      rendered = render(*plugin, input, state, settings, blockSize, error);
      plugin->teardown();
    }
  }
  else
  {
    error = "the bundle has no audio effect class";
  }
  bundle->close();
  return rendered;
}

// Loads the saved state into a fresh plug-in and reports every parameter's plain value by title;
// if two parameters share a title, the later one's value is kept.
std::optional<std::map<std::string, double>> restoredValues(const fs::path& bundlePath,
                                                            const std::vector<uint8_t>& state, std::string& error)
{
  auto bundle = Bundle::open(bundlePath.string(), error);
  if (!bundle)
    return std::nullopt;
  std::optional<std::map<std::string, double>> values;
  if (const ClassInfo* info = bundle->findClass(kVstAudioEffectClass))
  {
    Host host;
    if (auto plugin = Plugin::create(*bundle, *info, host, error))
    {
      if (plugin->setState(state))
      {
        Steinberg::Vst::IEditController* controller = plugin->controller();
        values.emplace();
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
          Steinberg::Vst::ParameterInfo p{};
          if (controller->getParameterInfo(i, p) == Steinberg::kResultOk)
            (*values)[toUtf8(p.title, std::size(p.title))] =
              controller->normalizedParamToPlain(p.id, controller->getParamNormalized(p.id));
        }
      }
      else
      {
        error = "the plug-in refused the saved state";
      }
      plugin->teardown();
    }
  }
  else
  {
    error = "the bundle has no audio effect class";
  }
  bundle->close();
  return values;
}

} // namespace vemlor::ardourtest
