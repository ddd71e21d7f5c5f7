# Cross build for 64-bit Windows with MinGW-w64 (the posix thread model
# compilers of Debian's g++-mingw-w64-x86-64-posix). Programs built for the
# target run on the build machine through Wine.
#
#   cmake --preset windows     (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(KELVARA_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${KELVARA_MINGW_TRIPLE}-gcc-posix ${KELVARA_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KELVARA_MINGW_TRIPLE}-g++-posix ${KELVARA_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KELVARA_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW-w64 tree only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${KELVARA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and test discovery start the Windows programs through Wine, always with
# a Wine of the build folder's own (<build folder>/wine) without address-space
# randomisation (see wine-env.sh), however CTest is started; wine-run.sh starts
# a program again only when Wine did not start it (its rule is written there).
# CTest starts and stops the Wine server they connect to itself
# (tests/CMakeLists.txt, wine-server.sh).
find_program(KELVARA_WINE NAMES wine wine64)
if(KELVARA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine ${KELVARA_WINE})
endif()
