# Qt resource files of the graphical program, its modules, plug-ins and tests.
# Included where Qt has been found.

# harvel_add_rcc(<target> (OUTPUT <file.rcc> | COMPILED) ENTRIES <path>=<file> ... [ALL])
# Packs each file at its resource path (":/<path>"). A ".ts" file is released with lrelease
# first and packed as the .qm file its path names.
# OUTPUT writes a binary resource file that the program registers at run time; <target> is
# the custom target that builds it. COMPILED makes <target> an OBJECT library whose object
# registers the data when it is loaded: an object library puts that object into every target
# that links it, so the linker can never drop it as unreferenced.
function(harvel_add_rcc target)
  cmake_parse_arguments(R "COMPILED;ALL" "OUTPUT" "ENTRIES" ${ARGN})
  if(NOT R_COMPILED AND NOT R_OUTPUT)
    message(FATAL_ERROR "harvel_add_rcc(${target}): OUTPUT or COMPILED is needed")
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${target}_rcc)
  set(qrc_text "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
  set(inputs)
  foreach(entry ${R_ENTRIES})
    if(NOT entry MATCHES "^([^=]+)=(.+)$")
      message(FATAL_ERROR "harvel_add_rcc(${target}): not <path>=<file>: ${entry}")
    endif()
    set(path ${CMAKE_MATCH_1})
    set(file ${CMAKE_MATCH_2})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "harvel_add_rcc(${target}): missing file ${file}")
    endif()
    if(file MATCHES "\\.ts$")
      set(qm ${work}/${path})
      get_filename_component(qm_dir ${qm} DIRECTORY)
      add_custom_command(
        OUTPUT ${qm}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${qm_dir}
        COMMAND Qt5::lrelease -silent ${file} -qm ${qm}
        DEPENDS ${file} Qt5::lrelease
        VERBATIM)
      set(file ${qm})
    endif()
    list(APPEND inputs ${file})
    string(APPEND qrc_text "  <file alias=\"${path}\">${file}</file>\n")
  endforeach()
  string(APPEND qrc_text "</qresource>\n</RCC>\n")
  set(qrc ${work}/${target}.qrc)
  file(GENERATE OUTPUT ${qrc} CONTENT "${qrc_text}")

  if(R_COMPILED)
    set(source ${work}/qrc_${target}.cpp)
    add_custom_command(
      OUTPUT ${source}
      COMMAND Qt5::rcc --format-version 1 --name ${target} -o ${source} ${qrc}
      DEPENDS ${qrc} ${inputs} Qt5::rcc
      VERBATIM)
    add_library(${target} OBJECT ${source})
    target_link_libraries(${target} PUBLIC Qt5::Core)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  else()
    get_filename_component(output_dir ${R_OUTPUT} DIRECTORY)
    get_filename_component(output_name ${R_OUTPUT} NAME)
    add_custom_command(
      OUTPUT ${R_OUTPUT}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
      COMMAND Qt5::rcc -binary -o ${R_OUTPUT} ${qrc}
      DEPENDS ${qrc} ${inputs} Qt5::rcc
      COMMENT "Packing ${output_name}"
      VERBATIM)
    if(R_ALL)
      add_custom_target(${target} ALL DEPENDS ${R_OUTPUT})
    else()
      add_custom_target(${target} DEPENDS ${R_OUTPUT})
    endif()
  endif()
endfunction()

# harvel_add_module_resource(<target> NAME <module> ICON <png> TS <ts> DESTINATION <folder>)
# A module's resource file <folder>/<lower-case name>.rcc, as the graphical program loads it:
# the icon at ":/<lower>/resources/icon/icon.png" and the translation at
# ":/<lower>/resources/translations/<lower>_en_US.qm".
function(harvel_add_module_resource target)
  cmake_parse_arguments(M "ALL" "NAME;ICON;TS;DESTINATION" "" ${ARGN})
  string(TOLOWER "${M_NAME}" lower)
  set(all)
  if(M_ALL)
    set(all ALL)
  endif()
  harvel_add_rcc(${target} ${all}
    OUTPUT ${M_DESTINATION}/${lower}.rcc
    ENTRIES
      ${lower}/resources/icon/icon.png=${M_ICON}
      ${lower}/resources/translations/${lower}_en_US.qm=${M_TS})
endfunction()
