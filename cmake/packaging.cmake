# The Debian package: `cpack` in the build directory (or `cmake --build build --target package`).
# It carries what a distribution asks of a package: stripped programs, the copyright in the
# machine-readable form, a gzipped changelog, dependencies on the shared libraries the programs
# load, and maintainer scripts that register the menu's editions as login shells.
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(changelog_archive ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog_archive}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9n <\"$1\" >\"$2\"" gzip ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog ${changelog_archive}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog_archive})
install(FILES ${changelog_archive} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veldorin)
set(CPACK_PACKAGE_VENDOR "VELDORIN")
set(CPACK_PACKAGE_CONTACT "VELDORIN maintainers <maintainers@veldorin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen menu of programs for text terminals")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "VELDORIN shows one 80x25 menu of up to 26 programs, each bound to a letter,
and runs them in their own directories; help texts, an entry editor, printer
control strings and a backup count come with it. The bilingual (English and
French), French and English editions and the setup program setupvld.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/postinst ${CMAKE_CURRENT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
find_program(VELDORIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELDORIN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  if(VELDORIN_STATIC_CXX_RUNTIME OR VELDORIN_STATIC_PROGRAMS)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libtinfo6")  # the C++ runtime is linked in
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6")
  endif()
endif()
include(CPack)
