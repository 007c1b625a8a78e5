# The warnings every target of the project is built with, as the interface library
# vld_warnings that each one links privately; VELDORIN_WERROR makes them errors.
add_library(vld_warnings INTERFACE)
target_compile_options(vld_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
if(VELDORIN_WERROR)
  target_compile_options(vld_warnings INTERFACE -Werror)
endif()
# GCC 12 at -O2 reports overlapping copies inside std::string assignments of short literals
# that cannot overlap (a false positive fixed in GCC 13); with -Werror it would stop the build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(vld_warnings INTERFACE -Wno-restrict)
endif()
