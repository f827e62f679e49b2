# The installed app folder, laid down by `cmake --install <build> --prefix
# <folder>` (scripts/install puts it at <prefix>/lib/orvo/Orvo.app):
#   bin/    the orvo program and every helper program it starts
#   lib/    private shared libraries, found through the RPATH $ORIGIN/../lib,
#           and the engine module the program opens from there
#   share/  data: the deployment values, and the desktop entry, icons,
#           AppStream data, manual page and shell completion that
#           scripts/install exports beside the folder
#   Info.json  the build's facts that update packages are checked against
# Everything else the program needs is compiled in or found from
# /proc/self/exe, so the folder runs wherever it is moved.

# The reverse-DNS application id: the desktop file's name, the desktop file
# name the app tells the window system, the AppStream id and the icon name.
set(ORVO_APP_ID "app.orvo.Orvo")
# The window class X11 windows carry: Qt names it after the application name.
set(ORVO_WM_CLASS "Orvo")
# "app": the install prefix is the app's folder (scripts/install). "system":
# the prefix is /usr-like, the app's folder is <prefix>/libexec/orvo, not an
# Orvo.app, so the updater leaves it to the package manager, and the desktop
# data goes to <prefix>/share with <prefix>/bin/orvo a link (scripts/package-deb).
# The folder keeps its bin/ and lib/ as the app's own does; under /usr/lib
# the latter would be /usr/lib/orvo/lib, a path that names "lib" twice.
set(ORVO_INSTALL_LAYOUT "app" CACHE STRING "app (an Orvo.app folder) or system (a distribution package)")
set_property(CACHE ORVO_INSTALL_LAYOUT PROPERTY STRINGS app system)
# Where the package puts the system layout, which its desktop entries name.
set(ORVO_SYSTEM_PREFIX /usr)
if(ORVO_INSTALL_LAYOUT STREQUAL "system")
  set(ORVO_APP_ROOT "libexec/orvo")
elseif(ORVO_INSTALL_LAYOUT STREQUAL "app")
  set(ORVO_APP_ROOT ".")
else()
  message(FATAL_ERROR "ORVO_INSTALL_LAYOUT must be app or system, not ${ORVO_INSTALL_LAYOUT}")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/OrvoPublishing.cmake")
# The project's changelog, from which the package's changelog and the
# AppStream data's release notes are made, begins with this version.
set(ORVO_CHANGELOG "${CMAKE_SOURCE_DIR}/app/Orvo/desktop/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ORVO_CHANGELOG}")
execute_process(
  COMMAND python3 "${CMAKE_SOURCE_DIR}/scripts/changelog" "${ORVO_CHANGELOG}" --check "${PROJECT_VERSION}"
  COMMAND_ERROR_IS_FATAL ANY)

function(orvo_install_app)
  install(TARGETS orvo orvo-m2m100-helper RUNTIME DESTINATION "${ORVO_APP_ROOT}/bin")
  # The speech and translation engine module, which the program opens from
  # "../lib" beside its own folder when it first needs a model.
  install(TARGETS orvo-engine LIBRARY DESTINATION "${ORVO_APP_ROOT}/lib")
  # The file readers module, opened from there when a file first needs it.
  install(TARGETS orvo-file-readers LIBRARY DESTINATION "${ORVO_APP_ROOT}/lib")
  # The web engine module, opened from there when a web summary is first shown.
  install(TARGETS orvo-web-engine LIBRARY DESTINATION "${ORVO_APP_ROOT}/lib")
  # What is installed is also run from the build tree, and carries the
  # installed path from the start. Otherwise CMake pads its empty build path
  # with colons, to leave room for the installed one, and the loader reads
  # each empty entry as the current folder: a program run from the build tree
  # would take a library from wherever it was started, before the system's.
  # The build tree lays out app/Orvo and app/lib as the installed folder does.
  set_target_properties(orvo orvo-m2m100-helper orvo-engine orvo-file-readers orvo-web-engine
                        PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  add_test(NAME "runpath:BuiltProgramsSearchNoRelativeFolder"
           COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/tests/runpath-entries"
                   $<TARGET_FILE:orvo> $<TARGET_FILE:orvo-m2m100-helper> $<TARGET_FILE:orvo-engine>
                   $<TARGET_FILE:orvo-file-readers> $<TARGET_FILE:orvo-web-engine>)
  set_tests_properties("runpath:BuiltProgramsSearchNoRelativeFolder" PROPERTIES LABELS scripts)

  set(data "${CMAKE_BINARY_DIR}/install-data")
  file(MAKE_DIRECTORY "${data}")
  # The four facts scripts/package-update and the update engine read.
  file(CONFIGURE OUTPUT "${data}/Info.json" @ONLY CONTENT [==[
{
  "CFBundleShortVersionString": "@PROJECT_VERSION@",
  "CFBundleVersion": "@ORVO_BUILD_NUMBER@",
  "OrvoChannel": "@ORVO_CHANNEL@",
  "OrvoUpdatesPublicKey": "@ORVO_UPDATES_PUBLIC_KEY@"
}
]==])
  install(FILES "${data}/Info.json" DESTINATION "${ORVO_APP_ROOT}")

  # A launcher runs an entry's command without the user's login PATH, so the
  # package's entry names its program by its path. The app folder's entries
  # name it "orvo", which scripts/install replaces with the path of the link
  # it makes; it alone installs the autostart entry.
  set(desktop "${CMAKE_SOURCE_DIR}/app/Orvo/desktop")
  if(ORVO_INSTALL_LAYOUT STREQUAL "system")
    set(ORVO_EXEC "${ORVO_SYSTEM_PREFIX}/bin/orvo")
  else()
    set(ORVO_EXEC orvo)
  endif()
  set(ORVO_TRY_EXEC "${ORVO_EXEC}")
  configure_file("${desktop}/Orvo.desktop.in" "${data}/${ORVO_APP_ID}.desktop" @ONLY)
  install(FILES "${data}/${ORVO_APP_ID}.desktop" DESTINATION share/applications)
  if(ORVO_INSTALL_LAYOUT STREQUAL "app")
    configure_file("${desktop}/Orvo-autostart.desktop.in"
                   "${data}/autostart/${ORVO_APP_ID}.desktop" @ONLY)
    install(FILES "${data}/autostart/${ORVO_APP_ID}.desktop" DESTINATION share/orvo/autostart)
  endif()

  # The releases with their dates and notes, as the changelog gives them.
  execute_process(
    COMMAND python3 "${CMAKE_SOURCE_DIR}/scripts/changelog" "${ORVO_CHANGELOG}" --appstream
    OUTPUT_VARIABLE ORVO_METAINFO_RELEASES COMMAND_ERROR_IS_FATAL ANY)
  # Named as the sample-mode renders of `orvo --snapshot` name their files.
  set(ORVO_METAINFO_SCREENSHOTS "")
  foreach(shot IN ITEMS "home-M-light|The meeting library on sample data")
    string(REPLACE "|" ";" shot "${shot}")
    list(GET shot 0 name)
    list(GET shot 1 caption)
    string(APPEND ORVO_METAINFO_SCREENSHOTS
      "    <screenshot type=\"default\">\n"
      "      <caption>${caption}</caption>\n"
      "      <image>${ORVO_SCREENSHOT_URL}/${name}.png</image>\n"
      "    </screenshot>\n")
  endforeach()
  configure_file("${desktop}/Orvo.metainfo.xml.in" "${data}/${ORVO_APP_ID}.metainfo.xml" @ONLY)
  install(FILES "${data}/${ORVO_APP_ID}.metainfo.xml" DESTINATION share/metainfo)

  # The manual page, compressed without a time stamp so that the file is
  # the same at every build, and the shell completion.
  set(manual "${data}/man/man1/orvo.1.gz")
  add_custom_command(OUTPUT "${manual}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${desktop}/orvo.1" "${data}/man/man1/orvo.1"
    COMMAND gzip -9nf "${data}/man/man1/orvo.1"
    DEPENDS "${desktop}/orvo.1"
    COMMENT "Compressing the manual page")
  add_custom_target(orvo_manual ALL DEPENDS "${manual}")
  install(FILES "${manual}" DESTINATION share/man/man1)

  # A distribution package states its terms and history where Debian's tools
  # look for them: the copyright in the machine-readable format, the
  # changelog compressed without a time stamp.
  if(ORVO_INSTALL_LAYOUT STREQUAL "system")
    # With the terms of the diagram script's libraries and the list of the
    # fonts and models, from the credits the app's About page shows too.
    configure_file("${desktop}/copyright.in" "${data}/doc/copyright.head" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${desktop}/credits.json")
    execute_process(
      COMMAND python3 "${CMAKE_SOURCE_DIR}/scripts/copyright" "${data}/doc/copyright.head"
              "${desktop}/credits.json" "${desktop}/licences" "${data}/doc/copyright"
      COMMAND_ERROR_IS_FATAL ANY)
    execute_process(
      COMMAND python3 "${CMAKE_SOURCE_DIR}/scripts/changelog" "${ORVO_CHANGELOG}" --debian orvo
              "${ORVO_BUILD_NUMBER}" "${ORVO_PACKAGE_MAINTAINER}"
      OUTPUT_FILE "${data}/doc/changelog.Debian" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND gzip -9nf "${data}/doc/changelog.Debian" COMMAND_ERROR_IS_FATAL ANY)
    install(FILES "${data}/doc/copyright" "${data}/doc/changelog.Debian.gz" DESTINATION share/doc/orvo)
    install(FILES "${desktop}/lintian-overrides" DESTINATION share/lintian/overrides RENAME orvo)
  endif()
  install(FILES "${desktop}/orvo.bash-completion" DESTINATION share/bash-completion/completions
          RENAME orvo)

  # The icon theme's sizes, drawn from the brand mark at build time.
  set(mark "${CMAKE_SOURCE_DIR}/app/OrvoUI/DesignSystem/Brand/OrvoMark.svg")
  set(sizes 16 22 24 32 48 64 128 256 512)
  set(icons "")
  foreach(size IN LISTS sizes)
    list(APPEND icons "${data}/icons/hicolor/${size}x${size}/apps/${ORVO_APP_ID}.png")
  endforeach()
  add_custom_command(OUTPUT ${icons}
    COMMAND render-brand-images --icon "${mark}" "${data}/icons/hicolor" "${ORVO_APP_ID}" ${sizes}
    DEPENDS render-brand-images "${mark}"
    COMMENT "Drawing the application icons")
  add_custom_target(orvo_app_icons ALL DEPENDS ${icons})
  # What an install lays down, so that the install scripts build no tests.
  add_custom_target(orvo_installed DEPENDS orvo orvo-m2m100-helper orvo-engine orvo-file-readers
                    orvo-web-engine orvo_app_icons orvo_manual)
  install(DIRECTORY "${data}/icons/hicolor" DESTINATION share/icons)
  install(FILES "${mark}" DESTINATION share/icons/hicolor/scalable/apps
          RENAME "${ORVO_APP_ID}.svg")

  if(ORVO_INSTALL_LAYOUT STREQUAL "system")
    file(CREATE_LINK "../${ORVO_APP_ROOT}/bin/orvo" "${data}/orvo" SYMBOLIC)
    install(FILES "${data}/orvo" DESTINATION bin)
  endif()
endfunction()

# The install of this build folder into a temporary prefix, run from
# elsewhere with the trees hidden, and its uninstall.
add_test(NAME install-test COMMAND "${CMAKE_SOURCE_DIR}/scripts/install-test" "${CMAKE_BINARY_DIR}")
set_tests_properties(install-test PROPERTIES LABELS install TIMEOUT 300)

# The desktop entries' commands as scripts/install writes them for a prefix.
add_test(NAME desktopinstall-test
         COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/scripts/tests/desktopinstall_test.py")
set_tests_properties(desktopinstall-test PROPERTIES LABELS install)

# The credits name every library of the diagram script and every model of
# the speech catalogue, and the copyright file made from them each licence.
add_test(NAME credits-test
         COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/scripts/tests/credits_test.py")
set_tests_properties(credits-test PROPERTIES LABELS install)

# A Release build that is not told where the project is published stops at
# configure time; other builds take the defaults; an address that is not
# https:// stops any build.
set(orvo_publishing "${CMAKE_SOURCE_DIR}/cmake/OrvoPublishing.cmake")
add_test(NAME publishing-release-unset
         COMMAND "${CMAKE_COMMAND}" -DCMAKE_BUILD_TYPE=Release -DORVO_HOMEPAGE_URL=https://orvo.app
                 -P "${orvo_publishing}")
set_tests_properties(publishing-release-unset PROPERTIES LABELS install
  PASS_REGULAR_EXPRESSION "ORVO_BUGTRACKER_URL, ORVO_SCREENSHOT_URL, ORVO_PACKAGE_MAINTAINER")
add_test(NAME publishing-release-set
         COMMAND "${CMAKE_COMMAND}" -DCMAKE_BUILD_TYPE=Release -DORVO_HOMEPAGE_URL=https://orvo.app
                 -DORVO_BUGTRACKER_URL=https://orvo.app/issues -DORVO_SCREENSHOT_URL=https://orvo.app/s
                 "-DORVO_PACKAGE_MAINTAINER=Ana Silva <ana@example.org>" -P "${orvo_publishing}")
add_test(NAME publishing-dev-defaults
         COMMAND "${CMAKE_COMMAND}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -P "${orvo_publishing}")
add_test(NAME publishing-plain-http
         COMMAND "${CMAKE_COMMAND}" -DORVO_BUGTRACKER_URL=http://orvo.app/issues -P "${orvo_publishing}")
set_tests_properties(publishing-plain-http PROPERTIES LABELS install
  PASS_REGULAR_EXPRESSION "ORVO_BUGTRACKER_URL must be an https:// address")
set_tests_properties(publishing-release-set publishing-dev-defaults PROPERTIES LABELS install)

# Set-up on a stock GNOME desktop, simulated from this machine's package lists.
add_test(NAME deps-test COMMAND "${CMAKE_SOURCE_DIR}/scripts/deps-test")
set_tests_properties(deps-test PROPERTIES LABELS install TIMEOUT 300 SKIP_RETURN_CODE 77)

# The Debian package of the system layout (scripts/package-deb): its
# dependencies are what dpkg-shlibdeps finds the programs linked against and
# the packages of the QML modules they import. Called once every package has
# been added, so that it sees the libraries the program opens at run time.
macro(orvo_package_app)
if(ORVO_INSTALL_LAYOUT STREQUAL "system")
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME orvo)
  set(CPACK_PACKAGE_VENDOR Orvo)
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Meeting recorder that transcribes on this computer")
  # Lines of the extended description stay under 80 characters.
  string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Orvo records the microphone and the computer's sound during a call, and"
    "transcribes and tells apart the speakers of both with speech models that"
    "run on this computer.")
  set(CPACK_PACKAGING_INSTALL_PREFIX "${ORVO_SYSTEM_PREFIX}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE "${ORVO_BUILD_NUMBER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVO_PACKAGE_MAINTAINER}")
  set(CPACK_PACKAGE_HOMEPAGE_URL "${ORVO_HOMEPAGE_URL}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # QML modules are loaded by name at run time, which dpkg-shlibdeps cannot
  # see: their packages come from the QML files' imports.
  execute_process(
    COMMAND python3 "${CMAKE_SOURCE_DIR}/scripts/qml-package-depends" "${CMAKE_SOURCE_DIR}/app"
    OUTPUT_VARIABLE orvo_qml_packages OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE orvo_qml_packages_result)
  if(NOT orvo_qml_packages_result EQUAL 0 OR orvo_qml_packages STREQUAL "")
    message(FATAL_ERROR "The QML modules' packages could not be found (scripts/qml-package-depends)")
  endif()
  # Qt's Wayland platform is a plugin, loaded on a Wayland session only;
  # the libraries the program opens on first use are not linked either.
  get_property(orvo_opened_packages GLOBAL PROPERTY ORVO_OPENED_LIBRARY_PACKAGES)
  list(REMOVE_DUPLICATES orvo_opened_packages)
  list(JOIN orvo_opened_packages ", " orvo_opened_packages)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${orvo_qml_packages}, qt6-wayland, ${orvo_opened_packages}")
  # The interface's own fonts are Latin, Cyrillic and Vietnamese; language
  # names and transcripts in Chinese, Japanese, Korean, Thai and Hindi need
  # the system's.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-core")
  set(CPACK_STRIP_FILES ON)
  # scripts/package-deb builds only what is installed, not the tests.
  set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
  include(CPack)
endif()
endmacro()
