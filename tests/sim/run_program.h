// Runs kelvara-sim as its own process and collects exit status and output.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string readText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

#if defined(_WIN32)

// One argument as the C runtime's command-line parser reads it back: quotes
// around it, quotes inside and the backslashes before them escaped.
inline std::string quotedArgument(const std::string& text) {
  std::string result = "\"";
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    result.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    result += c;
    backslashes = 0;
  }
  result.append(2 * backslashes, '\\');
  return result + "\"";
}

inline HANDLE inheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The program's exit code, -1 when it could not be started.
inline int runProgram(const std::vector<std::string>& args, const std::string& outPath,
                      const std::string& errPath) {
  std::string program = KELVARA_SIM;
  for (char& c : program) {
    if (c == '/') c = '\\';
  }
  std::string commandLine = quotedArgument(program);
  for (const std::string& arg : args) {
    commandLine += ' ';
    commandLine += quotedArgument(arg);
  }
  const HANDLE in = inheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = inheritableFile(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = inheritableFile(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  int status = -1;
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
      WaitForSingleObject(process.hProcess, INFINITE);
      DWORD code = 0;
      if (GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }
  for (HANDLE handle : {in, out, err}) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  return status;
}

#else

inline std::string quotedArgument(const std::string& text) {
  std::string result = "'";
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

// The program's exit status, -1 when it did not exit normally.
inline int runProgram(const std::vector<std::string>& args, const std::string& outPath,
                      const std::string& errPath) {
  std::string command = quotedArgument(KELVARA_SIM);
  for (const std::string& arg : args) {
    command += ' ';
    command += quotedArgument(arg);
  }
  command += " >";
  command += quotedArgument(outPath);
  command += " 2>";
  command += quotedArgument(errPath);
  command += " </dev/null";
  const int raw = std::system(command.c_str());
  return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

#endif

// `tag` names the files that hold the captured streams.
inline ProgramRun runSim(const std::vector<std::string>& args, const std::string& tag) {
  const std::string base = std::string(KELVARA_TEST_WORK_DIR) + "/" + tag;
  ProgramRun run;
  run.status = runProgram(args, base + ".stdout", base + ".stderr");
  run.out = readText(base + ".stdout");
  // Messages go to standard error in text mode, which ends lines with CR LF
  // on Windows; the tests compare them with LF line ends.
  for (char c : readText(base + ".stderr")) {
    if (c != '\r') run.err += c;
  }
  return run;
}

inline std::string workPath(const std::string& name) {
  return std::string(KELVARA_TEST_WORK_DIR) + "/" + name;
}
