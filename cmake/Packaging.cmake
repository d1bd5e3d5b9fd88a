# The Windows release: `cmake --build --preset windows --target package`
# writes build/windows/discveil-<version>-win64.zip. It unpacks into one
# folder, discveil\, the folder that the user guides name (C:\discveil when
# unpacked into C:\):
#
#   discveil.exe, discveil-view.exe   the programs
#   discveil.bat                      the command for the CAD program
#   discveil-check.bat                the same, keeping a copy of the input
#                                     and showing a preview and a summary
#   discveil-all.bat                  discveil.bat with --all, for a whole sheet
#   README-ja.txt, README-en.txt      the user guides
#   before-after.svg                  the guides' picture
#   sample\JWC_TEMP.TXT               the example exchange file, to try by hand
#   CHANGELOG.txt, LICENSE.txt
#
# Text files for Notepad and cmd get CR LF line ends; the guides and the
# change log also a UTF-8 byte-order mark, so that Notepad reads them as
# UTF-8 on every Windows version. The batch files are written in code page
# 932 (Shift_JIS), the console's code page on a Japanese Windows: cmd reads
# a batch file as bytes of that code page, and their messages are partly
# Japanese. Only the cross build for Windows packages anything.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  return()
endif()

set(_discveil_component discveil)
set(_discveil_folder discveil)
set(_discveil_text ${CMAKE_BINARY_DIR}/package-text)

# Writes SOURCE as DESTINATION with CR LF line ends, @VERSION@ replaced by
# the project version, and with BOM set a UTF-8 byte-order mark first.
function(discveil_windows_text source destination bom)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  string(REPLACE "@VERSION@" "${PROJECT_VERSION}" text "${text}")
  set(mark "")
  if(bom)
    string(ASCII 239 187 191 mark)
  endif()
  file(WRITE ${destination} "${mark}${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

find_program(DISCVEIL_ICONV iconv REQUIRED)

# Writes the batch file SOURCE (UTF-8) as DESTINATION: CR LF, and in code
# page 932. A character that code page lacks stops the configuration.
function(discveil_windows_batch source destination)
  get_filename_component(name ${destination} NAME)
  set(utf8 ${CMAKE_BINARY_DIR}/package-utf8/${name})
  discveil_windows_text(${source} ${utf8} FALSE)
  execute_process(COMMAND ${DISCVEIL_ICONV} -f UTF-8 -t CP932 ${utf8}
                  OUTPUT_FILE ${destination} RESULT_VARIABLE failed ERROR_VARIABLE why)
  if(failed)
    message(FATAL_ERROR "${source} cannot be written in code page 932: ${why}")
  endif()
endfunction()

discveil_windows_text(${PROJECT_SOURCE_DIR}/packaging/README-ja.txt
                      ${_discveil_text}/README-ja.txt TRUE)
discveil_windows_text(${PROJECT_SOURCE_DIR}/packaging/README-en.txt
                      ${_discveil_text}/README-en.txt TRUE)
discveil_windows_text(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${_discveil_text}/CHANGELOG.txt TRUE)
discveil_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${_discveil_text}/LICENSE.txt FALSE)
discveil_windows_batch(${PROJECT_SOURCE_DIR}/packaging/discveil.bat ${_discveil_text}/discveil.bat)
discveil_windows_batch(${PROJECT_SOURCE_DIR}/packaging/discveil-check.bat
                       ${_discveil_text}/discveil-check.bat)
discveil_windows_batch(${PROJECT_SOURCE_DIR}/packaging/discveil-all.bat
                       ${_discveil_text}/discveil-all.bat)

install(TARGETS discveil discveil-view
        RUNTIME DESTINATION ${_discveil_folder} COMPONENT ${_discveil_component})
install(FILES
          ${_discveil_text}/README-ja.txt
          ${_discveil_text}/README-en.txt
          ${_discveil_text}/CHANGELOG.txt
          ${_discveil_text}/LICENSE.txt
          ${_discveil_text}/discveil.bat
          ${_discveil_text}/discveil-check.bat
          ${_discveil_text}/discveil-all.bat
          ${PROJECT_SOURCE_DIR}/packaging/before-after.svg
        DESTINATION ${_discveil_folder} COMPONENT ${_discveil_component})
# The example exchange file exactly as it is (already CR LF).
install(FILES ${PROJECT_SOURCE_DIR}/examples/JWC_TEMP.TXT
        DESTINATION ${_discveil_folder}/sample COMPONENT ${_discveil_component})

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME discveil)
set(CPACK_PACKAGE_VENDOR "discveil developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "discveil-${PROJECT_VERSION}-win64")
# The folder inside the zip is discveil\, as the guides say, not the zip's
# own name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Hides what later circles cover in a CAD selection (external command)")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Only our own component: the test framework's install rules, or anything a
# subproject installs, must not end up in the user's zip.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};${_discveil_component};/")
set(CPACK_STRIP_FILES ON)
include(CPack)
