// Child processes on Windows, which has no fork(): the test program starts
// itself again on the current test alone, with the path of a report file in
// its environment. The child runs the test up to runChildProcess, finds the
// variable set, runs the body, and writes its report to the file from its
// exit-time handlers.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/unit/child_process.h"

namespace {

constexpr const char* childLogVariable = "VELTRIX_CHILD_REPORT";
// Exit codes from 0xC0000000 up are the system's for a process that crashed.
constexpr DWORD crashCodes = 0xC0000000;

std::string childLogPath;
std::string (*childReport)() = nullptr;

void writeLogFile() {
  std::ofstream(childLogPath, std::ios::binary) << childReport();
}

std::string temporaryFile() {
  char directory[MAX_PATH + 1] = {};
  char path[MAX_PATH + 1] = {};
  if (GetTempPathA(sizeof directory, directory) == 0 ||
      GetTempFileNameA(directory, "vlx", 0, path) == 0) {
    return {};
  }
  return path;
}

std::string currentTestFilter() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(test->test_suite_name()) + "." + test->name();
}

// Starts this program on the current test, with its output discarded, and
// waits for it; the exit code, or nothing when it could not be started.
bool runChildProcess(const std::string& logPath, DWORD& exitCode) {
  char program[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string commandLine =
      std::string("\"") + program + "\" --gtest_filter=" + currentTestFilter();

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE discard =
      CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = discard;
  startup.hStdError = discard;
  PROCESS_INFORMATION child{};

  SetEnvironmentVariableA(childLogVariable, logPath.c_str());
  const BOOL started = CreateProcessA(program, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &child);
  SetEnvironmentVariableA(childLogVariable, nullptr);
  if (started) {
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  if (discard != INVALID_HANDLE_VALUE) {
    CloseHandle(discard);
  }
  return started != FALSE;
}

}  // namespace

ChildProcessResult runChildProcess(void (*body)(), std::string (*report)()) {
  if (const char* logPath = std::getenv(childLogVariable)) {
    childLogPath = logPath;
    childReport = report;
    std::fflush(nullptr);
    std::atexit(writeLogFile);
    body();
    std::exit(0);
  }

  const std::string logPath = temporaryFile();
  if (logPath.empty()) {
    ADD_FAILURE() << "no temporary file for the child's report";
    return {};
  }
  DWORD exitCode = 0;
  if (!runChildProcess(logPath, exitCode)) {
    ADD_FAILURE() << "the child process could not be started";
    DeleteFileA(logPath.c_str());
    return {};
  }
  ChildProcessResult result{};
  {
    std::ifstream log(logPath, std::ios::binary);
    result.report.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
  }
  DeleteFileA(logPath.c_str());
  result.exited = exitCode < crashCodes || exitCode == static_cast<DWORD>(-1);
  // Windows keeps all 32 bits of the status; a POSIX parent, Wine's own
  // included, sees the low 8.
  result.exitStatus = result.exited ? static_cast<int>(exitCode & 0xFF) : -1;
  return result;
}
