# How a program of the project is made: its entry linked with its own library and the Linux
# machine, the project's warnings, the directory of the system settings file it reads, the
# C++ runtime linked in, and its place in the install.
#
# The C++ runtime (libstdc++, libgcc) is linked into the programs: a menu often runs alone on a
# host (a login menu, a kiosk), where the shared runtime's pages and the ones its relocations
# dirty would count whole in its memory, and loading it is a good part of the start-up (see
# bench/). The C library and terminfo (libtinfo) stay shared, as a distribution links them, so
# that their fixes reach the programs; VELDORIN_STATIC_PROGRAMS links terminfo in too, for a
# build of one's own. (host/ links the terminfo archive for that setting.)
option(VELDORIN_STATIC_CXX_RUNTIME "Link the C++ runtime (libstdc++, libgcc) into the programs" ON)
option(VELDORIN_STATIC_PROGRAMS "Link terminfo (libtinfo) and the C++ runtime into the programs" OFF)
if(VELDORIN_SANITIZE)
  # The sanitizers need the shared runtime.
  set(VELDORIN_STATIC_PROGRAMS OFF)
  set(VELDORIN_STATIC_CXX_RUNTIME OFF)
endif()

# veldorin_add_program(TARGET ENTRY source LIBRARY library
#                      [SETTINGS_DIR directory] [SYSLOG_SOCKET path] [OUTPUT_NAME name]
#                      [OUTPUT_DIRECTORY directory] [NOT_INSTALLED])
# SETTINGS_DIR defaults to VELDORIN_SYSTEM_SETTINGS_DIR and SYSLOG_SOCKET to
# VELDORIN_SYSLOG_SOCKET; the tests make programs of their own that read another directory,
# log to a socket of theirs and are not installed.
function(veldorin_add_program target)
  cmake_parse_arguments(PARSE_ARGV 1 program "NOT_INSTALLED"
    "ENTRY;LIBRARY;SETTINGS_DIR;SYSLOG_SOCKET;OUTPUT_NAME;OUTPUT_DIRECTORY" "")
  if(NOT program_ENTRY OR NOT program_LIBRARY)
    message(FATAL_ERROR "veldorin_add_program(${target}) needs ENTRY and LIBRARY")
  endif()
  if(NOT program_SETTINGS_DIR)
    set(program_SETTINGS_DIR ${VELDORIN_SYSTEM_SETTINGS_DIR})
  endif()
  if(NOT program_SYSLOG_SOCKET)
    set(program_SYSLOG_SOCKET ${VELDORIN_SYSLOG_SOCKET})
  endif()
  add_executable(${target} ${program_ENTRY})
  target_link_libraries(${target} PRIVATE ${program_LIBRARY} vld_start vld_warnings)
  target_compile_definitions(${target} PRIVATE VELDORIN_SYSTEM_SETTINGS_DIR="${program_SETTINGS_DIR}"
    VELDORIN_SYSLOG_SOCKET="${program_SYSLOG_SOCKET}")
  if(VELDORIN_STATIC_PROGRAMS OR VELDORIN_STATIC_CXX_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  if(program_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${program_OUTPUT_NAME})
  endif()
  if(program_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${program_OUTPUT_DIRECTORY})
  endif()
  if(NOT program_NOT_INSTALLED)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
