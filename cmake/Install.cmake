# What `cmake --install` (and `make install`, `make deb`) puts under the
# prefix: the program, its content beside it in share/deepshot (the program
# finds it from its own folder, so any prefix works), the menu entry, the
# software-centre description, the icons and the man page.
include(GNUInstallDirs)

set(DEEPSHOT_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(DEEPSHOT_SHARE_DIR ${CMAKE_INSTALL_FULL_DATADIR}/deepshot)
configure_file(${DEEPSHOT_PACKAGING}/${DEEPSHOT_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${DEEPSHOT_APP_ID}.metainfo.xml @ONLY)
configure_file(${DEEPSHOT_PACKAGING}/deepshot.6.in ${CMAKE_BINARY_DIR}/packaging/deepshot.6 @ONLY)

install(TARGETS deepshot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${DEEPSHOT_RESOURCES_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/deepshot)
install(FILES ${DEEPSHOT_PACKAGING}/${DEEPSHOT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${DEEPSHOT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/packaging/deepshot.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The icons are painted by the content generator; a tree that reuses another
# one's content has none of its own.
if(DEEPSHOT_CONTENT)
  foreach(size 32 48 64 128 256 512)
    install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${DEEPSHOT_APP_ID}.png)
  endforeach()
endif()
