// Runs kelvara-sim as its own process and collects exit status and output.
#pragma once

#include <sys/wait.h>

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

inline std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

inline std::string readText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// `tag` names the files that hold the captured streams.
inline ProgramRun runSim(const std::vector<std::string>& args, const std::string& tag) {
  const std::string base = std::string(KELVARA_TEST_WORK_DIR) + "/" + tag;
  std::string command = quoted(KELVARA_SIM);
  for (const std::string& arg : args) {
    command += ' ';
    command += quoted(arg);
  }
  command += " >";
  command += quoted(base + ".stdout");
  command += " 2>";
  command += quoted(base + ".stderr");
  command += " </dev/null";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = readText(base + ".stdout");
  run.err = readText(base + ".stderr");
  return run;
}

inline std::string workPath(const std::string& name) {
  return std::string(KELVARA_TEST_WORK_DIR) + "/" + name;
}
