// The file system on Windows: Win32 handles and wide-character names, each failure given
// as its DOS error number (from the thread's last error, see windows_error.h).

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/windows_error.h"

namespace platform {

std::string_view PathSeparators() { return "\\/"; }

namespace {

// Windows reads and writes at most this much in one call.
constexpr size_t kMaxTransfer = 1u << 30;
// Zeros written at a time where the system cannot reserve space itself.
constexpr size_t kZeroChunk = 64 * 1024;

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

int LastError(IoDirection direction = IoDirection::kOther) {
  return DosErrorFromWindowsError(static_cast<uint32_t>(GetLastError()), direction);
}

// The handles are slots of a table of open files.
class WindowsFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, OpenMode mode, int* handle) override {
    DWORD access = GENERIC_WRITE;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
      case OpenMode::kRead: access = GENERIC_READ; break;
      case OpenMode::kReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
      case OpenMode::kWrite: break;
      case OpenMode::kCreateNew: disposition = CREATE_NEW; break;
    }
    const HANDLE file = CreateFileW(Wide(path).c_str(), access,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (mode == OpenMode::kCreateNew &&
          (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)) {
        return kFileExists;
      }
      return LastError();
    }
    size_t slot = 0;
    while (slot < files_.size() && files_[slot].handle != INVALID_HANDLE_VALUE) ++slot;
    if (slot == files_.size()) files_.emplace_back();
    files_[slot] = OpenFile{file, path, std::nullopt};
    *handle = static_cast<int>(slot);
    return 0;
  }

  int Read(int handle, void* buffer, size_t size, size_t* got) override {
    DWORD done = 0;
    if (!ReadFile(HandleOf(handle), buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)),
                  &done, nullptr)) {
      return LastError(IoDirection::kRead);
    }
    *got = done;
    return 0;
  }

  int Write(int handle, const void* buffer, size_t size, size_t* put) override {
    DWORD done = 0;
    if (!WriteFile(HandleOf(handle), buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)),
                   &done, nullptr)) {
      return LastError(IoDirection::kWrite);
    }
    *put = done;
    return 0;
  }

  int Seek(int handle, uint64_t offset) override {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(HandleOf(handle), to, nullptr, FILE_BEGIN) ? 0 : LastError();
  }

  int Flush(int handle) override {
    return FlushFileBuffers(HandleOf(handle)) ? 0 : LastError(IoDirection::kWrite);
  }

  // Attributes kept for a replacement are given once its handle is closed (see
  // KeepIdentity); a failure there leaves the file as it is.
  int Close(int handle) override {
    const HANDLE file = HandleOf(handle);
    if (file == INVALID_HANDLE_VALUE) {
      SetLastError(ERROR_INVALID_HANDLE);
      return LastError();
    }
    OpenFile& slot = files_[static_cast<size_t>(handle)];
    slot.handle = INVALID_HANDLE_VALUE;
    const bool closed = CloseHandle(file);
    const DWORD error = GetLastError();
    if (slot.attributes) SetFileAttributesW(Wide(slot.path).c_str(), *slot.attributes);
    slot = OpenFile{};
    if (closed) return 0;
    SetLastError(error);
    return LastError(IoDirection::kWrite);
  }

  // A console, printer port or NUL is a character device, a pipe a pipe; only a file on a
  // disk is a regular file (or a folder).
  int Status(int handle, FileStatus* status) override {
    *status = FileStatus{};
    const HANDLE file = HandleOf(handle);
    SetLastError(NO_ERROR);
    switch (GetFileType(file)) {
      case FILE_TYPE_DISK: break;
      case FILE_TYPE_CHAR:
      case FILE_TYPE_PIPE:
        status->kind = FileKind::kOther;
        return 0;
      default:
        if (GetLastError() != NO_ERROR) return LastError();
        status->kind = FileKind::kOther;  // a kind of its own
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return LastError();
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status->kind = folder ? FileKind::kDirectory : FileKind::kRegular;
    status->size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    status->read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    status->identity.words[0] = info.dwFileAttributes;
    return 0;
  }

  // Never shrinks the file: an allocation below its end would cut it there. Where the
  // system has no allocation call (wine says ERROR_CALL_NOT_IMPLEMENTED), the space
  // beyond the old end is written with zeros instead, the file position kept.
  int Reserve(int handle, uint64_t size) override {
    const HANDLE file = HandleOf(handle);
    LARGE_INTEGER end;
    if (!GetFileSizeEx(file, &end)) return LastError(IoDirection::kWrite);
    if (static_cast<LONGLONG>(size) <= end.QuadPart) return 0;
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (SetFileInformationByHandle(file, FileAllocationInfo, &allocation, sizeof allocation)) {
      return 0;
    }
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return LastError(IoDirection::kWrite);
    LARGE_INTEGER here{};
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &here, FILE_CURRENT) ||
        !SetFilePointerEx(file, end, nullptr, FILE_BEGIN)) {
      return LastError(IoDirection::kWrite);
    }
    const std::vector<char> zeros(kZeroChunk, '\0');
    for (int64_t left = static_cast<int64_t>(size) - end.QuadPart; left > 0;) {
      DWORD put = 0;
      const auto chunk = static_cast<DWORD>(std::min<int64_t>(left, kZeroChunk));
      if (!WriteFile(file, zeros.data(), chunk, &put, nullptr)) {
        return LastError(IoDirection::kWrite);
      }
      if (put == 0) {
        SetLastError(ERROR_DISK_FULL);
        return LastError(IoDirection::kWrite);
      }
      left -= put;
    }
    return SetFilePointerEx(file, here, nullptr, FILE_BEGIN) ? 0 : LastError(IoDirection::kWrite);
  }

  int Truncate(int handle, uint64_t size) override {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(HandleOf(handle), FileEndOfFileInfo, &end, sizeof end)
               ? 0
               : LastError(IoDirection::kWrite);
  }

  // The file's attributes (hidden, archive, ...) are given after its last write, when it
  // is closed: a write marks a file for the archive again.
  int KeepIdentity(int handle, const FileIdentity& identity) override {
    if (HandleOf(handle) == INVALID_HANDLE_VALUE) {
      SetLastError(ERROR_INVALID_HANDLE);
      return LastError();
    }
    files_[static_cast<size_t>(handle)].attributes = identity.words[0];
    return 0;
  }

  // Replaces an existing target, and is on the disk when it returns.
  int Rename(const std::string& from, const std::string& to) override {
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastError();
  }

  int Remove(const std::string& path) override {
    return DeleteFileW(Wide(path).c_str()) ? 0 : LastError();
  }

  // Attributes only: what a name stands for is known once it is opened (a device such as
  // NUL has no attributes of a file of its own).
  int PathStatus(const std::string& path, FileStatus* status) override {
    *status = FileStatus{};
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    status->kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kDirectory
                                                                : FileKind::kRegular;
    status->read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    status->identity.words[0] = attributes;
    return 0;
  }

  int List(const std::string& folder, std::vector<std::string>* names) override {
    const std::string base = folder.empty() ? std::string(".") : folder;
    const bool ends_in_separator = base.back() == '\\' || base.back() == '/';
    const std::string pattern = base + (ends_in_separator ? "*" : "\\*");
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(Wide(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return LastError();
    names->clear();
    do {
      std::string name = Narrow(found.cFileName);
      if (!name.empty() && name != "." && name != "..") names->push_back(std::move(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return 0;
  }

  bool StoredName(const std::string& path, std::string* name) override {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(Wide(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    *name = Narrow(found.cFileName);
    return !name->empty();
  }

  // Windows follows its links itself.
  bool ReadLink(const std::string& /*path*/, std::string* /*target*/) override { return false; }

  // The rename was written through (see Rename).
  int FlushFolder(const std::string& /*folder*/) override { return 0; }

  uint32_t CurrentProcessId() override { return GetCurrentProcessId(); }

  // A process number no process has makes OpenProcess fail with ERROR_INVALID_PARAMETER;
  // any other answer (a live process, one this user may not look at) is no sign.
  bool ProcessIsGone(uint32_t process_id) override {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
    if (process != nullptr) {
      CloseHandle(process);
      return false;
    }
    return GetLastError() == ERROR_INVALID_PARAMETER;
  }

 private:
  struct OpenFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string path;
    std::optional<DWORD> attributes;  // to give the file once closed
  };

  HANDLE HandleOf(int handle) const {
    if (handle < 0 || static_cast<size_t>(handle) >= files_.size()) return INVALID_HANDLE_VALUE;
    return files_[static_cast<size_t>(handle)].handle;
  }

  std::vector<OpenFile> files_;
};

}  // namespace

FileSystem& FileSystem::Real() {
  static WindowsFileSystem real;
  return real;
}

}  // namespace platform
