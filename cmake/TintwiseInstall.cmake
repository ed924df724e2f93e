# Installation as a desktop application: the program, its shipped palettes, a desktop entry, icons in the
# hicolor theme (PNGs rendered from the one SVG at build time), AppStream metadata, and a .deb via CPack.
include(GNUInstallDirs)

set(TINTWISE_APP_ID org.tintwise.Tintwise)
set(TINTWISE_HOMEPAGE https://tintwise.org/)
set(TINTWISE_RELEASE_DATE 2026-12-15)
set(TINTWISE_ICON_SIZES 16 22 24 32 48 64 128 256)

# An installed program finds its shipped files relative to itself, so any prefix works.
file(RELATIVE_PATH TINTWISE_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/tintwise)
target_compile_definitions(Tintwise PRIVATE
    TINTWISE_VERSION="${PROJECT_VERSION}"
    TINTWISE_APP_ID="${TINTWISE_APP_ID}"
    TINTWISE_DATA_FROM_BIN="${TINTWISE_DATA_FROM_BIN}")

set(icon_svg ${PROJECT_SOURCE_DIR}/data/${TINTWISE_APP_ID}.svg)
find_program(RSVG_CONVERT rsvg-convert)
set(icon_pngs)
set(window_icon_pngs)
if(RSVG_CONVERT)
    foreach(size ${TINTWISE_ICON_SIZES})
        set(png ${PROJECT_BINARY_DIR}/icons/${size}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons
            COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${icon_svg}
            DEPENDS ${icon_svg}
            COMMENT "Rendering the ${size} pixel icon")
        list(APPEND icon_pngs ${png})
        if(size LESS_EQUAL 64)
            list(APPEND window_icon_pngs ${png})
        endif()
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME ${TINTWISE_APP_ID}.png)
    endforeach()
    # The window shows the same icon, from the program's own resources, in the sizes title bars and task
    # bars draw: the large ones come from the installed theme, and would only cost the start converting
    # and sending them to the X server.
    qt_add_resources(Tintwise tintwise_icons PREFIX /icons BASE ${PROJECT_BINARY_DIR}/icons
                     FILES ${window_icon_pngs})
    # Every size is rendered with the build, for the installation.
    add_custom_target(tintwise_icon_files ALL DEPENDS ${icon_pngs})
else()
    message(WARNING "rsvg-convert not found (librsvg2-bin): only the scalable icon is installed")
endif()

configure_file(${PROJECT_SOURCE_DIR}/data/${TINTWISE_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${TINTWISE_APP_ID}.metainfo.xml @ONLY)

# bin/tintwise: the lower-case command a Linux user types; the build tree keeps its own name.
install(PROGRAMS $<TARGET_FILE:Tintwise> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME tintwise)
install(FILES ${PROJECT_SOURCE_DIR}/data/palettes.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/tintwise)
install(FILES ${PROJECT_SOURCE_DIR}/data/${TINTWISE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/${TINTWISE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tintwise)
set(CPACK_PACKAGE_VENDOR Tintwise)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tintwise developers <dev@tintwise.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "magnifier and colour picker for the screen")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A small always-on-top window that magnifies the screen round the pointer and shows the colour under "
    "it in every notation a designer uses, with colour chips, named palettes and four colour mixers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TINTWISE_HOMEPAGE})
# Libraries come from dpkg-shlibdeps; what is loaded at run time is named here: Qt's X11 platform
# plugin, and the fonts the pixel layout is measured with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
set(CPACK_STRIP_FILES ON)
include(CPack)
