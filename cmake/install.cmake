# Installing as a Linux desktop program: the program, its desktop entry, icon,
# data-link file type and manual page under the usual prefix folders, and a
# Debian package of the same (scripts/package). Included after src/, so that the
# program targets exist.
include(GNUInstallDirs)

install(TARGETS ornUDLScript RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET ornLibraryDemo)
  install(TARGETS ornLibraryDemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(_res ${CMAKE_SOURCE_DIR}/resources)
install(FILES ${_res}/desktop/ornUDLScript.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Named after the package, as shared-mime-info asks of a package's own types.
install(FILES ${_res}/desktop/ornUDLScript-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ornudlscript.xml)
install(FILES ${_res}/icons/ornUDLScript.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(_size 16 24 32 48 64 128 256)
  install(FILES ${_res}/icons/ornUDLScript-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps RENAME ornUDLScript.png)
endforeach()

# Debian keeps manual pages compressed.
set(_man ${CMAKE_BINARY_DIR}/ornUDLScript.1.gz)
add_custom_command(OUTPUT ${_man}
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/docs/ornUDLScript.1 > ${_man}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/ornUDLScript.1 VERBATIM)
add_custom_target(orn_manpage ALL DEPENDS ${_man})
install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package. The libraries it depends on are found by dpkg-shlibdeps
# from what the program actually links; the ODBC drivers are only recommended,
# since the embedded SQLite and PostgreSQL need none.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ornudlscript)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kestrova)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SQL-Skripte stapelweise gegen die Datenbank einer UDL-Datei ausführen")
set(CPACK_PACKAGE_DESCRIPTION "ornUDLScript führt SQL-Skriptdateien gegen die Datenbank aus, die eine\nOLE-DB-Datenverknüpfung (.udl) nennt, Stapel für Stapel an GO-Zeilen, und\nprotokolliert jede Zeile; mit Fenster oder ohne (--run).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "ornUDLScript_${PROJECT_VERSION}_amd64.deb")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestrova <ornudlscript@kestrova.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "odbc-postgresql, libsqliteodbc, tdsodbc, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql-client, sqlite3")
include(CPack)
