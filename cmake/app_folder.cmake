# Makes the folders of the application folder and copies the shipped language files into it.
# Run with -DAPP_DIR=<application folder> -DLANGUAGE_SOURCE=<dist/LANGUAGE>.
foreach(dir MASTER PROJECTS LANGUAGE)
  file(MAKE_DIRECTORY "${APP_DIR}/${dir}")
endforeach()
if(IS_DIRECTORY "${LANGUAGE_SOURCE}")
  # file(COPY) skips files whose time stamps already match, so an unchanged build copies nothing.
  file(COPY "${LANGUAGE_SOURCE}/" DESTINATION "${APP_DIR}/LANGUAGE")
endif()
