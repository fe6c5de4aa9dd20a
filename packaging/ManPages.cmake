# Manual pages of QuorelGAS, QLoader and QuorelSim, made by help2man from the
# built programs' own --help, so a page lists exactly the options the program
# takes. What --help has no room for (description, files, see also) comes from
# packaging/man/<program>.h2m. Each page is kept as <program>.1 in
# <build>/man and gzipped (gzip -9n, no time stamp) beside it for
# installation into share/man/man1.
#
# QUOREL_MAN_PAGES: ON needs help2man, OFF makes no pages, AUTO makes them
# when help2man is found.

set(QUOREL_MAN_PAGES AUTO CACHE STRING "Make the manual pages with help2man: ON, OFF or AUTO (when help2man is found)")
set_property(CACHE QUOREL_MAN_PAGES PROPERTY STRINGS ON OFF AUTO)

set(quorel_man_enabled OFF)
if(NOT QUOREL_MAN_PAGES STREQUAL "OFF")
  find_program(QUOREL_HELP2MAN help2man)
  find_program(QUOREL_GZIP gzip)
  if(QUOREL_HELP2MAN AND QUOREL_GZIP)
    set(quorel_man_enabled ON)
  elseif(QUOREL_MAN_PAGES)
    message(FATAL_ERROR "QUOREL_MAN_PAGES=ON needs help2man and gzip (Debian: apt-get install help2man), "
                        "or configure with -DQUOREL_MAN_PAGES=OFF")
  else()
    message(STATUS "help2man not found: no manual pages (Debian: apt-get install help2man)")
  endif()
endif()

if(quorel_man_enabled)
  # The pages carry the date of the newest packaging/changelog entry (help2man
  # honours SOURCE_DATE_EPOCH), so the same sources give the same pages.
  set(quorel_man_env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0)
  if(QUOREL_CHANGELOG_EPOCH)
    list(APPEND quorel_man_env SOURCE_DATE_EPOCH=${QUOREL_CHANGELOG_EPOCH})
  endif()

  # program | its line in the NAME section
  set(quorel_man_pages
    "QuorelGAS|workshop program for the gas ECU of sequential LPG/CNG conversion kits"
    "QLoader|launcher of QuorelGAS: puts pending updates in place and starts the program"
    "QuorelSim|simulated gas ECU on a pseudo-terminal")

  set(quorel_man_dir ${CMAKE_BINARY_DIR}/man)
  set(quorel_man_outputs)
  foreach(entry ${quorel_man_pages})
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 program)
    list(GET entry 1 name_line)
    set(include_file ${CMAKE_SOURCE_DIR}/packaging/man/${program}.h2m)
    set(page ${quorel_man_dir}/${program}.1)
    # --version-string: QuorelSim's --version chooses a firmware profile.
    # --locale: help2man's own default, C, turns "°" into "?".
    add_custom_command(
      OUTPUT ${page} ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${quorel_man_dir}
      COMMAND ${CMAKE_COMMAND} -E env ${quorel_man_env}
              ${QUOREL_HELP2MAN} --no-info --locale=C.UTF-8 --section=1 --name=${name_line}
              --version-string=${PROJECT_VERSION} --include=${include_file}
              --output=${page} $<TARGET_FILE:${program}>
      COMMAND ${QUOREL_GZIP} -9nkf ${page}
      DEPENDS ${program} ${include_file}
      COMMENT "Manual page of ${program}"
      VERBATIM)
    list(APPEND quorel_man_outputs ${page} ${page}.gz)
    install(FILES ${page}.gz DESTINATION share/man/man1)
  endforeach()
  add_custom_target(quorel_man_pages ALL DEPENDS ${quorel_man_outputs})

  # The test of the pages runs on a build that has them.
  if(TARGET test_packaging)
    add_dependencies(test_packaging quorel_man_pages QuorelGAS QLoader QuorelSim)
    target_compile_definitions(test_packaging PRIVATE QUOREL_MAN_DIR="${quorel_man_dir}")
  endif()
endif()
