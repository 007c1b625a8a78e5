# What is installed beside the programs (whose rules stand in menu/ and setup/): the manual
# pages, the samples to start a menu from (and a front desk's), the README and an example
# settings file.
include(${CMAKE_CURRENT_LIST_DIR}/manual_pages.cmake)
file(GLOB sample_texts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/*.VLD)
file(GLOB sample_scripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/*.sh)
install(FILES ${sample_texts} DESTINATION ${CMAKE_INSTALL_DATADIR}/veldorin/samples)
install(PROGRAMS ${sample_scripts} DESTINATION ${CMAKE_INSTALL_DATADIR}/veldorin/samples)
# The set for a locked front desk: its help speaks only of what a locked menu offers, and its
# entries run programs of the system, which nobody but root can change.
file(GLOB kiosk_texts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/kiosk/*.VLD)
install(FILES ${kiosk_texts} DESTINATION ${CMAKE_INSTALL_DATADIR}/veldorin/kiosk)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# An example, not a conffile: the menu needs no settings file, and an administrator writes
# /etc/veldorin.conf only to change something.
install(FILES ${PROJECT_SOURCE_DIR}/doc/veldorin.conf DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
