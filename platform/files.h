// Checked files in one folder, as the DOS programs used them: every operation is tested
// and a failure ends the program with the run-time error report and the DOS error number.
// Saving never loses data: an output file is written to a temporary file beside its
// target and renamed over it only once complete, flushed and closed; the folder is then
// flushed too, so that the rename survives a power cut. Only regular files are read or
// replaced: a device, FIFO or socket of that name is refused with 5.
// Written once for every system, on the file system seam (file_system.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/program_end.h"

namespace platform {

// How a file is named where it stands in no case yet: in lower case, as DOS programs
// named their files ("user.con"), or as given (a game's own name for its file).
enum class NewName { kLowerCase, kAsGiven };

// A folder whose file names meet the file system as DOS met them: an existing file whose
// name differs only in case ("USER.CON" for "user.con") is the one read and replaced; a
// new file is created only where none exists. Symbolic links are followed.
class Folder {
 public:
  // A folder whose names are listed anew for every lookup that needs them.
  explicit Folder(std::string path = ".", FileSystem& fs = FileSystem::Real());

  // This folder for a run of lookups while nothing changes in it (the look at a start,
  // before anything is written): its names are listed at most once, by the first FindName
  // that needs them, and that list answers every later one, of this Folder and of its
  // copies. Answers as the folder's own would, only without listing it again.
  Folder ListedOnce() const;

  // The name that `name` means in this folder as it stands there: that very name, else
  // the one that differs only in case (the first in sorted order of several);
  // std::nullopt when there is neither.
  std::optional<std::string> FindName(std::string_view name) const;

  // The path of the file that `name` means in this folder: FindName's, else `name` named
  // as `new_name` says; symbolic links followed to the name finally read or replaced.
  std::string Resolve(std::string_view name, NewName new_name = NewName::kLowerCase) const;
  // Whether anything stands under `name` in this folder, in any case.
  bool Exists(std::string_view name) const { return FindName(name).has_value(); }

  FileSystem& fs() const { return *fs_; }
  const std::string& path() const { return path_; }

 private:
  // The folder's names as a ListedOnce Folder's first need listed them.
  struct Listing {
    bool listed = false;
    int error = 0;  // of the listing
    std::vector<std::string> names;
  };

  std::string path_;
  FileSystem* fs_;
  std::shared_ptr<Listing> listing_;  // null: listed anew each time
};

// An existing file opened for reading and writing (a read-only file is refused with 5, and
// so is anything but a regular file: a FIFO or a device is never opened, so a read never
// waits).
class InputFile {
 public:
  static InputFile Open(const Folder& folder, std::string_view name,
                        CheckSite site = CheckSite::Here());
  // Reads exactly record.size() bytes; fewer ends the program with 100.
  void ReadRecord(std::span<uint8_t> record, CheckSite site = CheckSite::Here());
  // Reads until `bytes` is full or the file ends; returns how many bytes were read.
  size_t ReadUpTo(std::span<uint8_t> bytes, CheckSite site = CheckSite::Here());
  void Close(CheckSite site = CheckSite::Here());

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  ~InputFile();

 private:
  InputFile(FileSystem& fs, int handle) : fs_(&fs), handle_(handle) {}
  FileSystem* fs_;
  int handle_;
};

// A file being created or replaced. Create refuses what DOS refused (a read-only file or a
// directory of that name: 5) at once, and anything else that is not a regular file (a
// device, FIFO or socket: 5) before anything is written; a symbolic link to a regular
// file is followed and its target replaced. The content goes to a temporary file in the
// same folder ("<name>.tmp-<pid>-<n>") that Close flushes to disk and renames over the
// target, the replacement keeping what the old file's identity needs (its permission
// bits, or its attributes), then flushes the folder. A failure anywhere removes the
// temporary file and leaves the old file exactly as it was.
// Temporary files of this naming for the same target whose writer process is gone (a
// save killed outright) are removed when the next save starts.
// One case is not loss-free: where the folder refuses the temporary file (5) but the
// target itself is a writable regular file, the target is rewritten in place at Close
// (its new size reserved first, so that a full disk fails before a byte changes); an I/O
// error in the middle of that rewrite leaves it damaged.
class OutputFile {
 public:
  static OutputFile Create(const Folder& folder, std::string_view name,
                           NewName new_name = NewName::kLowerCase,
                           CheckSite site = CheckSite::Here());
  // The line's bytes as they are, then CR LF.
  void WriteLine(std::string_view line, CheckSite site = CheckSite::Here());
  void WriteRecord(std::span<const uint8_t> record, CheckSite site = CheckSite::Here());
  // The bytes as they are, line ends included (a text written whole).
  void WriteBytes(std::string_view bytes, CheckSite site = CheckSite::Here());
  void Close(CheckSite site = CheckSite::Here());

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile();  // an uncommitted temporary file is removed

 private:
  OutputFile() = default;
  FileSystem* fs_ = nullptr;
  int handle_ = -1;
  std::string target_;
  std::string temp_;
  std::string buffer_;
  // The whole content is held until Close, which rewrites the target in place.
  bool in_place_ = false;

  // Writes out the buffer; a failure ends the program (after Discard).
  void Flush(CheckSite site);
  // Closes and removes the temporary file: the target stays as it was.
  void Discard() noexcept;
  // Close's end in place: reserve, write, truncate, flush.
  void RewriteInPlace(CheckSite site);
  [[noreturn]] void Fail(int number, CheckSite site);
};

// A regular file read for a look that may find nothing (the game's scripts and GRP): a
// failure is an answer here, never the end of the program. Nothing but a regular file is
// opened (a FIFO or device never is, so a read never waits). Read in pieces through a
// buffer of its own.
class FileReader {
 public:
  static constexpr size_t kBufferBytes = 4096;

  // std::nullopt when `path` is not a regular file that can be opened for reading.
  static std::optional<FileReader> Open(FileSystem& fs, const std::string& path);

  uint64_t size() const { return size_; }

  // The next bytes of the file, at most `most` and at most kBufferBytes: valid until the
  // next call, empty at the end of the file; std::nullopt when the file cannot be read.
  std::optional<std::string_view> Next(size_t most = kBufferBytes);

  // Exactly `size` bytes into `out`; false when the file cannot be read or ends before.
  bool Read(char* out, size_t size);

  // Goes on reading at `offset` bytes from the start; false when the system refuses.
  bool Seek(uint64_t offset);

  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&&) = delete;
  ~FileReader();

 private:
  FileReader(FileSystem& fs, int handle, uint64_t size);
  FileSystem* fs_;
  int handle_;
  uint64_t size_;
  // Filled by reads only, so never cleared first; no larger than the file needs.
  std::unique_ptr<char[]> buffer_;
  size_t buffer_size_;
  size_t start_ = 0;  // of what the buffer holds not yet handed out
  size_t end_ = 0;
};

}  // namespace platform
