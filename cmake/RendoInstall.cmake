# What `cmake --install` lays out (scripts/package installs to /usr and makes
# a Debian package of it). The programs find each file there when they run
# from the installed bin folder (src/common/InstallLayout.h).
set(rendo_programs rendo-export rendo-sample)
if(RENDO_BUILD_GUI)
  list(APPEND rendo_programs rendo-wizard)
endif()
install(TARGETS ${rendo_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The server plugin where a Firebird 3 server loads UDR plugins; the sample
# tool copies it from there into an installation's own Firebird root.
install(TARGETS rendo_fileop LIBRARY DESTINATION ${RENDO_INSTALL_UDRDIR})

# The settings of every user: the application profile (CP932, as built) and
# the locations file, both kept as the administrator edits them.
set(rendo_config_dir ${CMAKE_INSTALL_FULL_SYSCONFDIR}/rendo)
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/AppInfo.ini ${PROJECT_SOURCE_DIR}/packaging/rendo.conf
        DESTINATION ${rendo_config_dir})

# The machine-wide data folder (the common application data of the
# installations on this computer); what the programs write there stays when
# the package goes.
install(DIRECTORY DESTINATION ${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/lib/rendo)

# The schema scripts that rendo-sample runs (<bin>/../share/rendo/db).
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/rendo/db DESTINATION ${CMAKE_INSTALL_DATADIR}/rendo)

# The desktop: menu entry, icon, AppStream metainfo, manual pages.
set(rendo_packaging ${PROJECT_SOURCE_DIR}/packaging)
if(RENDO_BUILD_GUI)
  install(FILES ${rendo_packaging}/org.rendo.wizard.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${rendo_packaging}/org.rendo.wizard.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${rendo_packaging}/rendo-wizard.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME org.rendo.wizard.svg)
  # PNG sizes rendered from the SVG when the renderer is there (scripts/package
  # needs them; install-deps installs librsvg2-bin).
  find_program(RENDO_RSVG_CONVERT rsvg-convert)
  if(RENDO_RSVG_CONVERT)
    foreach(size 16 24 32 48 64 128 256)
      set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/org.rendo.wizard.png)
      add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${RENDO_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
                ${rendo_packaging}/rendo-wizard.svg
        DEPENDS ${rendo_packaging}/rendo-wizard.svg
        VERBATIM)
      list(APPEND rendo_icons ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(rendo_icons ALL DEPENDS ${rendo_icons})
  endif()
endif()
install(DIRECTORY ${rendo_packaging}/man/ DESTINATION ${CMAKE_INSTALL_MANDIR} FILES_MATCHING
        PATTERN "*.1")
