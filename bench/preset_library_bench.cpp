// What a new instance costs with a large preset library: the bundle loaded once by the test host, a
// user preset folder of 0 or 20,000 files under a temporary data folder, and the time of creating and
// tearing down one instance, as a host does when a session opens many of them. Then the folder walk
// itself on the two shapes of tree, a chain of folders and as many side by side, with short names and
// with names of the longest length a folder may have, in time and bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "product/patch/preset_library_cache.h"
#include "tests/host/allocation_counter.h"
#include "tests/host/test_host.h"

namespace {

namespace fs = std::filesystem;
using namespace vemlor::testhost;

constexpr int kGroups = 40;

const char* bundlePath()
{
  const char* other = std::getenv("VEMLOR_BENCH_BUNDLE");
  return other && *other ? other : VEMLOR_BUNDLE_PATH;
}

// A data folder of its own, with `count` preset files spread over 40 group folders.
class Library
{
public:
  explicit Library(int count)
  {
    char pattern[] = "/tmp/vemlor-preset-bench-XXXXXX";
    if (!::mkdtemp(pattern))
      return;
    mRoot = pattern;
    const fs::path presets = mRoot / "Vemlor" / "Presets";
    fs::create_directories(presets);
    for (int i = 0; i < count; ++i)
    {
      const fs::path group = presets / ("Group " + std::to_string(i % kGroups));
      if (i < kGroups)
        fs::create_directory(group);
      std::ofstream(group / ("Preset " + std::to_string(i) + ".fxp"), std::ios::binary) << "CcnK";
    }
    // A library the user built earlier, not one being written while the instance scans it.
    const auto earlier = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(mRoot))
      if (e.is_directory())
        fs::last_write_time(e.path(), earlier);
    fs::last_write_time(mRoot, earlier);
  }
  ~Library()
  {
    std::error_code ec;
    if (!mRoot.empty())
      fs::remove_all(mRoot, ec);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const fs::path& root() const { return mRoot; }

private:
  fs::path mRoot;
};

void BM_NewInstance(benchmark::State& state)
{
  const Library library(static_cast<int>(state.range(0)));
  if (library.root().empty())
  {
    state.SkipWithError("no temporary folder");
    return;
  }
  ::setenv("XDG_DATA_HOME", library.root().c_str(), 1);
  Host host;
  std::string error;
  std::unique_ptr<Bundle> bundle = Bundle::open(bundlePath(), error);
  const ClassInfo* info = bundle ? bundle->findClass("Audio Module Class") : nullptr;
  if (!info)
  {
    state.SkipWithError(error.empty() ? "no audio class" : error.c_str());
    return;
  }
  // The first instance of a process reads the library; the loop measures the ones after it.
  const auto start = std::chrono::steady_clock::now();
  if (std::unique_ptr<Plugin> first = Plugin::create(*bundle, *info, host, error))
    first->teardown();
  state.counters["first_ms"] =
    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  for (auto _ : state)
  {
    std::unique_ptr<Plugin> plugin = Plugin::create(*bundle, *info, host, error);
    if (!plugin)
    {
      state.SkipWithError(error.c_str());
      break;
    }
    plugin->teardown();
  }
  bundle->close();
  ::unsetenv("XDG_DATA_HOME");
}
BENCHMARK(BM_NewInstance)->ArgName("presets")->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

enum Shape
{
  kWide,            // every folder directly in the source folder
  kChain,           // each folder inside the one before, read down to the walk's depth budget
  kChainUnbudgeted, // the same chain read to the bottom
  kLongWide,        // folders with 255-byte names side by side, a preset in each
  kLongChain        // the same folders each inside the one before, a preset in each
};

bool isChain(Shape shape) { return shape == kChain || shape == kChainUnbudgeted || shape == kLongChain; }
bool isLong(Shape shape) { return shape == kLongWide || shape == kLongChain; }

// Writes a preset file into the open folder; false when it could not.
bool writePreset(int folder, const std::string& name)
{
  const int file = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  const bool written = file >= 0 && ::write(file, "CcnK", 4) == 4;
  if (file >= 0)
    ::close(file);
  return written;
}

// A source folder with `folders` folders below it in one of the shapes, named like a user's
// ("Folder 1234", or that filled up to 255 bytes, the most a name may have), and one preset in the
// last folder made or, with the long names, in every folder. Built and taken down a level at a time
// relative to the level above, so the chain's paths may pass the system's limit.
class FolderTree
{
public:
  FolderTree(Shape shape, int folders)
  {
    char pattern[] = "/tmp/vemlor-preset-walk-XXXXXX";
    if (!::mkdtemp(pattern))
      return;
    mRoot = pattern;
    mChain = isChain(shape);
    bool written = true;
    int fd = ::open(pattern, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < folders && fd >= 0; ++i)
    {
      std::string name = "Folder " + std::to_string(i);
      if (isLong(shape))
        name.resize(255, '.');
      mNames.push_back(name);
      ::mkdirat(fd, name.c_str(), 0755);
      if (isLong(shape))
      {
        const int inside = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        written = written && inside >= 0 && writePreset(inside, "Preset " + std::to_string(i) + ".fxp");
        if (inside >= 0)
          ::close(inside);
      }
      if (mChain || i + 1 == folders)
      {
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
      }
    }
    if (fd >= 0)
    {
      mReady = written && (isLong(shape) || writePreset(fd, "Preset.fxp"));
      ::close(fd);
    }
  }
  // The chain is moved up to the source folder a level at a time first: removing it as it is would
  // need paths past the limit.
  ~FolderTree()
  {
    if (mRoot.empty())
      return;
    if (mChain)
    {
      const int root = ::open(mRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int fd = ::dup(root);
      for (size_t i = 0; i < mNames.size() && fd >= 0; ++i)
      {
        const int next = ::openat(fd, mNames[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (i > 0)
          ::renameat(fd, mNames[i].c_str(), root, mNames[i].c_str());
        ::close(fd);
        fd = next;
      }
      if (fd >= 0)
        ::close(fd);
      ::close(root);
    }
    std::error_code ec;
    fs::remove_all(mRoot, ec);
  }
  FolderTree(const FolderTree&) = delete;
  FolderTree& operator=(const FolderTree&) = delete;

  bool ready() const { return mReady; }
  std::string root() const { return mRoot.string(); }

private:
  fs::path mRoot;
  std::vector<std::string> mNames;
  bool mChain = false;
  bool mReady = false;
};

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM"), or -1.
int64_t statusBytes(const char* field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.starts_with(prefix))
      return std::atoll(line.c_str() + prefix.size()) * 1024;
  return -1;
}

// What the work of an iteration cost in memory: the heap allocations it made, how far it raised the
// process's resident size at its peak (the peak is reset first, freed heap handed back), and the heap
// bytes its result holds.
class MemoryUse
{
public:
  MemoryUse()
  {
    ::malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w"))
    {
      std::fputs("5", f); // resets the peak resident size to the current one
      std::fclose(f);
    }
    mResident = statusBytes("VmRSS");
    mHeap = heapInUse();
    vemlor::testhost::beginCountingAllocations();
  }
  // Read while the result is still held.
  void finish(benchmark::State& state)
  {
    const auto allocations = static_cast<double>(vemlor::testhost::endCountingAllocations());
    const int64_t held = heapInUse() - mHeap;
    const int64_t peak = statusBytes("VmHWM") - mResident;
    state.counters["allocs"] = std::max(state.counters["allocs"].value, allocations);
    state.counters["held_MB"] = std::max(state.counters["held_MB"].value, static_cast<double>(held) / 1e6);
    state.counters["peak_rss_MB"] = std::max(state.counters["peak_rss_MB"].value, static_cast<double>(peak) / 1e6);
  }

private:
  static int64_t heapInUse()
  {
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<int64_t>(m.uordblks + m.hblkhd);
  }

  int64_t mResident = 0;
  int64_t mHeap = 0;
};

zarvo::PresetFolderWalkOptions walkOptions(Shape shape)
{
  zarvo::PresetFolderWalkOptions options;
  if (shape == kChainUnbudgeted)
    options.maxDepth = INT_MAX;
  return options;
}

// The first instance of a process: the walk of the user preset folder.
void BM_PresetWalk(benchmark::State& state)
{
  const auto shape = static_cast<Shape>(state.range(0));
  const FolderTree tree(shape, static_cast<int>(state.range(1)));
  if (!tree.ready())
  {
    state.SkipWithError("the folders could not be made");
    return;
  }
  const zarvo::PresetFolderWalkOptions options = walkOptions(shape);
  for (auto _ : state)
  {
    state.PauseTiming();
    MemoryUse memory;
    state.ResumeTiming();
    const zarvo::PresetFolderScan scan = zarvo::walkPresetFolder({tree.root(), "", false}, options);
    state.PauseTiming();
    memory.finish(state);
    state.ResumeTiming();
    state.counters["folders_read"] = static_cast<double>(scan.folders.size());
    state.counters["presets"] = static_cast<double>(scan.presets.size());
  }
}

// Every later instance: whether the walk still holds.
void BM_PresetUnchanged(benchmark::State& state)
{
  const auto shape = static_cast<Shape>(state.range(0));
  const FolderTree tree(shape, static_cast<int>(state.range(1)));
  if (!tree.ready())
  {
    state.SkipWithError("the folders could not be made");
    return;
  }
  const zarvo::PresetFolderScan scan = zarvo::walkPresetFolder({tree.root(), "", false}, walkOptions(shape));
  for (auto _ : state)
  {
    state.PauseTiming();
    MemoryUse memory;
    state.ResumeTiming();
    const bool unchanged = zarvo::presetFolderUnchanged(scan);
    state.PauseTiming();
    memory.finish(state);
    state.ResumeTiming();
    if (!unchanged)
    {
      state.SkipWithError("the folders changed");
      break;
    }
  }
}

// A new instance whose user preset folder is one of the trees: the walk and the instance's list, what
// an instance holds after it. The tree's time stamp is set to now before each iteration, so every
// instance walks it again (the walk is shared only while the folders are unchanged).
void BM_InstanceOverTree(benchmark::State& state)
{
  const auto shape = static_cast<Shape>(state.range(0));
  const FolderTree tree(shape, static_cast<int>(state.range(1)));
  char pattern[] = "/tmp/vemlor-preset-data-XXXXXX";
  if (!tree.ready() || !::mkdtemp(pattern))
  {
    state.SkipWithError("the folders could not be made");
    return;
  }
  const fs::path data = pattern;
  fs::create_directories(data / "Vemlor");
  fs::create_directory_symlink(tree.root(), data / "Vemlor" / "Presets");
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  Host host;
  std::string error;
  std::unique_ptr<Bundle> bundle = Bundle::open(bundlePath(), error);
  const ClassInfo* info = bundle ? bundle->findClass("Audio Module Class") : nullptr;
  for (auto _ : state)
  {
    if (!info)
    {
      state.SkipWithError(error.empty() ? "no audio class" : error.c_str());
      break;
    }
    state.PauseTiming();
    ::utimensat(AT_FDCWD, tree.root().c_str(), nullptr, 0);
    MemoryUse memory;
    state.ResumeTiming();
    std::unique_ptr<Plugin> plugin = Plugin::create(*bundle, *info, host, error);
    state.PauseTiming();
    memory.finish(state);
    state.ResumeTiming();
    if (!plugin)
    {
      state.SkipWithError(error.c_str());
      break;
    }
    plugin->teardown();
  }
  if (bundle)
    bundle->close();
  ::unsetenv("XDG_DATA_HOME");
  std::error_code ec;
  fs::remove_all(data, ec);
}
BENCHMARK(BM_InstanceOverTree)
  ->ArgNames({"shape", "folders"})
  ->Args({kLongWide, 2047})
  ->Args({kLongChain, 2047})
  ->Unit(benchmark::kMillisecond)
  ->MinTime(0.5);

void treeShapes(benchmark::internal::Benchmark* b)
{
  b->ArgNames({"shape", "folders"});
  for (int folders : {1000, 3000, 10000})
    for (int shape : {kWide, kChain, kChainUnbudgeted})
      b->Args({shape, folders});
}
// 2,047 folders of 255-byte names, a preset in each: side by side, and as one chain whose deepest
// path is about 520,000 bytes.
void longNames(benchmark::internal::Benchmark* b)
{
  b->ArgNames({"shape", "folders"});
  for (int shape : {kLongWide, kLongChain})
    b->Args({shape, 2047});
}
BENCHMARK(BM_PresetWalk)->Apply(treeShapes)->Apply(longNames)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PresetUnchanged)->Apply(treeShapes)->Apply(longNames)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

BENCHMARK_MAIN();
