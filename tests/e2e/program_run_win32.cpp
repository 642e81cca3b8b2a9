#include <windows.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "e2e/program_run.h"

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

class InheritedFile {
 public:
  InheritedFile(const std::filesystem::path& path, bool forWriting) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    handle_ = ::CreateFileW(
        path.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
        &inherit, forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a stream file");
  }
  ~InheritedFile() { ::CloseHandle(handle_); }
  InheritedFile(const InheritedFile&) = delete;
  InheritedFile& operator=(const InheritedFile&) = delete;
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

std::filesystem::path programPath() {
  return KORVALIX_PROGRAM;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TemporaryFolder::TemporaryFolder() {
  static std::atomic<unsigned> made{0};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::wstring name =
        L"korvalix-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(made++);
    std::error_code error;
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = base / name;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The program in a process without a console of its own or of its parent, so that nothing about
// the console that runs the tests leaks in.
ProgramResult runProgram(const ProgramRun& run) {
  TemporaryFolder streams;
  const auto inputPath = streams.path() / "stdin";
  const auto outputPath = streams.path() / "stdout";
  const auto errorPath = streams.path() / "stderr";
  writeFile(inputPath, run.input);

  std::wstring commandLine;
  appendQuoted(commandLine, programPath().wstring());
  for (const std::string& argument : run.arguments) {
    commandLine += L' ';
    appendQuoted(commandLine, wide(argument));
  }

  ProgramResult result;
  {
    InheritedFile input(inputPath, false);
    InheritedFile output(outputPath, true);
    InheritedFile error(errorPath, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.handle();
    startup.hStdOutput = output.handle();
    startup.hStdError = error.handle();
    PROCESS_INFORMATION process{};
    const std::wstring directory = run.directory.wstring();
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                          nullptr, directory.c_str(), &startup, &process)) {
      throw std::runtime_error("cannot start the program");
    }
    ::CloseHandle(process.hThread);
    const DWORD waited =
        ::WaitForSingleObject(process.hProcess, static_cast<DWORD>(run.timeoutSeconds) * 1000);
    if (waited != WAIT_OBJECT_0) {
      ::TerminateProcess(process.hProcess, 1);
      ::WaitForSingleObject(process.hProcess, INFINITE);
      result.timedOut = true;
    } else {
      DWORD status = 0;
      ::GetExitCodeProcess(process.hProcess, &status);
      result.exitStatus = static_cast<int>(status);
    }
    ::CloseHandle(process.hProcess);
  }
  result.output = readFile(outputPath);
  result.errorOutput = readFile(errorPath);
  return result;
}

}  // namespace korvalix::testing
