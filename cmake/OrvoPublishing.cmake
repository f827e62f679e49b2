# Where the project publishes itself, which the package and its AppStream
# data name. A Release build must be told each (the release preset is); any
# other build falls back to the default written beside it, so that a
# development or CI build needs none of them.
set(ORVO_HOMEPAGE_URL "" CACHE STRING
  "The project's home page (default for non-release builds: https://orvo.app)")
set(ORVO_BUGTRACKER_URL "" CACHE STRING
  "Where users report problems (default for non-release builds: https://orvo.app/issues)")
set(ORVO_SCREENSHOT_URL "" CACHE STRING
  "Where the AppStream data's screenshots, the sample-mode renders, are published (default for non-release builds: https://orvo.app/screenshots)")
set(ORVO_PACKAGE_MAINTAINER "" CACHE STRING
  "Who the Debian package names as its maintainer, a name and an address in angle brackets (default for non-release builds: Orvo <packages@orvo.app>)")
set(orvo_unset_publishing "")
foreach(setting IN ITEMS
    "ORVO_HOMEPAGE_URL|https://orvo.app"
    "ORVO_BUGTRACKER_URL|https://orvo.app/issues"
    "ORVO_SCREENSHOT_URL|https://orvo.app/screenshots"
    "ORVO_PACKAGE_MAINTAINER|Orvo <packages@orvo.app>")
  string(REPLACE "|" ";" setting "${setting}")
  list(GET setting 0 name)
  list(GET setting 1 default)
  if("${${name}}" STREQUAL "")
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
      list(APPEND orvo_unset_publishing "${name}")
    else()
      set(${name} "${default}")
    endif()
  endif()
  if(name MATCHES "_URL$" AND NOT "${${name}}" MATCHES "^(|https://[^ ]+)$")
    message(FATAL_ERROR "${name} must be an https:// address, not \"${${name}}\"")
  endif()
endforeach()
if(orvo_unset_publishing)
  list(JOIN orvo_unset_publishing ", " orvo_unset_publishing)
  message(FATAL_ERROR "A Release build names where the project is published: set "
                      "${orvo_unset_publishing} (as the release preset does)")
endif()
if(NOT ORVO_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<> ]+@[^<> ]+>$")
  message(FATAL_ERROR "ORVO_PACKAGE_MAINTAINER must be a name and an address, as in "
                      "\"Ana Silva <ana@example.org>\", not \"${ORVO_PACKAGE_MAINTAINER}\"")
endif()
