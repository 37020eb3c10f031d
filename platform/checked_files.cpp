// The checked files (see files.h), written once on the file system seam: the save rules
// are the same on every system, and where the systems differ, only the seam's calls do.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/program_end.h"
#include "platform/temporary_name.h"

namespace platform {
namespace {

// The buffer of an output file is written out once it holds this much.
constexpr size_t kFlushThreshold = 64 * 1024;

constexpr std::string_view kLineEnd = "\r\n";

// Links followed before a name is taken as it stands (the system's own limit is similar).
constexpr int kMaxLinkHops = 40;

// Follows symbolic links from `path` to the name that is finally read or replaced; a
// dangling link yields the missing name it points at.
std::string FollowLinks(FileSystem& fs, std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::string next;
    if (!fs.ReadLink(path, &next) || next.empty()) return path;
    path = IsRootedPath(next) ? next : JoinPath(FolderOfPath(path), next);
  }
  return path;
}

// Refuses a name that is there but is no regular file (a device, FIFO, socket or
// directory), before it is ever opened: opening some devices does things, and a FIFO
// would make a read wait for good. A read-only mark is refused too where `for_writing`.
void RefuseUnlessRegular(FileSystem& fs, const std::string& path, bool for_writing,
                         CheckSite site) {
  FileStatus status;
  if (fs.PathStatus(path, &status) != 0) return;  // the opening will tell
  if (status.kind != FileKind::kMissing && status.kind != FileKind::kRegular) {
    RunTimeError(kAccessDenied, site);
  }
  if (for_writing && status.read_only) RunTimeError(kAccessDenied, site);
}

// The same, on what was really opened (the name may have changed in between); gives its
// status. A refused file is closed again.
FileStatus RefuseUnlessRegular(FileSystem& fs, int handle, CheckSite site) {
  FileStatus status;
  if (const int number = fs.Status(handle, &status); number != 0) {
    fs.Close(handle);
    RunTimeError(number, site);
  }
  if (status.kind != FileKind::kRegular) {
    fs.Close(handle);
    RunTimeError(kAccessDenied, site);
  }
  return status;
}

// Removes the temporary files of earlier saves of `target` whose writer is gone: a save
// killed outright (SIGKILL, a power cut) leaves its temporary file behind. A file whose
// writer still runs, or may (the system does not say it is gone), stays; so does what is
// not a regular file.
void RemoveStaleTemporaries(FileSystem& fs, const std::string& target) {
  const std::string folder = FolderOfPath(target);
  const std::string target_name = NameOfPath(target);
  std::vector<std::string> names;
  if (fs.List(folder, &names) != 0) return;
  const uint32_t self = fs.CurrentProcessId();
  std::vector<std::string> stale;
  for (const std::string& name : names) {
    const uint32_t writer = WriterOfTemporary(name, target_name);
    if (writer == 0 || writer == self || !fs.ProcessIsGone(writer)) continue;
    const std::string path = JoinPath(folder, name);
    std::string link;
    FileStatus status;
    if (!fs.ReadLink(path, &link) && fs.PathStatus(path, &status) == 0 &&
        status.kind == FileKind::kRegular) {
      stale.push_back(path);
    }
  }
  for (const std::string& path : stale) fs.Remove(path);
}

}  // namespace

// ---- Folder

Folder::Folder(std::string path, FileSystem& fs) : path_(std::move(path)), fs_(&fs) {}

Folder Folder::ListedOnce() const {
  Folder look = *this;
  look.listing_ = std::make_shared<Listing>();
  return look;
}

std::optional<std::string> Folder::FindName(std::string_view name) const {
  // The name itself, as the folder spells it: no need to read the whole folder.
  if (std::string stored; fs_->StoredName(JoinPath(path_, name), &stored)) return stored;
  const std::string folder = path_.empty() ? "." : path_;
  std::vector<std::string> listed;
  const std::vector<std::string>* names = &listed;
  if (listing_ != nullptr) {
    if (!listing_->listed) {
      listing_->error = fs_->List(folder, &listing_->names);
      listing_->listed = true;
    }
    if (listing_->error != 0) return std::nullopt;
    names = &listing_->names;
  } else if (fs_->List(folder, &listed) != 0) {
    return std::nullopt;
  }
  const std::string* found = nullptr;
  for (const std::string& entry : *names) {
    // Several names differing only in case: the same one every time.
    if (SameNameIgnoringCase(entry, name) && (found == nullptr || entry < *found)) found = &entry;
  }
  return found != nullptr ? std::optional<std::string>(*found) : std::nullopt;
}

std::string Folder::Resolve(std::string_view name, NewName new_name) const {
  const std::optional<std::string> found = FindName(name);
  const std::string named =
      found ? *found : new_name == NewName::kAsGiven ? std::string(name) : LowerCaseName(name);
  return FollowLinks(*fs_, JoinPath(path_, named));
}

// ---- InputFile

InputFile InputFile::Open(const Folder& folder, std::string_view name, CheckSite site) {
  FileSystem& fs = folder.fs();
  const std::string path = folder.Resolve(name);
  RefuseUnlessRegular(fs, path, /*for_writing=*/false, site);
  int handle = -1;
  if (const int number = fs.Open(path, OpenMode::kReadWrite, &handle); number != 0) {
    RunTimeError(number, site);
  }
  RefuseUnlessRegular(fs, handle, site);
  return InputFile(fs, handle);
}

void InputFile::ReadRecord(std::span<uint8_t> record, CheckSite site) {
  if (ReadUpTo(record, site) < record.size()) RunTimeError(kReadPastEnd, site);
}

size_t InputFile::ReadUpTo(std::span<uint8_t> bytes, CheckSite site) {
  size_t done = 0;
  while (done < bytes.size()) {
    size_t got = 0;
    const int number = fs_->Read(handle_, bytes.data() + done, bytes.size() - done, &got);
    if (number != 0) RunTimeError(number, site);
    if (got == 0) break;
    done += got;
  }
  return done;
}

void InputFile::Close(CheckSite site) {
  const int handle = handle_;
  handle_ = -1;
  if (handle < 0) return;
  if (const int number = fs_->Close(handle); number != 0) RunTimeError(number, site);
}

InputFile::InputFile(InputFile&& other) noexcept : fs_(other.fs_), handle_(other.handle_) {
  other.handle_ = -1;
}

InputFile::~InputFile() {
  if (handle_ >= 0) fs_->Close(handle_);
}

// ---- OutputFile

OutputFile OutputFile::Create(const Folder& folder, std::string_view name, NewName new_name,
                              CheckSite site) {
  FileSystem& fs = folder.fs();
  const std::string target = folder.Resolve(name, new_name);

  // What DOS refused when it created the file is refused here, before anything is
  // written: a read-only file or a directory of that name; and, as DOS had none of them,
  // anything else that is not a regular file.
  RefuseUnlessRegular(fs, target, /*for_writing=*/true, site);
  std::optional<FileIdentity> old_identity;  // set where a file is replaced
  int probe = -1;
  if (const int number = fs.Open(target, OpenMode::kWrite, &probe); number == 0) {
    old_identity = RefuseUnlessRegular(fs, probe, site).identity;
    fs.Close(probe);
  } else if (number != kFileNotFound) {
    RunTimeError(number, site);
  }

  RemoveStaleTemporaries(fs, target);
  OutputFile file;
  file.fs_ = &fs;
  file.target_ = target;
  // The buffer is made its full size at once: a file of many lines is not copied again each
  // time the buffer would outgrow itself on the way there.
  file.buffer_.reserve(kFlushThreshold);
  static unsigned serial = 0;
  for (;;) {
    std::string temp = TemporaryName(target, fs.CurrentProcessId(), ++serial);
    int handle = -1;
    const int number = fs.Open(temp, OpenMode::kCreateNew, &handle);
    if (number == 0) {
      file.handle_ = handle;
      file.temp_ = std::move(temp);
      RegisterPendingFile(file.temp_);
      break;
    }
    if (number == kFileExists) continue;
    if (number == kAccessDenied && old_identity) {
      // The folder refuses new files, but the file itself was opened for writing: it is
      // rewritten in place at Close, the content held until then.
      file.in_place_ = true;
      return file;
    }
    RunTimeError(number, site);
  }
  if (old_identity) {
    if (const int number = fs.KeepIdentity(file.handle_, *old_identity); number != 0) {
      file.Fail(number, site);
    }
  }
  return file;
}

void OutputFile::WriteLine(std::string_view line, CheckSite site) {
  buffer_.append(line);
  buffer_.append(kLineEnd);
  if (buffer_.size() >= kFlushThreshold && !in_place_) Flush(site);
}

void OutputFile::WriteRecord(std::span<const uint8_t> record, CheckSite site) {
  WriteBytes(std::string_view(reinterpret_cast<const char*>(record.data()), record.size()), site);
}

void OutputFile::WriteBytes(std::string_view bytes, CheckSite site) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushThreshold && !in_place_) Flush(site);
}

void OutputFile::Flush(CheckSite site) {
  size_t done = 0;
  while (done < buffer_.size()) {
    size_t put = 0;
    const int number = fs_->Write(handle_, buffer_.data() + done, buffer_.size() - done, &put);
    if (number != 0) Fail(number, site);
    // Nothing stored and no reason given: the disk is full.
    if (put == 0) Fail(kDiskFull, site);
    done += put;
  }
  buffer_.clear();
}

void OutputFile::Close(CheckSite site) {
  if (in_place_) {
    RewriteInPlace(site);
    return;
  }
  if (handle_ < 0) return;
  Flush(site);
  if (const int number = fs_->Flush(handle_); number != 0) Fail(number, site);
  const int handle = handle_;
  handle_ = -1;
  if (const int number = fs_->Close(handle); number != 0) Fail(number, site);
  if (const int number = fs_->Rename(temp_, target_); number != 0) Fail(number, site);
  UnregisterPendingFile(temp_);
  temp_.clear();
  // The new file is in place; a folder that cannot be flushed is still reported.
  if (const int number = fs_->FlushFolder(FolderOfPath(target_)); number != 0) {
    RunTimeError(number, site);
  }
}

void OutputFile::RewriteInPlace(CheckSite site) {
  in_place_ = false;
  int handle = -1;
  if (const int number = fs_->Open(target_, OpenMode::kWrite, &handle); number != 0) {
    Fail(number, site);
  }
  const uint64_t old_size = RefuseUnlessRegular(*fs_, handle, site).size;
  handle_ = handle;
  const uint64_t size = buffer_.size();
  // Space first: a full disk fails here, before a byte of the old content changes. Space
  // that the reserving added beyond the old end is given back.
  if (size > 0) {
    if (const int number = fs_->Reserve(handle, size); number != 0) {
      if (size > old_size) fs_->Truncate(handle, old_size);
      Fail(number, site);
    }
  }
  Flush(site);
  if (const int number = fs_->Truncate(handle, size); number != 0) Fail(number, site);
  if (const int number = fs_->Flush(handle); number != 0) Fail(number, site);
  handle_ = -1;
  if (const int number = fs_->Close(handle); number != 0) Fail(number, site);
}

void OutputFile::Discard() noexcept {
  if (fs_ == nullptr) return;
  if (handle_ >= 0) fs_->Close(handle_);
  handle_ = -1;
  if (!temp_.empty()) {
    fs_->Remove(temp_);
    UnregisterPendingFile(temp_);
    temp_.clear();
  }
  buffer_.clear();
}

void OutputFile::Fail(int number, CheckSite site) {
  Discard();
  RunTimeError(number, site);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fs_(other.fs_),
      handle_(other.handle_),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      buffer_(std::move(other.buffer_)),
      in_place_(other.in_place_) {
  other.handle_ = -1;
  other.temp_.clear();
  other.fs_ = nullptr;
}

OutputFile::~OutputFile() { Discard(); }

// ---- FileReader

std::optional<FileReader> FileReader::Open(FileSystem& fs, const std::string& path) {
  FileStatus status;
  if (fs.PathStatus(path, &status) != 0 || status.kind != FileKind::kRegular) {
    return std::nullopt;
  }
  int handle = -1;
  if (fs.Open(path, OpenMode::kRead, &handle) != 0) return std::nullopt;
  if (fs.Status(handle, &status) != 0 || status.kind != FileKind::kRegular) {
    fs.Close(handle);
    return std::nullopt;
  }
  return FileReader(fs, handle, status.size);
}

FileReader::FileReader(FileSystem& fs, int handle, uint64_t size)
    : fs_(&fs),
      handle_(handle),
      size_(size),
      // A file that grows while it is read is still read whole, a buffer at a time.
      buffer_size_(static_cast<size_t>(std::clamp<uint64_t>(size, 1, kBufferBytes))) {
  buffer_.reset(new char[buffer_size_]);
}

std::optional<std::string_view> FileReader::Next(size_t most) {
  if (start_ == end_) {
    size_t got = 0;
    if (fs_->Read(handle_, buffer_.get(), buffer_size_, &got) != 0) return std::nullopt;
    start_ = 0;
    end_ = got;
  }
  const size_t length = std::min(most, end_ - start_);
  const std::string_view piece(buffer_.get() + start_, length);
  start_ += length;
  return piece;
}

bool FileReader::Read(char* out, size_t size) {
  while (size > 0) {
    const std::optional<std::string_view> piece = Next(size);
    if (!piece || piece->empty()) return false;
    std::copy(piece->begin(), piece->end(), out);
    out += piece->size();
    size -= piece->size();
  }
  return true;
}

bool FileReader::Seek(uint64_t offset) {
  start_ = end_ = 0;
  return fs_->Seek(handle_, offset) == 0;
}

FileReader::FileReader(FileReader&& other) noexcept
    : fs_(other.fs_),
      handle_(other.handle_),
      size_(other.size_),
      buffer_(std::move(other.buffer_)),
      buffer_size_(other.buffer_size_),
      start_(other.start_),
      end_(other.end_) {
  other.handle_ = -1;
}

FileReader::~FileReader() {
  if (handle_ >= 0) fs_->Close(handle_);
}

}  // namespace platform
