#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "e2e/program_run.h"
#include "support/stream_files.h"

namespace korvalix::testing {

namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        length);
  return result;
}

// One argument as the system's parser reads it back: in quotes when it holds a blank, with the
// backslashes before a quote doubled.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t character : argument) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(character == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += character;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

std::wstring commandLine(const ProgramRun& run) {
  std::wstring line;
  for (const std::string& word : run.launcher) appendQuoted(line, wide(word));
  if (const char* wrapper = std::getenv("KORVALIX_TEST_WRAPPER")) {
    std::istringstream parts(wrapper);
    for (std::string word; parts >> word;) appendQuoted(line, wide(word));
  }
  appendQuoted(line, (run.program.empty() ? programPath() : run.program).wstring());
  for (const std::string& argument : run.arguments) appendQuoted(line, wide(argument));
  return line;
}

// The handles that the program gets as its standard streams; ours are closed with the object.
class StreamHandles {
 public:
  StreamHandles(const ProgramRun& run, const StreamFiles& files) {
    const StreamSetup setups[3] = {run.standardInput, run.standardOutput, run.standardError};
    const std::filesystem::path* paths[3] = {&files.input, &files.output, &files.error};
    for (int which = 0; which < 3; ++which) {
      child_[which] = open(setups[which], *paths[which], which > 0);
    }
  }
  ~StreamHandles() {
    for (HANDLE handle : child_) {
      if (handle != nullptr) ::CloseHandle(handle);
    }
    if (keys_ != nullptr) ::CloseHandle(keys_);
  }
  StreamHandles(const StreamHandles&) = delete;
  StreamHandles& operator=(const StreamHandles&) = delete;

  HANDLE child(int which) const { return child_[which]; }
  // The writing end of the keys' pipe, for a run that is typed to; the caller takes it over.
  HANDLE takeKeys() { return std::exchange(keys_, nullptr); }

 private:
  HANDLE open(StreamSetup setup, const std::filesystem::path& file, bool output) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE handle = nullptr;
    switch (setup) {
      case StreamSetup::File:
        handle = ::CreateFileW(
            file.c_str(), output ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
            &inherit, output ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        break;
      case StreamSetup::Full: {
        // Windows has no full device: a handle that may only read fails every write too.
        writeFile(file, "");
        handle = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        break;
      }
      case StreamSetup::BrokenPipe: {
        HANDLE reading = nullptr;
        if (!::CreatePipe(&reading, &handle, &inherit, 0)) handle = nullptr;
        if (reading != nullptr) ::CloseHandle(reading);  // nobody will ever read
        break;
      }
      case StreamSetup::Pipe: {
        if (!::CreatePipe(&handle, &keys_, &inherit, 0)) handle = nullptr;
        if (keys_ != nullptr) ::SetHandleInformation(keys_, HANDLE_FLAG_INHERIT, 0);
        break;
      }
      case StreamSetup::Closed:
        return nullptr;  // the program is given no handle at all
    }
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      throw std::runtime_error("cannot make a standard stream");
    }
    return handle;
  }

  HANDLE child_[3] = {nullptr, nullptr, nullptr};
  HANDLE keys_ = nullptr;
};

// On a busy machine wine now and then fails to make a process at all: the start is tried again
// a few times, a little later each time, before the run counts as not started.
constexpr int START_ATTEMPTS = 5;
constexpr DWORD START_PAUSE_MILLISECONDS = 500;

// Starts the program in a process without a console, neither its own nor ours, so that nothing
// about the console that runs the tests leaks in. Gives the process and, for a live run, the
// writing end of its keys.
HANDLE spawn(const ProgramRun& run, const StreamFiles& files, HANDLE& keys) {
  if (run.fileSizeLimit >= 0) throw std::logic_error("Windows has no limit on a file's size");
  if (run.stackLimit >= 0) throw std::logic_error("a Windows stack's size is the program's own");
  StreamHandles streams(run, files);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = streams.child(0);
  startup.hStdOutput = streams.child(1);
  startup.hStdError = streams.child(2);
  PROCESS_INFORMATION process{};
  const std::wstring directory = run.directory.wstring();
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 1; attempt <= START_ATTEMPTS; ++attempt) {
    std::wstring line = commandLine(run);  // the system may write into it
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                         directory.c_str(), &startup, &process)) {
      error = ERROR_SUCCESS;
      break;
    }
    error = ::GetLastError();
    std::fprintf(stderr, "wine did not start the program (system error %lu; start %d of %d)\n",
                 static_cast<unsigned long>(error), attempt, START_ATTEMPTS);
    if (attempt < START_ATTEMPTS) ::Sleep(START_PAUSE_MILLISECONDS * static_cast<DWORD>(attempt));
  }
  if (error != ERROR_SUCCESS) {
    throw std::runtime_error("cannot start the program (system error " + std::to_string(error) +
                             ", " + std::to_string(START_ATTEMPTS) + " starts)");
  }
  ::CloseHandle(process.hThread);
  keys = streams.takeKeys();
  return process.hProcess;
}

// Waits for the program's end until the deadline; then it is ended.
void awaitEnd(HANDLE process, int timeoutSeconds, ProgramResult& result) {
  if (::WaitForSingleObject(process, static_cast<DWORD>(timeoutSeconds) * 1000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, INFINITE);
    result.timedOut = true;
    return;
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process, &status);
  result.exitStatus = static_cast<int>(status);
}

}  // namespace

ProgramResult runProgram(const ProgramRun& run) {
  TemporaryFolder streams;
  const StreamFiles files = streamFiles(streams.path());
  writeFile(files.input, run.input);
  HANDLE keys = nullptr;
  HANDLE process = spawn(run, files, keys);
  if (keys != nullptr) ::CloseHandle(keys);  // nobody types: the input ends at once
  ProgramResult result;
  awaitEnd(process, run.timeoutSeconds, result);
  ::CloseHandle(process);
  result.output = readFile(files.output);
  result.errorOutput = readFile(files.error);
  return result;
}

}  // namespace korvalix::testing
