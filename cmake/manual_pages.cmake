# The manual pages, gzipped as the man command finds them, in English under man1 and in
# French under fr/man1. The editions have no page of their own in English: theirs is a link to
# the bilingual program's page, as a distribution links the pages of a program's other names.
set(page_sources
  man/veldorin.1 man/setupvld.1 man/veldorin.conf.5
  man/fr/man1/veldorin-fr.1 man/fr/man1/setupvld.1 man/fr/man5/veldorin.conf.5)
set(page_archives)
foreach(page ${page_sources})
  set(archive ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
  get_filename_component(archive_directory ${archive} DIRECTORY)
  add_custom_command(OUTPUT ${archive}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${archive_directory}
    COMMAND sh -c "gzip -9n <\"$1\" >\"$2\"" gzip ${CMAKE_CURRENT_SOURCE_DIR}/${page} ${archive}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${page} VERBATIM)
  list(APPEND page_archives ${archive})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${page_archives})

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/veldorin.1.gz ${CMAKE_CURRENT_BINARY_DIR}/man/setupvld.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/fr/man1/veldorin-fr.1.gz
  ${CMAKE_CURRENT_BINARY_DIR}/man/fr/man1/setupvld.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/fr/man1)
# The settings file's page, in section 5 as a file format's is.
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/veldorin.conf.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/fr/man5/veldorin.conf.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/fr/man5)
foreach(edition veldorin-fr veldorin-en)
  install(CODE "file(CREATE_LINK veldorin.1.gz
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/${edition}.1.gz\" SYMBOLIC)")
endforeach()
