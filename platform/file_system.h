// The seam to the system's files: every call the checked files and the look at the game
// make, in the programs' own terms. A call that fails gives the DOS error number that the
// run-time error report shows; 0 is success. Implemented once per system with system
// calls and nothing else (files_posix.cpp, files_win.cpp); tests put in their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// DOS error numbers used in reports and as exit codes.
enum DosError : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,       // also a directory in the way
  kFileExists = 80,        // a new file's name is taken (never reported: the name changes)
  kReadPastEnd = 100,      // a read returned fewer bytes than a record
  kDiskFull = 101,         // a write stored fewer bytes than given
  kWriteProtected = 150,   // read-only file system
  kDriveNotReady = 152,
  kWriteFault = 160,
  kReadFault = 161,
  kGeneralFailure = 162,  // any other operating system error
};

// What a failing call was doing, where the system's reason alone does not tell the DOS
// number (an I/O error is a read fault when reading, a write fault otherwise).
enum class IoDirection { kRead, kWrite, kOther };

enum class OpenMode {
  kRead,       // an existing file, for reading
  kReadWrite,  // an existing file, for reading and writing
  kWrite,      // an existing file, for writing, its content kept until written over
  kCreateNew,  // a new file for writing; kFileExists when the name is taken
};

enum class FileKind { kMissing, kRegular, kDirectory, kOther };

// What a replacement takes over from the file it replaces, as the system keeps it (POSIX:
// the permission bits, owner and group; Windows: the attributes). Filled and read by the
// system's implementation alone; above the seam it is only carried from the old file to
// the new one.
struct FileIdentity {
  uint32_t words[3] = {};
};

struct FileStatus {
  FileKind kind = FileKind::kMissing;
  uint64_t size = 0;  // of a regular file
  // Marked read-only for every writer, a mark that a replacing rename would go over
  // (Windows' read-only attribute). POSIX has no such mark: its permission bits are
  // judged by the opening for writing itself.
  bool read_only = false;
  FileIdentity identity;
};

// Files are named by paths in the system's own syntax (see PathSeparators) and, once
// open, by a handle: a small number that stands for the open file until Close.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int Open(const std::string& path, OpenMode mode, int* handle) = 0;
  // Reads up to `size` bytes at the file's position; `*got` is 0 at its end.
  virtual int Read(int handle, void* buffer, size_t size, size_t* got) = 0;
  // Writes up to `size` bytes at the file's position; `*put` may fall short of `size`.
  virtual int Write(int handle, const void* buffer, size_t size, size_t* put) = 0;
  // Moves the file's position to `offset` bytes from its start.
  virtual int Seek(int handle, uint64_t offset) = 0;
  // Puts what was written on the disk.
  virtual int Flush(int handle) = 0;
  // The handle is gone afterwards, even when the close fails.
  virtual int Close(int handle) = 0;
  virtual int Status(int handle, FileStatus* status) = 0;
  // Reserves disk space for the first `size` bytes; never shortens the file.
  virtual int Reserve(int handle, uint64_t size) = 0;
  virtual int Truncate(int handle, uint64_t size) = 0;
  // Gives the new file open at `handle` what `identity` (an old file's) says it needs to
  // stand in the old one's place. POSIX: the permission bits at once, and the owner where
  // the process may give it; Windows: the attributes once the file is closed, as a write
  // would mark it changed again.
  virtual int KeepIdentity(int handle, const FileIdentity& identity) = 0;

  // Renames `from` to `to`, replacing a file of that name.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  // What `path` names, symbolic links followed: kind kMissing (and 0) where nothing is.
  virtual int PathStatus(const std::string& path, FileStatus* status) = 0;
  // The names in `folder` ("." and ".." left out), in the system's order.
  virtual int List(const std::string& folder, std::vector<std::string>* names) = 0;
  // The name that the folder holds for the last name of `path`, where anything stands
  // there (a symbolic link pointing nowhere included): that very name on a system whose
  // names are exact (POSIX), the name as the folder spells it on one that finds names in
  // any case (Windows: "USER.CON" for ".../user.con"). False where nothing stands there.
  virtual bool StoredName(const std::string& path, std::string* name) = 0;
  // Where the symbolic link at `path` points; false when `path` is no symbolic link (so
  // always where the system follows its links itself, as Windows does).
  virtual bool ReadLink(const std::string& path, std::string* target) = 0;
  // Puts the folder's entries on the disk, after a rename in it. A folder this process
  // cannot flush, or a system whose rename is on the disk when it returns, needs nothing.
  virtual int FlushFolder(const std::string& folder) = 0;

  virtual uint32_t CurrentProcessId() = 0;
  // True only when the system says that no process has this number.
  virtual bool ProcessIsGone(uint32_t process_id) = 0;

  // The process's real file system.
  static FileSystem& Real();
};

// A file system that passes every call on to another one: the base of those that change a
// few calls (the tests' fault-injecting one, a benchmark's without flushes).
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& base) : base_(&base) {}

  int Open(const std::string& path, OpenMode mode, int* handle) override {
    return base_->Open(path, mode, handle);
  }
  int Read(int handle, void* buffer, size_t size, size_t* got) override {
    return base_->Read(handle, buffer, size, got);
  }
  int Write(int handle, const void* buffer, size_t size, size_t* put) override {
    return base_->Write(handle, buffer, size, put);
  }
  int Seek(int handle, uint64_t offset) override { return base_->Seek(handle, offset); }
  int Flush(int handle) override { return base_->Flush(handle); }
  int Close(int handle) override { return base_->Close(handle); }
  int Status(int handle, FileStatus* status) override {
    return base_->Status(handle, status);
  }
  int Reserve(int handle, uint64_t size) override { return base_->Reserve(handle, size); }
  int Truncate(int handle, uint64_t size) override { return base_->Truncate(handle, size); }
  int KeepIdentity(int handle, const FileIdentity& identity) override {
    return base_->KeepIdentity(handle, identity);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return base_->Rename(from, to);
  }
  int Remove(const std::string& path) override { return base_->Remove(path); }
  int PathStatus(const std::string& path, FileStatus* status) override {
    return base_->PathStatus(path, status);
  }
  int List(const std::string& folder, std::vector<std::string>* names) override {
    return base_->List(folder, names);
  }
  bool StoredName(const std::string& path, std::string* name) override {
    return base_->StoredName(path, name);
  }
  bool ReadLink(const std::string& path, std::string* target) override {
    return base_->ReadLink(path, target);
  }
  int FlushFolder(const std::string& folder) override { return base_->FlushFolder(folder); }
  uint32_t CurrentProcessId() override { return base_->CurrentProcessId(); }
  bool ProcessIsGone(uint32_t process_id) override {
    return base_->ProcessIsGone(process_id);
  }

 protected:
  FileSystem& base() const { return *base_; }

 private:
  FileSystem* base_;
};

// The characters that separate the names of a path on this system, the one that joins
// them first: "/" on POSIX, "\\/" on Windows.
std::string_view PathSeparators();

}  // namespace platform
