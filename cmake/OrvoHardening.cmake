# The hardening Debian builds its packages with (stack protector,
# FORTIFY_SOURCE, read-only relocations bound at start), taken from
# dpkg-buildflags so that it follows the distribution's defaults. Every build
# has it, so that the package is made from the objects the tests ran without
# compiling them again; the build type keeps choosing optimisation and debug
# information.
find_program(ORVO_DPKG_BUILDFLAGS dpkg-buildflags)
if(ORVO_DPKG_BUILDFLAGS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              "${ORVO_DPKG_BUILDFLAGS}" --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^-D_FORTIFY_SOURCE=")
        # The checks need an optimising build; without one glibc warns.
        add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
      elseif(flag MATCHES "^-fstack-protector|^-fstack-clash-protection|^-fcf-protection")
        add_compile_options("${flag}")
      elseif(flag MATCHES "^-Wl,-z,")
        add_link_options("${flag}")
      endif()
    endforeach()
  endforeach()
endif()
