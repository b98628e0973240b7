# The desktop game as a Debian package (cpack -G DEB): the binaries (tidyhome, which starts
# tidyhome-desktop for the window) with the pack beside them in /usr/lib/tidyhome, a command in
# /usr/bin, a menu entry and the generated icon.
if(EMSCRIPTEN)
  return()  # the browser build is a site, not a package
endif()
install(TARGETS tidyhome tidyhome-desktop RUNTIME DESTINATION lib/tidyhome)
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION lib/tidyhome/assets PATTERN .assetgen-cache EXCLUDE)
install(CODE "file(MAKE_DIRECTORY \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin)
  file(CREATE_LINK ../lib/tidyhome/tidyhome \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/tidyhome SYMBOLIC)")
install(FILES ${CMAKE_SOURCE_DIR}/cmake/tidyhome.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/assets/web_icon_512.png DESTINATION share/icons/hicolor/512x512/apps RENAME tidyhome.png)
install(FILES ${CMAKE_BINARY_DIR}/assets/web_icon_192.png DESTINATION share/icons/hicolor/192x192/apps RENAME tidyhome.png)

set(CPACK_PACKAGE_NAME tidyhome)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_CONTACT "tidyhome developers <tidyhome@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "a house-cleaning game for young children")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

if(TIDYHOME_TESTS)
  add_test(NAME deb_package COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/deb_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(deb_package PROPERTIES TIMEOUT 120)
endif()
