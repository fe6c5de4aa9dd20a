# Installation into /usr and the Debian package made by scripts/package.sh.
#
# Programs in /usr/bin, the data files (all of data/) and the help documents
# in /usr/share/quorelgas, from where each user's program folder is set up on
# the first start; the desktop entry, its icon, the AppStream metainfo, the
# udev rule for USB-serial adapters, the manual pages (ManPages.cmake beside
# this file), and in share/doc/quorelgas the copyright file (packaging/copyright,
# machine-readable) and the Debian changelog (packaging/changelog, gzipped).

set(quorel_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(quorel_app_id org.quorel.QuorelGAS)

install(TARGETS QuorelGAS QLoader QuorelSim RUNTIME DESTINATION bin)
# A stripped installation (the package) also drops the compiler's .comment
# and .note sections, as dh_strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program QuorelGAS QLoader QuorelSim)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION share/quorelgas)
# The help documents go to the data's "Help" folder, and from there into
# every user's program folder (also an existing one: a file the user lacks
# arrives at the next start, one the user has stays).
install(FILES ${help_documents} DESTINATION share/quorelgas/Help)
install(FILES ${quorel_packaging}/${quorel_app_id}.desktop DESTINATION share/applications)
install(FILES ${quorel_packaging}/${quorel_app_id}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${quorel_packaging}/${quorel_app_id}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${quorel_packaging}/70-quorelgas-serial.rules DESTINATION lib/udev/rules.d)

# The package's version is the program's with the Debian revision of the
# newest packaging/changelog entry; that entry must be for this program version.
set(quorel_changelog ${quorel_packaging}/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quorel_changelog})
file(STRINGS ${quorel_changelog} quorel_changelog_head LIMIT_COUNT 1)
if(NOT quorel_changelog_head MATCHES "^quorelgas \\(([^-() ]+)-([^-() ]+)\\) ")
  message(FATAL_ERROR "${quorel_changelog}: the first line is not \"quorelgas (VERSION-REVISION) ...\"")
endif()
set(quorel_changelog_version ${CMAKE_MATCH_1})
set(quorel_deb_revision ${CMAKE_MATCH_2})
if(NOT quorel_changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${quorel_changelog}: the newest entry is for ${quorel_changelog_version}, the program is "
                      "${PROJECT_VERSION}: add an entry \"quorelgas (${PROJECT_VERSION}-1)\"")
endif()
# Its date (SOURCE_DATE_EPOCH of the manual pages).
file(STRINGS ${quorel_changelog} quorel_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
set(QUOREL_CHANGELOG_EPOCH "")
if(quorel_changelog_trailer MATCHES ">  (.+)$")
  execute_process(COMMAND date -u -d "${CMAKE_MATCH_1}" +%s OUTPUT_VARIABLE QUOREL_CHANGELOG_EPOCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

include(${quorel_packaging}/ManPages.cmake)

# The documentation folder of the package: copyright and changelog as
# Debian wants them (the changelog gzipped without a time stamp).
set(quorel_doc_dir ${CMAKE_BINARY_DIR}/doc)
add_custom_command(
  OUTPUT ${quorel_doc_dir}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${quorel_doc_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${quorel_changelog} ${quorel_doc_dir}/changelog.Debian
  COMMAND gzip -9nf ${quorel_doc_dir}/changelog.Debian
  DEPENDS ${quorel_changelog}
  COMMENT "Debian changelog"
  VERBATIM)
add_custom_target(quorel_package_docs ALL DEPENDS ${quorel_doc_dir}/changelog.Debian.gz)
install(FILES ${quorel_doc_dir}/changelog.Debian.gz ${quorel_packaging}/copyright
        DESTINATION share/doc/quorelgas)
# Lintian's tags that do not apply to this package, each with its reason.
install(FILES ${quorel_packaging}/quorelgas.lintian-overrides
        DESTINATION share/lintian/overrides RENAME quorelgas)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorelgas)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
# The synopsis line, then the long description (CPack puts them together).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "workshop tool for sequential LPG/CNG conversion kits")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"QuorelGAS talks to the gas ECU of a conversion kit over a USB-serial
adapter: identification, live engine data, the whole configuration,
calibration map and correction grids, oscilloscope traces, assistants,
configuration password and firmware reload. QLoader is its launcher and
QuorelSim a simulated ECU on a pseudo-terminal.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "QuorelGAS developers <quorelgas@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${quorel_deb_revision})
# Libraries by dpkg-shlibdeps; the window system plugins are loaded at run
# time, so no library link names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Liberation Sans has the widths of the face the window is laid out for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
# The desktop's open action (help documents, diagrams) is xdg-open; the help
# documents need a PDF viewer behind it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "evince | okular | qpdfview | mupdf")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${quorel_packaging}/postinst ${quorel_packaging}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
