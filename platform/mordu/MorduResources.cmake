# mordu_add_module_resource(NAME <module name> ICON <png> TS <ts file> DESTINATION <folder>
#                           TARGET <target>)
# Builds <folder>/<lower-case name>.rcc, the graphical program's resource file of one
# module: the icon as ":/<lower>/resources/icon/icon.png" and the compiled translation as
# ":/<lower>/resources/translations/<lower>_en_US.qm". Tests may use it for fixture modules.
find_package(Qt5 COMPONENTS Core LinguistTools REQUIRED)

function(mordu_add_module_resource)
  cmake_parse_arguments(R "" "NAME;ICON;TS;DESTINATION;TARGET" "" ${ARGN})
  string(TOLOWER "${R_NAME}" lower)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/module_resources/${lower})
  set(qm ${work}/${lower}_en_US.qm)
  set(qrc ${work}/${lower}.qrc)
  set(rcc_file ${R_DESTINATION}/${lower}.rcc)
  file(MAKE_DIRECTORY ${work})
  add_custom_command(OUTPUT ${qm}
    COMMAND Qt5::lrelease -silent ${R_TS} -qm ${qm}
    DEPENDS ${R_TS}
    COMMENT "Compiling the ${R_NAME} translation")
  file(GENERATE OUTPUT ${qrc} CONTENT
"<RCC>
  <qresource prefix=\"/${lower}\">
    <file alias=\"resources/icon/icon.png\">${R_ICON}</file>
    <file alias=\"resources/translations/${lower}_en_US.qm\">${qm}</file>
  </qresource>
</RCC>
")
  add_custom_command(OUTPUT ${rcc_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${R_DESTINATION}
    COMMAND Qt5::rcc -binary ${qrc} -o ${rcc_file}
    DEPENDS ${qrc} ${qm} ${R_ICON}
    COMMENT "Packing ${lower}.rcc")
  add_custom_target(${R_TARGET} ALL DEPENDS ${rcc_file})
endfunction()
