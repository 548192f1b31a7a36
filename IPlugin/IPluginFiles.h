// Whole-file reads with a size cap and writes that never leave a half-written file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "IPlugin/IByteChunk.h"

namespace plugkit {

// What loading or saving a file came to, for the editor to tell the user.
enum class EFileResult
{
  kOk,
  kUnreadable, // missing, not a regular file, or a read error
  kNotOurs,    // readable, but larger than any file of its kind or not of its format
  kWriteFailed // nothing was replaced: the previous file, if any, is as it was
};

// Owns an open file descriptor and closes it on every path out of a scope.
class FileDescriptor
{
public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd)
    : mFd(fd)
  {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return mFd; }
  // Closes the one held and takes fd (-1: none).
  void reset(int fd = -1)
  {
    if (mFd >= 0)
      ::close(mFd);
    mFd = fd;
  }
  // Closes now; false when the close reported an error (a delayed write failure).
  bool close()
  {
    const int fd = mFd;
    mFd = -1;
    return ::close(fd) == 0;
  }

private:
  int mFd = -1;
};

// Main thread (never the audio thread). Writes bytes to a new file beside path (same folder, a unique
// hidden name), flushes it to the disk and renames it over path, so a crash, a full disk or a
// concurrent reader only ever sees the old file or the whole new one. A target that is a symbolic
// link has its link target replaced; an existing file's permission bits are kept. A target (or link
// target) that exists and is not a regular file (a folder, device, pipe or socket) is refused before
// anything is created. On failure the temporary file is removed. The folder must exist.
EFileResult WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Main thread. The whole content of a regular file of at most maxBytes into out: kUnreadable when it
// cannot be opened or read or is not a regular file (a named pipe is refused without waiting for a
// writer), kNotOurs when it is larger than maxBytes (nothing read). out is left empty unless the
// result is kOk.
EFileResult ReadFileCapped(const std::filesystem::path& path, std::size_t maxBytes, std::string& out);

// Main thread. open(2) for a path of any length: one longer than the system's path limit is opened a
// piece at a time, each piece relative to the folder the one before it opened, so that folders
// nested deeper than the limit can still be read. Close-on-exec is always added; -1 with errno set.
int OpenAnyLength(const char* path, int flags);

// The same for the framework's binary files; a null or empty path is unreadable or fails the write.
EFileResult WriteFileAtomic(const char* path, const IByteChunk& bytes);
EFileResult ReadFileCapped(const char* path, std::size_t maxBytes, IByteChunk& out);

} // namespace plugkit
