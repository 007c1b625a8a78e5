# The pseudo-terminal harness: a program in a pty read through libvterm. Knows nothing of the
# programs; the end-to-end tests and the benchmarks both include this file, whichever comes
# first defines the library.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET GLOBAL vterm)
include(${CMAKE_CURRENT_LIST_DIR}/../support/temp_dir.cmake)

add_library(vld_e2e_harness STATIC
  ${CMAKE_CURRENT_LIST_DIR}/terminal_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/captured_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/private_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/two_mounts.cpp)
target_include_directories(vld_e2e_harness PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vld_e2e_harness PUBLIC PkgConfig::VTERM vld_temp_dir PRIVATE util vld_warnings)
