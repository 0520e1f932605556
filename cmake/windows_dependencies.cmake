# The libraries of the Windows cross build, from what Debian ships: pugixml built from its Debian
# source package (the same version and patches as the Linux build's), GoogleTest from its sources,
# CLI11 and nlohmann_json header-only. The sources are fetched by `scripts/setup.sh --windows`.
set(FW_WINDOWS_SOURCES "${CMAKE_BINARY_DIR}/_sources" CACHE PATH "Folder holding the pugixml sources")
set(FW_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")

if(NOT EXISTS "${FW_WINDOWS_SOURCES}/pugixml/CMakeLists.txt")
  message(FATAL_ERROR "No pugixml sources in ${FW_WINDOWS_SOURCES}/pugixml: run scripts/setup.sh --windows ${FW_WINDOWS_SOURCES}")
endif()
set(PUGIXML_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
add_subdirectory("${FW_WINDOWS_SOURCES}/pugixml" "${CMAKE_BINARY_DIR}/_deps/pugixml" EXCLUDE_FROM_ALL SYSTEM)

# Header-only libraries: only their own folders are staged, so no Linux system header can reach
# the Windows compiler.
set(fw_staged_include "${CMAKE_BINARY_DIR}/_deps/include")
file(MAKE_DIRECTORY "${fw_staged_include}")
foreach(dir CLI nlohmann)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup.sh")
  endif()
  if(NOT EXISTS "${fw_staged_include}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${fw_staged_include}/${dir}" SYMBOLIC)
  endif()
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${fw_staged_include}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${fw_staged_include}")

if(FW_WITH_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${FW_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/_deps/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()

if(FW_WITH_QT)
  include(${CMAKE_CURRENT_LIST_DIR}/qt_windows.cmake)
endif()
