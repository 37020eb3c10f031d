// The parts of the checked files that are the same on every system: buffering the text
// written, giving up a file on failure, and what a moved or destroyed file leaves behind.
// The system's own calls are in files.cpp (POSIX) and files_win.cpp (Windows).

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/program_end.h"

namespace platform {
namespace {

// The buffer of an output file is written out once it holds this much.
constexpr size_t kFlushThreshold = 64 * 1024;

}  // namespace

InputFile::InputFile(InputFile&& other) noexcept : fs_(other.fs_), fd_(other.fd_) {
  other.fd_ = -1;
}

InputFile::~InputFile() {
  if (fd_ >= 0) fs_->Close(fd_);
}

void OutputFile::WriteLine(std::string_view line, CheckSite site) {
  buffer_.append(line);
  buffer_.append("\r\n");
  if (buffer_.size() >= kFlushThreshold && !in_place_) Flush(site);
}

void OutputFile::WriteRecord(std::span<const uint8_t> record, CheckSite site) {
  buffer_.append(reinterpret_cast<const char*>(record.data()), record.size());
  if (buffer_.size() >= kFlushThreshold && !in_place_) Flush(site);
}

void OutputFile::Discard() noexcept {
  if (fs_ == nullptr) return;
  if (fd_ >= 0) fs_->Close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    fs_->Unlink(temp_);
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
      fd_(other.fd_),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      buffer_(std::move(other.buffer_)),
      in_place_(other.in_place_) {
  other.fd_ = -1;
  other.temp_.clear();
  other.fs_ = nullptr;
}

OutputFile::~OutputFile() { Discard(); }

}  // namespace platform
