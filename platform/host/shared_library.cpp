/*
 * Wraps the system loader behind three functions that pass library handles as void*. On Windows,
 * forward slashes become backslashes, a bare file name gets a ".\\" prefix so it is loaded from
 * the current directory, error dialogs are suppressed for the load, and the reason comes from
 * FormatMessageA. On POSIX, a bare name gets "./", and dlopen resolves every symbol at load time
 * (RTLD_NOW) without making them visible to libraries loaded later (RTLD_LOCAL).
 */
#include "platform/host/shared_library.h"

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace kp {

namespace {

// The system's text for an error code, e.g. "The specified module could not be
// found. (error 126)".
std::string systemMessage(DWORD code) {
  // Trailing carriage returns, newlines and spaces from FormatMessageA are trimmed; when no text
  // is found, only "(error N)" is returned.
  char text[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, text, sizeof text, nullptr);
  while (length > 0 &&
         (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ')) {
    --length;
  }
  std::string message(text, length);
  if (!message.empty()) message += ' ';
  return message + "(error " + std::to_string(code) + ")";
}

}  // namespace

void* loadSharedLibrary(const std::string& path, std::string& reason) {
  std::string file = path;
  for (char& c : file) {
    if (c == '/') c = '\\';
  }
  // A path containing a backslash or a colon (a drive) is used unchanged.
  if (file.find_first_of("\\:") == std::string::npos) file = ".\\" + file;
  // A missing or broken file is reported to the caller, never in a dialog box.
  DWORD previousMode = 0;
  const bool modeSet =
      SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode) != 0;
  HMODULE library = LoadLibraryA(file.c_str());
  // Read right after the load, before SetThreadErrorMode can change the thread's last error.
  const DWORD code = GetLastError();
  if (modeSet) SetThreadErrorMode(previousMode, nullptr);
  if (library == nullptr) {
    reason = systemMessage(code);
    return nullptr;
  }
  return reinterpret_cast<void*>(library);
}

void* sharedLibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unloadSharedLibrary(void* library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace kp

#else

#include <dlfcn.h>

namespace kp {

void* loadSharedLibrary(const std::string& path, std::string& reason) {
  // Any path containing a slash, even a relative one such as "lib/m.so", is passed unchanged,
  // since dlopen searches the library path only for names without one.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* text = dlerror();
    reason = text != nullptr ? text : "unknown error";
  }
  return library;
}

void* sharedLibrarySymbol(void* library, const char* name) {
  return dlsym(library, name);
}

void unloadSharedLibrary(void* library) {
  dlclose(library);
}

}  // namespace kp

#endif
