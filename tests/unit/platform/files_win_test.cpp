// Checked files on Windows, under the system's own calls: what is not a disk file is
// refused, and temporary files of dead writers go.

#include <fcntl.h>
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

// A save killed outright leaves its temporary file; the next save of that file removes
// those whose writer no longer runs, and no other file.
TEST(OutputFileTest, TemporariesOfDeadWritersAreRemoved) {
  // A live writer: this test program again, held before it starts.
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                             nullptr, nullptr, &startup, &child));
  const std::string alive = std::to_string(child.dwProcessId);
  // No process has this number (they are small multiples of 4).
  const std::string dead = "2147483644";

  TempFolder dir;
  WriteAll(dir / "USER.CON", "old");
  const std::vector<std::string> stale = {"USER.CON.tmp-" + dead + "-1",
                                          "USER.CON.tmp-" + dead + "-27"};
  const std::set<std::string> kept = {
      "USER.CON",
      "USER.CON.tmp-" + alive + "-1",  // its writer still runs
      "GAME.CON.tmp-" + dead + "-1",   // another target's
      "USER.CON.tmp-" + dead,          // not of the pattern
      "USER.CON.tmp-" + dead + "-x",
      "USER.CON.tmp-" + dead + "-2",  // a folder, not a file
  };
  for (const std::string& name : stale) WriteAll(dir / name, "half");
  for (const std::string& name : kept) {
    if (name.ends_with("-2")) {
      ASSERT_TRUE(CreateDirectoryA((dir / name).c_str(), nullptr));
    } else if (name != "USER.CON") {
      WriteAll(dir / name, "keep");
    }
  }
  WriteLines(Folder(dir.path()), "user.con", {"new"});
  TerminateProcess(child.hProcess, 0);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(dir.Names(), kept);
  EXPECT_EQ(ReadAll(dir / "USER.CON"), "new\r\n");
}

}  // namespace
}  // namespace platform
