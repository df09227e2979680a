# packaging/install.cmake — what `cmake --install` puts in place (the program, its menu entry, icon,
# AppStream metainfo and manual page), and the Debian package that CPack builds from the same rules.
if(NOT TARGET kolvane)
    return()
endif()
include(GNUInstallDirs)

set(KOLVANE_APP_ID org.kolvane.Kolvane)
set(KOLVANE_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KOLVANE_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
# Follows SOURCE_DATE_EPOCH when it is set, so a package can be rebuilt byte for byte.
string(TIMESTAMP KOLVANE_RELEASE_DATE "%Y-%m-%d" UTC)

install(TARGETS kolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KOLVANE_PACKAGING_DIR}/${KOLVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${KOLVANE_PACKAGING_DIR}/${KOLVANE_APP_ID}.metainfo.xml
               ${KOLVANE_PACKAGING_OUT}/${KOLVANE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${KOLVANE_PACKAGING_OUT}/${KOLVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The PNGs are drawn by resources/generator (draw_resources --icons), at every size the theme has.
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${KOLVANE_PACKAGING_DIR}/icons/kolvane-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${KOLVANE_APP_ID}.png)
endforeach()

# The manual page and the package's changelog are installed compressed, as Debian wants them; -n
# leaves the time out, so each file depends on its text only.
string(TIMESTAMP KOLVANE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(file kolvane.1 changelog)
    configure_file(${KOLVANE_PACKAGING_DIR}/${file} ${KOLVANE_PACKAGING_OUT}/${file} @ONLY)
    add_custom_command(OUTPUT ${KOLVANE_PACKAGING_OUT}/${file}.gz
                       COMMAND gzip -9nf -k ${KOLVANE_PACKAGING_OUT}/${file}
                       DEPENDS ${KOLVANE_PACKAGING_OUT}/${file})
    list(APPEND KOLVANE_COMPRESSED ${KOLVANE_PACKAGING_OUT}/${file}.gz)
endforeach()
add_custom_target(kolvane_compressed_docs ALL DEPENDS ${KOLVANE_COMPRESSED})
install(FILES ${KOLVANE_PACKAGING_OUT}/kolvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KOLVANE_PACKAGING_DIR}/copyright ${KOLVANE_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kolvane)

# `cpack` in the build folder: kolvane_<version>_<arch>.deb, its library dependencies found by
# dpkg-shlibdeps (dpkg-dev).
set(CPACK_GENERATOR DEB)
include(${KOLVANE_PACKAGING_DIR}/package-info.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kolvane.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
