# Qt for the Windows cross build: the one scripts/build-qt-windows.sh built into its cache folder
# (FW_QT_WINDOWS_PREFIX names another), with Debian's host tools (moc, uic, rcc) of the same version.
set(FW_QT_WINDOWS_PREFIX "" CACHE PATH "Qt for Windows (mingw-w64); empty: the one scripts/build-qt-windows.sh built")
set(fw_qt_prefix "${FW_QT_WINDOWS_PREFIX}")
if(NOT fw_qt_prefix)
  # Asked at every configure, so a Qt module that a window starts to use and the cache lacks is
  # reported here, with what to run, rather than as a missing package.
  execute_process(COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/build-qt-windows.sh" --prefix
                  OUTPUT_VARIABLE fw_qt_prefix ERROR_VARIABLE fw_qt_error RESULT_VARIABLE fw_qt_status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT fw_qt_status EQUAL 0)
    message(FATAL_ERROR "${fw_qt_error}")
  endif()
endif()
if(NOT EXISTS "${fw_qt_prefix}/lib/cmake/Qt6/Qt6Config.cmake")
  message(FATAL_ERROR "No Qt for Windows in ${fw_qt_prefix}: run scripts/build-qt-windows.sh")
endif()
set(FW_QT_WINDOWS_BIN "${fw_qt_prefix}/bin")
set(FW_QT_WINDOWS_PLUGINS "${fw_qt_prefix}/plugins")

# The Windows packages are searched for below the find root only: Qt's prefix joins it.
list(PREPEND CMAKE_FIND_ROOT_PATH "${fw_qt_prefix}")
list(PREPEND CMAKE_PREFIX_PATH "${fw_qt_prefix}/lib/cmake")
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# Qt's DLLs link the mingw-w64 runtime as DLLs (our programs link it in): its folders, for the
# deployment and for the tests, which load Qt from its prefix.
set(FW_MINGW_RUNTIME_DIRS "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE fw_found
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${fw_found}" OR NOT EXISTS "${fw_found}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  get_filename_component(fw_found "${fw_found}" DIRECTORY)
  list(APPEND FW_MINGW_RUNTIME_DIRS "${fw_found}")
endforeach()
list(REMOVE_DUPLICATES FW_MINGW_RUNTIME_DIRS)

# The window tests' font. Qt's offscreen platform on Windows takes its fonts from one folder and
# has no other. Tahoma, the Windows interface font the windows were laid out in at 11 pixels (Wine's
# stand-in for Microsoft's), alone in the folder so that every family asked for resolves to it.
set(FW_TEST_FONT_DIR "${CMAKE_BINARY_DIR}/test-fonts")
foreach(font tahoma.ttf tahomabd.ttf)
  set(fw_font "/usr/share/wine/fonts/${font}")
  if(NOT EXISTS "${fw_font}")
    message(FATAL_ERROR "${fw_font} is missing (Debian's fonts-wine): run scripts/setup.sh --windows-gui")
  endif()
  file(COPY "${fw_font}" DESTINATION "${FW_TEST_FONT_DIR}")
endforeach()

string(REPLACE ";" ":" fw_dll_path "${FW_QT_WINDOWS_BIN};${FW_MINGW_RUNTIME_DIRS}")
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${PROJECT_SOURCE_DIR}/scripts/wine-run.sh;--dll-path;${fw_dll_path};--font-dir;${FW_TEST_FONT_DIR}")
