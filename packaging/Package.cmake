# SPDX-License-Identifier: GPL-3.0-or-later
# A .deb of the installed tree for Debian 12:  cpack -G DEB  in the build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane-cdplayer)
set(CPACK_PACKAGE_VENDOR Quorvane)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small player for audio CDs with a self-drawn front panel")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(QV_PACKAGE_MAINTAINER "Quorvane CD Player maintainers <maintainers@quorvane.invalid>"
    CACHE STRING "The Maintainer field of the .deb")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The extended description only: CPack puts the summary above it as the
# synopsis and indents each line by one space; "." stands for an empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desktop player for audio compact discs whose 350 x 69 front panel is drawn
by the program itself: track buttons, transport buttons, seven-segment
digits, a level meter, a volume bar and a scrolling title strip. It lives in
the notification area, runs as one instance and remembers the artist, the
album title and the track names of every disc. Disc images (cue/bin, cdrdao
toc) play as well; without a drive a built-in demo disc does.
.
quorvane-catalogue exports and imports the catalogue as registry export
files.")
# Control files with the modes dpkg itself gives them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg-shlibdeps names the package of every library the programs link, with
# its version; without it, the libraries they link on Debian 12.
find_program(QV_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QV_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The libraries the player loads at their first call, which it does not
  # link (platform/modules/SystemLibrary.h); the linked ones are added to
  # these.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcdio19, libcdio-cdda2, libcdio-paranoia2, libdiscid0, libuchardet0, libasound2")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6dbus6 (>= 6.4), libqt6core6 (>= 6.4), libqt6network6 (>= 6.4), libcdio19, libcdio-cdda2, libcdio-paranoia2, libdiscid0, libasound2, libpulse0, libsndfile1, libcue2, libuchardet0, libavformat59, libavcodec59, libswresample4, libavutil57, libsqlite3-0, libwayland-client0, libstdc++6, libgcc-s1, libc6")
endif()
# Wayland sessions need Qt's Wayland platform; X11 is in libqt6gui6. Qt's own
# translations word its buttons in the player's languages.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
include(CPack)
