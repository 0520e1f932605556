# Makes the folders of the application folder and copies the shipped language files and the PGN
# catalogue into it.
# Run with -DAPP_DIR=<application folder> -DLANGUAGE_SOURCE=<dist/LANGUAGE> -DCATALOGUE_SOURCE=<dist/catalogue>.
foreach(dir MASTER PROJECTS LANGUAGE CATALOGUE)
  file(MAKE_DIRECTORY "${APP_DIR}/${dir}")
endforeach()
# file(COPY) skips files whose time stamps already match, so an unchanged build copies nothing.
if(IS_DIRECTORY "${LANGUAGE_SOURCE}")
  file(COPY "${LANGUAGE_SOURCE}/" DESTINATION "${APP_DIR}/LANGUAGE")
endif()
if(IS_DIRECTORY "${CATALOGUE_SOURCE}")
  file(COPY "${CATALOGUE_SOURCE}/" DESTINATION "${APP_DIR}/CATALOGUE")
endif()
