# The Windows release: `cmake --build --preset windows --target package`
# writes build/windows/discveil-<version>-win64.zip, which holds one folder
# discveil-<version>-win64/ with discveil.exe, README.md, LICENSE and
# discveil.bat (an example for the host's external-command menu).
# Only the cross build for Windows packages anything.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  return()
endif()

set(_discveil_component discveil)
install(TARGETS discveil RUNTIME DESTINATION . COMPONENT ${_discveil_component})
install(FILES
          ${PROJECT_SOURCE_DIR}/README.md
          ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/packaging/discveil.bat
        DESTINATION . COMPONENT ${_discveil_component})

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME discveil)
set(CPACK_PACKAGE_VENDOR "discveil developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "discveil-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Hides what later circles cover in a CAD selection (external command)")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Only our own component: the test framework's install rules, or anything a
# subproject installs, must not end up in the user's zip.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};${_discveil_component};/")
set(CPACK_STRIP_FILES ON)
include(CPack)
