# The Debian package, built by CPack from the install rules (scripts/package.sh):
# imagesaver_<version>_amd64.deb. Its dependencies are those dpkg-shlibdeps finds in the
# binaries plus what the program loads at run time: the caption fonts, Qt's X11 and picture
# plug-ins, the gstreamer plug-ins and sound outputs, and libout123's output modules (mpg123).
set(IMAGESAVER_MAINTAINER "Seed d2945ce3 maintainers <maintainers@users.noreply.c-seed-d2945ce3.example>")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/imagesaver)
configure_file(packaging/debian/changelog.in packaging/changelog @ONLY)
add_custom_command(OUTPUT packaging/changelog.gz
  COMMAND gzip -9nc changelog > changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
add_custom_target(imagesaver_changelog ALL DEPENDS packaging/changelog.gz)
install(FILES packaging/debian/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME imagesaver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${IMAGESAVER_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${IMAGESAVER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "image screensaver with 150 transition styles")
# CPack indents every line and turns the empty one into the paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Shows a list of pictures full screen and passes from one to the next
through 150 numbered transition styles, with captions, background music,
a live preview and a settings dialog. A saver is the program under the
saver's name with its settings file beside it; imagesaver-make makes one
of a folder of pictures and imagesaver-doctor explains one.

It runs as an XScreenSaver hack and as a theme of MATE's screensaver.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-image-formats-plugins, fonts-wine, fonts-liberation2, fonts-croscore, \
fonts-dejavu-core, fonts-comic-neue, fonts-noto-color-emoji, gstreamer1.0-plugins-base, \
gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-pulseaudio, gstreamer1.0-alsa, \
mpg123")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fluid-soundfont-gm")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver")
set(CPACK_STRIP_FILES ON)
# The folders the package shares with the system (/usr, /usr/share, ...) are not its own.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
