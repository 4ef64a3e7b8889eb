# What `cmake --install` puts beside the program, and the Debian package CPack makes of it
# (`make package`). Included by the top-level CMakeLists.txt, where CPack must be set up.
set(_dir ${CMAKE_SOURCE_DIR}/packaging)
set(_out ${CMAKE_BINARY_DIR}/packaging)
set(VELPO_APPSTREAM_ID invalid.velpo.Velpo)

install(FILES ${_dir}/velpo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The login screen's entry: a session that is only Velpo.
install(FILES ${_dir}/velpo-session.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/xsessions RENAME velpo.desktop)
# The program's own picture is its icon.
install(FILES ${CMAKE_SOURCE_DIR}/resources/pictures/app-icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME velpo.svg)
install(FILES ${_dir}/${VELPO_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the changelog go compressed, as Debian keeps them (without a time stamp,
# so that the same sources make the same package).
find_program(VELPO_GZIP gzip REQUIRED)
set(_man ${_out}/velpo.1.gz)
set(_changelog ${_out}/changelog.gz)
file(MAKE_DIRECTORY ${_out})
foreach(_doc velpo.1 changelog)
  add_custom_command(OUTPUT ${_out}/${_doc}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${_dir}/${_doc} ${_out}/${_doc}
                     COMMAND ${VELPO_GZIP} -9nf ${_out}/${_doc}
                     DEPENDS ${_dir}/${_doc} VERBATIM)
endforeach()
add_custom_target(velpo_compressed_docs ALL DEPENDS ${_man} ${_changelog})
install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_dir}/copyright ${_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velpo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velpo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velpo <dev@velpo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drawing program worked by switch scanning")
# The long description; CPack puts the summary above it as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velpo is a full-screen drawing program for people who work a computer only
with one or two switches (the Enter and Space keys) or with five keys (the
four arrows and Enter). Every window is worked by scanning: a highlight steps
from button to button at a set pace, and the select switch acts on the
highlighted button. Drawings are made of lines, rectangles, ellipses, arcs,
fills, texts and pictures; they are saved, printed and exported as pictures.

The package also offers a login session that is only Velpo, for a computer
kept for a switch user. The program's texts are in Italian.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velpo <dev@velpo.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://velpo.invalid/)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the program links give its dependencies; the fonts it draws its classic texts
# with are data, which no library names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
