# Installation into /usr and the Debian package made by scripts/package.sh.
#
# Programs in /usr/bin, the data files (all of data/) and the help documents
# in /usr/share/quorelgas, from where each user's program folder is set up on
# the first start; the desktop entry, its icon, the AppStream metainfo and
# the udev rule for USB-serial adapters.

set(quorel_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(quorel_app_id org.quorel.QuorelGAS)

install(TARGETS QuorelGAS QLoader QuorelSim RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION share/quorelgas)
# The help documents go to the data's "Help" folder, and from there into
# every user's program folder (also an existing one: a file the user lacks
# arrives at the next start, one the user has stays).
install(FILES ${help_documents} DESTINATION share/quorelgas/Help)
install(FILES ${quorel_packaging}/${quorel_app_id}.desktop DESTINATION share/applications)
install(FILES ${quorel_packaging}/${quorel_app_id}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${quorel_packaging}/${quorel_app_id}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${quorel_packaging}/70-quorelgas-serial.rules DESTINATION lib/udev/rules.d)

set(QUOREL_DEB_RELEASE "" CACHE STRING "Debian revision of the package (empty: none)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorelgas)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "workshop tool for sequential LPG/CNG conversion kits")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"workshop tool for sequential LPG/CNG conversion kits
 QuorelGAS talks to the gas ECU of a conversion kit over a USB-serial
 adapter: identification, live engine data, the whole configuration,
 calibration map and correction grids, oscilloscope traces, assistants,
 configuration password and firmware reload. QLoader is its launcher and
 QuorelSim a simulated ECU on a pseudo-terminal.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "QuorelGAS developers <quorelgas@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(QUOREL_DEB_RELEASE)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUOREL_DEB_RELEASE})
endif()
# Libraries by dpkg-shlibdeps; the window system plugins are loaded at run
# time, so no library link names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The desktop's open action (help documents, diagrams) is xdg-open; the help
# documents need a PDF viewer behind it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "evince | okular | qpdfview | mupdf")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${quorel_packaging}/postinst ${quorel_packaging}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
