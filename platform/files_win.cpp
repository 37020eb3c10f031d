// Checked files on Windows: Win32 handles and wide-character names. Every failure becomes
// the DOS error number and the run-time error report. The file system's calls fail with
// the reason in the thread's last error (GetLastError), not in errno.

#include <fcntl.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/temporary_name.h"
#include "platform/windows_error.h"

namespace platform {
namespace {

// The buffer of an output file is written out once it holds this much.
constexpr size_t kFlushThreshold = 64 * 1024;
// Windows reads and writes at most this much in one call.
constexpr size_t kMaxTransfer = 1u << 30;

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                      length);
  return wide;
}

std::string Narrow(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.pop_back();  // the terminating NUL
  return narrow;
}

// The file system's descriptors are slots of this table of open handles.
class RealFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t /*mode*/) override {
    DWORD access = 0;
    switch (flags & (O_RDONLY | O_WRONLY | O_RDWR)) {
      case O_WRONLY: access = GENERIC_WRITE; break;
      case O_RDWR: access = GENERIC_READ | GENERIC_WRITE; break;
      default: access = GENERIC_READ; break;
    }
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) != 0) disposition = (flags & O_EXCL) != 0 ? CREATE_NEW : OPEN_ALWAYS;
    const HANDLE handle =
        CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    for (size_t slot = 0; slot < handles_.size(); ++slot) {
      if (handles_[slot] == INVALID_HANDLE_VALUE) {
        handles_[slot] = handle;
        return static_cast<int>(slot);
      }
    }
    handles_.push_back(handle);
    return static_cast<int>(handles_.size() - 1);
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    DWORD got = 0;
    if (!ReadFile(HandleOf(fd), buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got,
                  nullptr)) {
      return -1;
    }
    return static_cast<ssize_t>(got);
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    DWORD put = 0;
    if (!WriteFile(HandleOf(fd), buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &put,
                   nullptr)) {
      return -1;
    }
    return static_cast<ssize_t>(put);
  }
  int Fsync(int fd) override { return FlushFileBuffers(HandleOf(fd)) ? 0 : -1; }
  int Close(int fd) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
      SetLastError(ERROR_INVALID_HANDLE);
      return -1;
    }
    handles_[static_cast<size_t>(fd)] = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) ? 0 : -1;
  }
  // Replaces an existing target, and is on the disk when it returns.
  int Rename(const std::string& from, const std::string& to) override {
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : -1;
  }
  int Unlink(const std::string& path) override {
    return DeleteFileW(Wide(path).c_str()) ? 0 : -1;
  }
  // The file's attributes, not POSIX permission bits, carry its read-only flag: the
  // replacement takes them over by name (see OutputFile::Close).
  int Fchmod(int /*fd*/, mode_t /*mode*/) override { return 0; }
  // Never shrinks the file: an allocation below its end would cut it there. Where the
  // system has no allocation call (wine says ERROR_CALL_NOT_IMPLEMENTED), the space
  // beyond the old end is written with zeros instead, the file position kept.
  int Reserve(int fd, off_t size) override {
    const HANDLE handle = HandleOf(fd);
    LARGE_INTEGER end;
    if (!GetFileSizeEx(handle, &end)) return -1;
    if (size <= end.QuadPart) return 0;
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = size;
    if (SetFileInformationByHandle(handle, FileAllocationInfo, &allocation, sizeof allocation)) {
      return 0;
    }
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return -1;
    LARGE_INTEGER here{};
    if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &here, FILE_CURRENT) ||
        !SetFilePointerEx(handle, end, nullptr, FILE_BEGIN)) {
      return -1;
    }
    const std::vector<char> zeros(kFlushThreshold, '\0');
    for (int64_t left = size - end.QuadPart; left > 0;) {
      DWORD put = 0;
      const auto chunk = static_cast<DWORD>(std::min<int64_t>(left, kFlushThreshold));
      if (!WriteFile(handle, zeros.data(), chunk, &put, nullptr)) return -1;
      if (put == 0) {
        SetLastError(ERROR_DISK_FULL);
        return -1;
      }
      left -= put;
    }
    return SetFilePointerEx(handle, here, nullptr, FILE_BEGIN) ? 0 : -1;
  }
  int Truncate(int fd, off_t size) override {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    return SetFileInformationByHandle(HandleOf(fd), FileEndOfFileInfo, &end, sizeof end) ? 0
                                                                                          : -1;
  }
  // A console, printer port or NUL is a character device, a pipe a FIFO; only a file on a
  // disk is a regular file (or a folder).
  int Fstat(int fd, struct stat* status) override {
    std::memset(status, 0, sizeof *status);
    SetLastError(NO_ERROR);
    switch (GetFileType(HandleOf(fd))) {
      case FILE_TYPE_DISK: break;
      case FILE_TYPE_CHAR: status->st_mode = S_IFCHR; return 0;
      case FILE_TYPE_PIPE: status->st_mode = S_IFIFO; return 0;
      default:
        if (GetLastError() != NO_ERROR) return -1;
        return 0;  // a kind of its own: neither regular nor anything else
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(HandleOf(fd), &info)) return -1;
    status->st_mode = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? S_IFDIR : S_IFREG;
    status->st_size = static_cast<decltype(status->st_size)>(
        (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    return 0;
  }

 private:
  HANDLE HandleOf(int fd) const {
    if (fd < 0 || static_cast<size_t>(fd) >= handles_.size()) return INVALID_HANDLE_VALUE;
    return handles_[static_cast<size_t>(fd)];
  }
  std::vector<HANDLE> handles_;
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/' || folder.back() == '\\') return folder + std::string(name);
  return folder + "\\" + std::string(name);
}

uint32_t LastError() { return static_cast<uint32_t>(GetLastError()); }

int LastDosError(IoDirection direction) { return DosErrorFromWindowsError(LastError(), direction); }

// Refuses what was opened unless it is a file on a disk: a device (NUL, CON, COM1) or a
// pipe is closed again with 5 before a byte is read or written.
void RefuseUnlessDiskFile(FileSystem& fs, int fd, CheckSite site) {
  struct stat status;
  if (fs.Fstat(fd, &status) != 0) {
    const int number = LastDosError(IoDirection::kOther);
    fs.Close(fd);
    RunTimeError(number, site);
  }
  if (!S_ISREG(status.st_mode)) {
    fs.Close(fd);
    RunTimeError(kAccessDenied, site);
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Removes the temporary files of earlier saves of `target` whose writer is gone (a save
// killed outright leaves its temporary file). A process number no process has makes
// OpenProcess fail with ERROR_INVALID_PARAMETER; any other answer (a live process, one
// this user may not look at) keeps the file, and so does a folder of that name.
void RemoveStaleTemporaries(FileSystem& fs, const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string stem = Lower(target.substr(folder.size()) + ".tmp-");
  std::vector<std::string> stale;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(target + ".tmp-*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::string name = Narrow(found.cFileName);
    const uint32_t writer = WriterOfTemporary(Lower(name), stem);
    if (writer == 0 || writer == GetCurrentProcessId()) continue;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, writer);
    if (process != nullptr) {
      CloseHandle(process);
      continue;
    }
    if (GetLastError() == ERROR_INVALID_PARAMETER) stale.push_back(folder + name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::string& path : stale) fs.Unlink(path);
}

}  // namespace

// The base class's own calls: nothing to ask without a Win32 handle.
int FileSystem::Fstat(int /*fd*/, struct stat* /*status*/) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

int FileSystem::Reserve(int /*fd*/, off_t /*size*/) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

int FileSystem::Truncate(int /*fd*/, off_t /*size*/) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

FileSystem& FileSystem::Real() {
  static RealFileSystem real;
  return real;
}

Folder::Folder(std::string path, FileSystem& fs) : path_(std::move(path)), fs_(&fs) {}

// Names are compared without case by Windows itself; the name is resolved to the one on
// the disk so that a replacement keeps it ("USER.CON" stays in capitals).
std::string Folder::Resolve(std::string_view name) const {
  const std::string path = Join(path_, name);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return Join(path_, Lower(name));
  FindClose(search);
  const std::string on_disk = Narrow(found.cFileName);
  return on_disk.empty() ? path : Join(path_, on_disk);
}

// ---- InputFile

InputFile InputFile::Open(const Folder& folder, std::string_view name, CheckSite site) {
  const std::string path = folder.Resolve(name);
  const int fd = folder.fs().Open(path, O_RDWR, 0);
  if (fd < 0) RunTimeError(LastDosError(IoDirection::kOther), site);
  RefuseUnlessDiskFile(folder.fs(), fd, site);
  return InputFile(folder.fs(), fd);
}

void InputFile::ReadRecord(std::span<uint8_t> record, CheckSite site) {
  size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = fs_->Read(fd_, record.data() + done, record.size() - done);
    if (n < 0) RunTimeError(LastDosError(IoDirection::kRead), site);
    if (n == 0) RunTimeError(kReadPastEnd, site);
    done += static_cast<size_t>(n);
  }
}

void InputFile::Close(CheckSite site) {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && fs_->Close(fd) != 0) RunTimeError(LastDosError(IoDirection::kOther), site);
}

// ---- OutputFile

OutputFile OutputFile::Create(const Folder& folder, std::string_view name, CheckSite site) {
  FileSystem& fs = folder.fs();
  const std::string target = folder.Resolve(name);

  // What DOS refused when it created the file is refused here, before anything is
  // written: a read-only file or a directory of that name, and, as DOS replaced none of
  // them, a device or a pipe. The read-only flag is looked at explicitly: a replacing
  // rename would go over it.
  bool exists = false;
  const DWORD attributes = GetFileAttributesW(Wide(target).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    RunTimeError(kAccessDenied, site);
  }
  const int probe = fs.Open(target, O_WRONLY, 0);
  if (probe >= 0) {
    RefuseUnlessDiskFile(fs, probe, site);
    exists = true;
    fs.Close(probe);
  } else if (LastError() != ERROR_FILE_NOT_FOUND) {
    RunTimeError(LastDosError(IoDirection::kOther), site);
  }

  RemoveStaleTemporaries(fs, target);
  OutputFile file;
  file.fs_ = &fs;
  file.target_ = target;
  static unsigned serial = 0;
  const std::string stem = target + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-";
  for (;;) {
    std::string temp = stem + std::to_string(++serial);
    const int fd = fs.Open(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      file.fd_ = fd;
      file.temp_ = std::move(temp);
      RegisterPendingFile(file.temp_);
      break;
    }
    if (LastError() == ERROR_FILE_EXISTS || LastError() == ERROR_ALREADY_EXISTS) continue;
    if (LastError() == ERROR_ACCESS_DENIED && exists) {
      // The folder refuses new files, but the file itself was opened for writing: it is
      // rewritten in place at Close, the content held until then.
      file.in_place_ = true;
      return file;
    }
    RunTimeError(LastDosError(IoDirection::kOther), site);
  }
  return file;
}

void OutputFile::Flush(CheckSite site) {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = fs_->Write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) Fail(LastDosError(IoDirection::kWrite), site);
    // Nothing stored and no reason given: the disk is full.
    if (n == 0) Fail(kDiskFull, site);
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

void OutputFile::Close(CheckSite site) {
  if (in_place_) {
    RewriteInPlace(site);
    return;
  }
  if (fd_ < 0) return;
  Flush(site);
  if (fs_->Fsync(fd_) != 0) Fail(LastDosError(IoDirection::kWrite), site);
  const int fd = fd_;
  fd_ = -1;
  if (fs_->Close(fd) != 0) Fail(LastDosError(IoDirection::kWrite), site);
  // The replacement keeps the old file's attributes (hidden, archive, ...).
  const DWORD old_attributes = GetFileAttributesW(Wide(target_).c_str());
  if (old_attributes != INVALID_FILE_ATTRIBUTES) {
    SetFileAttributesW(Wide(temp_).c_str(), old_attributes);
  }
  if (fs_->Rename(temp_, target_) != 0) Fail(LastDosError(IoDirection::kOther), site);
  UnregisterPendingFile(temp_);
  temp_.clear();
}

void OutputFile::RewriteInPlace(CheckSite site) {
  in_place_ = false;
  const int fd = fs_->Open(target_, O_WRONLY, 0);
  if (fd < 0) Fail(LastDosError(IoDirection::kOther), site);
  RefuseUnlessDiskFile(*fs_, fd, site);
  fd_ = fd;
  struct stat status;
  const off_t old_size = fs_->Fstat(fd, &status) == 0 ? status.st_size : 0;
  const off_t size = static_cast<off_t>(buffer_.size());
  // Space first: a full disk fails here, before a byte of the old content changes. Space
  // that the reserving added beyond the old end is given back.
  if (size > 0 && fs_->Reserve(fd, size) != 0) {
    const int number = LastDosError(IoDirection::kWrite);
    if (size > old_size) fs_->Truncate(fd, old_size);
    Fail(number, site);
  }
  Flush(site);
  if (fs_->Truncate(fd, size) != 0) Fail(LastDosError(IoDirection::kWrite), site);
  if (fs_->Fsync(fd) != 0) Fail(LastDosError(IoDirection::kWrite), site);
  fd_ = -1;
  if (fs_->Close(fd) != 0) Fail(LastDosError(IoDirection::kWrite), site);
}

}  // namespace platform
