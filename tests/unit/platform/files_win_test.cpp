// Checked files where only Windows has the thing tested: devices and pipes in a file's
// place, and the attributes (read-only, hidden) that a replacement must respect or keep.

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using testing_support::Ending;
using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::WriteAll;
using testing_support::WriteLines;

// A pipe server waiting for one client: what a pipe path in a target's place opens.
class PipeServer {
 public:
  explicit PipeServer(const std::wstring& name)
      : handle_(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                 PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr)) {}
  ~PipeServer() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Bytes a client wrote into the pipe, without waiting.
  DWORD Pending() const {
    DWORD available = 0;
    PeekNamedPipe(handle_, nullptr, 0, nullptr, &available, nullptr);
    return available;
  }

 private:
  HANDLE handle_;
};

// A device (NUL) or a pipe where a file is expected is neither read nor replaced, and
// nothing is written to it or beside it.
TEST(NotADiskFileTest, RefusedWithFiveForReadingAndReplacing) {
  TempFolder dir;
  const std::string pipe = "pelmora-test-" + std::to_string(GetCurrentProcessId());
  const std::wstring pipe_path = L"\\\\.\\pipe\\" + std::wstring(pipe.begin(), pipe.end());
  struct Case {
    std::string folder;
    std::string name;
    bool is_pipe;
  };
  const Case cases[] = {{dir.path(), "NUL", false}, {dir.path(), "nul", false},
                        {"\\\\.\\pipe", pipe, true}};
  std::vector<uint8_t> record(271);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder(c.folder);
    {
      PipeServer server(pipe_path);
      ASSERT_TRUE(server.ok());
      const ProgramEnded read = Ending([&] { InputFile::Open(folder, c.name).ReadRecord(record); });
      EXPECT_EQ(read.exit_code, 5);
    }
    PipeServer server(pipe_path);
    ASSERT_TRUE(server.ok());
    bool created = false;
    const ProgramEnded replaced = Ending([&] {
      OutputFile file = OutputFile::Create(folder, c.name);
      created = true;
      file.WriteLine("new");
      file.Close();
    });
    EXPECT_FALSE(created);
    EXPECT_EQ(replaced.exit_code, 5);
    if (c.is_pipe) {
      EXPECT_EQ(server.Pending(), 0u);
    }
  }
  EXPECT_EQ(dir.Names(), std::set<std::string>{});
}

// A read-only file is refused before anything is written (a replacing rename would go
// over the mark); the attributes of a file that may be replaced stay with its
// replacement.
TEST(AttributesTest, ReadOnlyIsRefusedAndTheOthersAreKept) {
  TempFolder dir;
  WriteAll(dir / "USER.CON", "old");
  WriteAll(dir / "GAME.CON", "old");
  ASSERT_TRUE(SetFileAttributesA((dir / "USER.CON").c_str(), FILE_ATTRIBUTE_READONLY));
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributesA((dir / "GAME.CON").c_str(), kept));

  bool created = false;
  const ProgramEnded refused = Ending([&] {
    OutputFile file = OutputFile::Create(Folder(dir.path()), "user.con");
    created = true;
  });
  EXPECT_FALSE(created);
  EXPECT_EQ(refused.exit_code, 5);
  WriteLines(Folder(dir.path()), "game.con", {"new"});

  EXPECT_EQ(ReadAll(dir / "GAME.CON"), "new\r\n");
  const DWORD attributes = GetFileAttributesA((dir / "GAME.CON").c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & kept, kept);
  SetFileAttributesA((dir / "USER.CON").c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesA((dir / "GAME.CON").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadAll(dir / "USER.CON"), "old");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"GAME.CON", "USER.CON"}));
}

}  // namespace
}  // namespace platform
