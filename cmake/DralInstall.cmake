# What an installed copy needs besides the program and its catalogues: the
# desktop entry, the icon in every size desktops ask for, the AppStream
# metadata; and the Debian package made from the same install tree.
#   cmake --install build --prefix /usr/local
#   scripts/package                       (build-package/dral_<version>_<arch>.deb)

set(DRAL_SHORT_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
# The day this version was released, for the AppStream metadata.
set(DRAL_RELEASE_DATE 2026-12-16)
set(DRAL_ICON_SIZES 16 32 48 64 128 256)

set(dral_desktop_dir ${CMAKE_BINARY_DIR}/desktop)
set(dral_icon_svg ${PROJECT_SOURCE_DIR}/resources/desktop/dral-icon.svg)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/dral.desktop.in
               ${dral_desktop_dir}/${DRAL_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/dral.metainfo.xml.in
               ${dral_desktop_dir}/${DRAL_APP_ID}.metainfo.xml @ONLY)

# The bitmap icons are rendered from the SVG at build time, so that the two
# never drift apart.
find_program(DRAL_RSVG_CONVERT rsvg-convert REQUIRED)
set(dral_icon_pngs)
foreach(size ${DRAL_ICON_SIZES})
    set(png ${dral_desktop_dir}/icons/${size}x${size}/${DRAL_APP_ID}.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dral_desktop_dir}/icons/${size}x${size}
        COMMAND ${DRAL_RSVG_CONVERT} --width=${size} --height=${size} --keep-aspect-ratio
                --output=${png} ${dral_icon_svg}
        DEPENDS ${dral_icon_svg}
        COMMENT "Rendering the ${size}x${size} icon"
        VERBATIM)
    list(APPEND dral_icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(dral_icons ALL DEPENDS ${dral_icon_pngs})

install(FILES ${dral_desktop_dir}/${DRAL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dral_desktop_dir}/${DRAL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dral_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${DRAL_APP_ID}.svg)

# --- Debian package ---------------------------------------------------------
set(DRAL_PACKAGE_MAINTAINER "The Dral authors <dral@example.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dral)
set(CPACK_PACKAGE_VERSION ${DRAL_SHORT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Dral authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "distraction-free plain-text editor for writers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DRAL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "distraction-free plain-text editor for writers
 Dral is a full-screen editor of plain-text files for writers: one column of
 text on a dark screen, every command a key. An info bar shows live counts
 (words, pages by your own formula, lines, paragraphs, characters), a target,
 partial counts and a countdown alarm. Typing sounds, spell checking with
 Hunspell, notes kept in the text, quick texts, autocorrection, timestamps,
 find and replace; UTF-8 or ANSI files with any line endings, backups and
 auto-save; an interface in English, German or Spanish.")
# The libraries the program links come from dpkg-shlibdeps; what it only loads
# at run time is named here: the SVG icon engine and the platform plugins
# (input methods, desktop theme). A dictionary, the default faces and Wayland
# support are recommended: Dral runs without them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "hunspell-en-us | hunspell-dictionary, fonts-liberation, fonts-dejavu-core, qt6-wayland")
include(CPack)
