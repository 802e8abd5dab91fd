# Installs the program like a desktop application and describes the .deb.
install(FILES ${CMAKE_SOURCE_DIR}/res/quillfen.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/res/app_icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME quillfen.svg)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quillfen/pictures
        FILES_MATCHING PATTERN "*.svg")
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME quillfen)
set(CPACK_PACKAGE_VENDOR "Quillfen developers")
set(CPACK_PACKAGE_CONTACT "Quillfen developers <quillfen@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Daily wages of a small workshop: entry, settlement, payroll sheets")
set(CPACK_DEBIAN_PACKAGE_SECTION office)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides the libraries found by dpkg-shlibdeps: the SQLite driver and SVG plugin are
# loaded at run time, and the fonts carry the Chinese texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-svg-plugins | libqt6svg6, fonts-wqy-microhei, fonts-arphic-uming, fonts-liberation")
set(CPACK_GENERATOR DEB)
include(CPack)
