// A chain of folders as deep as a test needs, also past the system's path limit.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace zarvo::test {

// A chain of folders built and taken down one level at a time, relative to the level above, so its
// paths may pass the system's limit; files are written into chosen levels.
class FolderChain
{
public:
  FolderChain(const std::filesystem::path& root, int depth, const std::string& stem)
    : mRoot(root)
    , mDepth(depth)
  {
    std::filesystem::create_directories(root);
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < depth && fd >= 0; ++level)
    {
      const std::string name = stem + std::to_string(level);
      mNames.push_back(name);
      ::mkdirat(fd, name.c_str(), 0755);
      const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = next;
    }
    if (fd >= 0)
      ::close(fd);
  }
  // Every folder moved up to the root, so that the temporary folder can be removed as usual.
  ~FolderChain()
  {
    const int root = ::open(mRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int fd = ::dup(root);
    for (int level = 0; level < mDepth && fd >= 0; ++level)
    {
      const int next = ::openat(fd, mNames[static_cast<size_t>(level)].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::renameat(fd, mNames[static_cast<size_t>(level)].c_str(), root, ("flat" + std::to_string(level)).c_str());
      ::close(fd);
      fd = next;
    }
    if (fd >= 0)
      ::close(fd);
    ::close(root);
  }
  FolderChain(const FolderChain&) = delete;
  FolderChain& operator=(const FolderChain&) = delete;

  // The folder `levels` deep below the root (0: the root), as a path.
  std::string folder(int levels) const
  {
    std::string path = mRoot.string();
    for (int level = 0; level < levels; ++level)
      path += "/" + mNames[static_cast<size_t>(level)];
    return path;
  }
  // The group of a preset `levels` deep, with the given label in front.
  std::string group(int levels, const std::string& label) const
  {
    std::string out = label;
    for (int level = 0; level < levels; ++level)
      out += (out.empty() ? "" : "/") + mNames[static_cast<size_t>(level)];
    return out;
  }
  // Writes a file into the folder `levels` deep; false when it could not.
  bool write(int levels, const std::string& name, const std::string& bytes) const
  {
    const int fd = open(levels);
    if (fd < 0)
      return false;
    const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::close(fd);
    if (file < 0)
      return false;
    const bool ok = ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(file);
    return ok;
  }
  // Puts a new empty folder in place of the one `levels` deep (1 or more), which moves out of the
  // chain to "aside" beside the root.
  bool replace(int levels) const
  {
    const int fd = open(levels - 1);
    const char* name = mNames[static_cast<size_t>(levels - 1)].c_str();
    const std::filesystem::path aside = mRoot.parent_path() / "aside";
    const bool ok = fd >= 0 && ::renameat(fd, name, AT_FDCWD, aside.c_str()) == 0 && ::mkdirat(fd, name, 0755) == 0;
    if (fd >= 0)
      ::close(fd);
    return ok;
  }
  // Every folder of the chain changed at one time long past, as a library the user built earlier.
  void age() const
  {
    const timespec then{1577836800, 0}; // 2020-01-01
    const timespec times[2] = {then, then};
    ::utimensat(AT_FDCWD, mRoot.c_str(), times, 0);
    for (int level = 0; level < mDepth; ++level)
    {
      const int fd = open(level);
      ::utimensat(fd, mNames[static_cast<size_t>(level)].c_str(), times, AT_SYMLINK_NOFOLLOW);
      ::close(fd);
    }
  }

private:
  // A descriptor of the folder `levels` deep, or -1.
  int open(int levels) const
  {
    int fd = ::open(mRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < levels && fd >= 0; ++level)
    {
      const int next = ::openat(fd, mNames[static_cast<size_t>(level)].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = next;
    }
    return fd;
  }

  std::filesystem::path mRoot;
  int mDepth;
  std::vector<std::string> mNames;
};

} // namespace zarvo::test
