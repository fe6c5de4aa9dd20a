# The help documents that H and the About tab's Help button open:
# Help/F<n>_<language prefix>.pdf in the build tree, one from each Markdown
# source docs/help/F<n>_<prefix>.md, with a picture of its tab near the top.
#
# QuorelHelpPictures starts the program offscreen against the simulated ECU
# and writes the tabs' pictures in one language (help_pictures/); it runs
# again only when the program or the language file changed. QuorelHelpPdf
# lays one source out into its PDF with Qt's own Markdown reader.
# Languages: English (built in) and every data/<Name>.lng that has sources.

# The main window offscreen on the simulator's virtual clock, started and
# run the same way for the pictures and for the journey tests.
add_library(quorel_offscreen STATIC ${CMAKE_SOURCE_DIR}/tools/Quorel_Offscreen_Window.cpp)
target_include_directories(quorel_offscreen PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(quorel_offscreen PUBLIC quorel_ui)

add_executable(QuorelHelpPictures ${CMAKE_SOURCE_DIR}/tools/Quorel_Help_Pictures_Main.cpp)
target_link_libraries(QuorelHelpPictures PRIVATE quorel_offscreen)
add_executable(QuorelHelpPdf ${CMAKE_SOURCE_DIR}/tools/Quorel_Help_Pdf_Main.cpp)
target_link_libraries(QuorelHelpPdf PRIVATE Qt6::Gui)

set(help_sources_dir ${CMAKE_SOURCE_DIR}/docs/help)
set(help_pictures_dir ${CMAKE_BINARY_DIR}/help_pictures)
set(help_dir ${CMAKE_BINARY_DIR}/Help)
# No window system and no leak report of the toolkit's caches at exit.
set(help_env ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0)

file(GLOB help_language_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.lng)
set(help_languages English)
foreach(f ${help_language_files})
  get_filename_component(name ${f} NAME_WE)
  list(APPEND help_languages ${name})
endforeach()

set(help_documents)
foreach(language ${help_languages})
  string(SUBSTRING ${language} 0 3 prefix)
  file(GLOB sources CONFIGURE_DEPENDS ${help_sources_dir}/F*_${prefix}.md)
  if(NOT sources)
    continue()
  endif()
  # The program makes the pictures of all tabs at once.
  set(pictures)
  foreach(tab 1 2 3 4 5-1 6 7 8)
    list(APPEND pictures ${help_pictures_dir}/F${tab}_${prefix}.png)
  endforeach()
  set(language_args --language ${language})
  set(language_depends)
  if(NOT language STREQUAL English)
    list(APPEND language_args --language-folder ${CMAKE_SOURCE_DIR}/data)
    list(APPEND language_depends ${CMAKE_SOURCE_DIR}/data/${language}.lng)
  endif()
  add_custom_command(OUTPUT ${pictures}
    COMMAND ${help_env} $<TARGET_FILE:QuorelHelpPictures> ${language_args} ${help_pictures_dir}
    DEPENDS QuorelHelpPictures ${language_depends}
    COMMENT "Pictures of the tabs for the help documents (${language})"
    VERBATIM)
  foreach(source ${sources})
    get_filename_component(document ${source} NAME_WE)
    set(picture ${help_pictures_dir}/${document}.png)
    if(NOT picture IN_LIST pictures)
      message(FATAL_ERROR "${source}: no tab opens a help document of that name")
    endif()
    set(pdf ${help_dir}/${document}.pdf)
    add_custom_command(OUTPUT ${pdf}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${help_dir}
      COMMAND ${help_env} $<TARGET_FILE:QuorelHelpPdf> --picture ${picture} ${source} ${pdf}
      DEPENDS QuorelHelpPdf ${source} ${picture}
      COMMENT "Help document ${document}.pdf"
      VERBATIM)
    list(APPEND help_documents ${pdf})
  endforeach()
endforeach()

add_custom_target(help_documents ALL DEPENDS ${help_documents})
