// Appends a line to the run log that KELVARA_RUN_LOG names, then calls
// std::abort before writing anything: under Wine 8 it ends with status 3 and
// nothing on either stream. wine_start_test.cmake shows that wine-run.sh
// passes that on after one run instead of taking it for a program that Wine
// did not start.
#include <cstdio>
#include <cstdlib>

int main() {
  if (const char* path = std::getenv("KELVARA_RUN_LOG")) {
    if (std::FILE* log = std::fopen(path, "a")) {
      std::fputs("run\n", log);
      std::fclose(log);
    }
  }
  std::abort();
}
