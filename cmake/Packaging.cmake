# Installs the program like a desktop application and describes the .deb.
#   cmake --install build --prefix /usr      the program, menu entry, icon, pictures
#   cd build && cpack -G DEB                 quillfen_<version>_<arch>.deb
install(FILES ${CMAKE_SOURCE_DIR}/res/quillfen.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/res/app_icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME quillfen.svg)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quillfen/pictures
        FILES_MATCHING PATTERN "*.svg")

# Debian keeps a package's documents under its own name, with a copyright file.
set(QF_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quillfen)
file(WRITE ${CMAKE_BINARY_DIR}/copyright
     "Quillfen ${PROJECT_VERSION}\n"
     "Copyright: Quillfen developers\n"
     "License: GPL-3.0-or-later\n"
     " The full text of the licence is in LICENSE beside this file and, on Debian\n"
     " systems, in /usr/share/common-licenses/GPL-3.\n")
install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${QF_DOCDIR})

set(CPACK_PACKAGE_NAME quillfen)
set(CPACK_PACKAGE_VENDOR "Quillfen developers")
set(CPACK_PACKAGE_CONTACT "Quillfen developers <quillfen@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Daily wages of a small workshop: entry, settlement, payroll sheets")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillfen keeps the daily wages of a small workshop: employees and job types,\n"
    "the wages of each day by piece or by the day, rewards and penalties, and the\n"
    "settlement of a date range printed as a payroll sheet and personal statements.\n"
    "Each user's data is one SQLite file, ~/.local/share/Quillfen/db.mdb.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION office)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides the libraries dpkg-shlibdeps finds: the SQLite driver and the SVG
# plugins are loaded at run time (Debian 12 ships the SVG plugins in libqt6svg6,
# later releases in qt6-svg-plugins), the fonts carry the Chinese texts and Qt's
# catalogue the Chinese captions of its standard buttons, menus and file dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-svg-plugins | libqt6svg6, fonts-wqy-microhei, fonts-arphic-uming, fonts-liberation, qt6-translations-l10n")
set(CPACK_GENERATOR DEB)
include(CPack)
