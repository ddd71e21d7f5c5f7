// The operating system's part of loading a module: open a shared library by
// path, find an exported symbol, unload it. dlopen on POSIX systems,
// LoadLibrary on Windows.
#pragma once

#include <string>

namespace kp {

// Null with the system's reason when the file cannot be loaded. A path
// without a directory names a file in the current directory; it is never
// searched for along the system's library path.
void* loadSharedLibrary(const std::string& path, std::string& reason);

// The address of an exported symbol, null when the library lacks it.
void* sharedLibrarySymbol(void* library, const char* name);

void unloadSharedLibrary(void* library);

}  // namespace kp
