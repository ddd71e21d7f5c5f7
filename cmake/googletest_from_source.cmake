# GoogleTest built from its sources with this project's compiler, for builds
# that cannot use the machine's installed GoogleTest (cross builds). Gives the
# same GTest:: targets as find_package(GTest) (GoogleTest defines them itself).
if(NOT EXISTS ${KELVARA_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "KELVARA_GTEST_SOURCE_DIR=${KELVARA_GTEST_SOURCE_DIR} holds no GoogleTest sources")
endif()
set(BUILD_GMOCK ON)
set(INSTALL_GTEST OFF)
# MSVC: GoogleTest would link the static C runtime (/MT) by default, the tests
# the DLL runtime (/MD) as every CMake target does; the linker refuses the mix.
if(MSVC)
  set(gtest_force_shared_crt ON CACHE BOOL "GoogleTest links the C runtime DLL as the tests do")
endif()
# GoogleTest keeps to its own warning flags, not this project's -Werror, and
# is not optimised across files.
get_directory_property(kelvara_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
set(kelvara_ipo_release ${CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE})
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE OFF)
add_subdirectory(${KELVARA_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ${kelvara_ipo_release})
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${kelvara_compile_options}")
