# Packages made by CPack from the install rules: `cpack -G DEB` in the build folder.
#
# The Debian package installs under /usr whatever the build's CMAKE_INSTALL_PREFIX, so the
# build it is made from should be configured with -DCMAKE_INSTALL_PREFIX=/usr (the programs
# name the factory values file by the configured prefix in --help), and with the programs
# sharing the system's C library (-DPELMORA_FULLY_STATIC=OFF), as a distribution's do:
#   cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
#     -DPELMORA_FULLY_STATIC=OFF
#   cmake --build build-deb && (cd build-deb && cpack -G DEB)
# gives build-deb/pelmora_<version>-1_<arch>.deb. Its dependencies are found by dpkg-shlibdeps
# (package dpkg-dev). What the Debian policy asks beyond the install rules (manual pages
# compressed, the copyright file, changelog.Debian.gz) is added to the staged files by
# cmake/DebStaging.cmake, so that `cmake --install` stays as it is.

set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR "pelmora maintainers")
set(CPACK_PACKAGE_CONTACT
    "pelmora maintainers <maintainers@users.noreply.c-seed-c7b3fdd0.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "value editor and script reset tool for Duke Nukem 3D 1.3d")
set(CPACK_PACKAGE_DESCRIPTION
    "Two full-screen console programs for players of Duke Nukem 3D 1.3d.
pelmora edits 57 game values (health, armor, inventory, ammunition, weapon
strengths, blast radii, enemy strengths) through DOS-style menus and writes the
game's USER.CON from them. restock puts USER.CON, GAME.CON and DEFS.CON back to
their stock text of 1.3d, byte for byte.
Both draw an 80 x 25 colour text screen on any xterm-compatible terminal and
work in the current folder.")
# The project's licence (MIT). The Debian package carries it in its copyright file
# (doc/copyright, with the note on the game's own script texts built into the programs),
# the Windows archive as LICENSE.txt beside the programs.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/" "/\\\\.git/")

# Debian.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Read by cmake/DebStaging.cmake.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebStaging.cmake)
set(CPACK_PELMORA_COPYRIGHT ${PROJECT_SOURCE_DIR}/doc/copyright)
string(TIMESTAMP CPACK_PELMORA_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

# Windows: `cpack -G ZIP` in a Windows build folder (tools/build-windows makes one) gives
# pelmora-<version>-win64.zip holding, at its top, pelmora.exe, restock.exe, the factory
# pelmora.val, README.txt on how to use them in the game folder and the licence,
# LICENSE.txt (Windows opens a .txt in Notepad).
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/windows-readme.txt DESTINATION . RENAME README.txt)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
endif()

include(CPack)
