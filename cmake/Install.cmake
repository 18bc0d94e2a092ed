# Where `cmake --install` puts the programs and what a desktop needs to offer the window:
# manual pages, the desktop entry, the icon in the hicolor theme and the AppStream metadata.
# scripts/package-deb.sh stages these with DESTDIR and builds the Debian packages from them:
# the install component vat-rate-updater (the window) here, vat-rate (the command) in cli/.
include(GNUInstallDirs)

# The AppStream id names the metadata file; the desktop entry keeps the program's name.
set(VRU_APP_ID "org.example.VatRateUpdater")

if(VRU_BUILD_GUI)
    install(TARGETS vat-rate-updater RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT vat-rate-updater)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/man/vat-rate-updater.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT vat-rate-updater)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/vat-rate-updater.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT vat-rate-updater)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/${VRU_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT vat-rate-updater)
    # The same pictures the window carries as its own icon, so the menu and the title bar agree.
    foreach(size 16 32 48 64)
        install(FILES ${PROJECT_SOURCE_DIR}/ui/qt/resources/icon-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME vat-rate-updater.png COMPONENT vat-rate-updater)
    endforeach()
endif()

# The command-line companion installs itself and its manual page from cli/CMakeLists.txt.
