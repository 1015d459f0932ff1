# `cpack -G DEB` in a build folder: a Debian package of what `cmake --install` puts in place,
# under /usr, its Depends worked out by dpkg-shlibdeps from the programs' shared libraries.
set(ZINE_PACKAGE_CONTACT "zine developers <zine@invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME zine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZINE_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "menu shell of a diskette magazine, in a Linux terminal")
# The long description names the programs this build makes.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Three programs make up the menu shell of a magazine published on diskette,\n"
    "run cell for cell as they were designed for an 80x25 text screen, over a\n"
    "terminal with keyboard and mouse:\n"
    " - zinevue, what readers start: the introductory screen, then the menu\n"
    "   of topics and articles, which runs the article behind each line;\n"
    " - zinekit, the editor's builder, which designs and saves the menu;\n"
    " - tintpad, the mouse painter for a custom background behind the menu.\n"
    "Beside them:\n"
    " - zinediag shows what a terminal gives the programs;\n")
if(TARGET zineread)
  string(APPEND CPACK_PACKAGE_DESCRIPTION
         " - zineread shows an article: code page 437 or UTF-8 text, ANSI art, BIN, XBin;\n")
endif()
if(TARGET zineart)
  string(APPEND CPACK_PACKAGE_DESCRIPTION
         " - zineart converts the art scene's files and takes pictures of a menu;\n")
endif()
if(TARGET zinecast)
  string(APPEND CPACK_PACKAGE_DESCRIPTION
         " - zinecast serves a magazine to web browsers and SSH clients.\n")
  # Each reader's session runs in a bubblewrap sandbox.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bubblewrap)
endif()
string(APPEND CPACK_PACKAGE_DESCRIPTION "A sample magazine is included (zinevue --sample).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
