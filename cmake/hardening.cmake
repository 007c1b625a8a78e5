# The protections a distribution builds its programs with: position-independent executables,
# a read-only relocation table bound at start (RELRO and BIND_NOW), the stack protector and
# the checked forms of the C library's string and memory functions. The checked forms need
# optimisation, so a Debug build goes without them rather than warn; the sanitizers bring
# checks of their own and go without all of them.
option(VELDORIN_HARDENING "Build with the usual hardening flags" ON)
if(NOT VELDORIN_HARDENING OR VELDORIN_SANITIZE)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
  "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
