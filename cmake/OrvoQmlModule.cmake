# QML modules of the app: one qt_add_qml_module each, a static backing
# library with a static plugin, its files compiled ahead of time by
# qmlcachegen, and a <Name>_qmllint target (gathered by all_qmllint, which
# scripts/test builds; qmllint exits non-zero on any warning).
#
# Every module's qmldir is written under <build>/qml/<URI as a path>, so that
# qmllint, qmlcachegen and the engines of the tests find each module's
# imports in one folder.

set(ORVO_QML_IMPORT_DIR "${CMAKE_BINARY_DIR}/qml")

# The headers the C++ of a compiled QML file includes, and those of Qt Quick
# that most of the modules' own types include.
set(_orvo_qml_module_headers
  <QtQml/qqmlprivate.h> <QtQml/qjsengine.h> <QtQml/qjsprimitivevalue.h> <QtQml/qjsvalue.h>
  <QtQml/qqmlcomponent.h> <QtQml/qqmlcontext.h> <QtQml/qqmlengine.h> <QtCore/qdatetime.h>
  <QtCore/qobject.h> <QtCore/qpointer.h> <QtCore/qstring.h> <QtCore/qstringlist.h>
  <QtCore/qtimer.h> <QtCore/qurl.h> <QtCore/qvariant.h> <QtQuick/qquickitem.h>
  <cmath> <limits> <type_traits>)

# The C++ of a QML module (what the QML compiler writes for each file, and
# the module's own types) takes ORVO_QML_CXX_FLAGS after the build type's
# flags. The ci preset sets -Og there: the compiled QML is call glue around
# the engine, about an eighth of the build's compile time, and a third of that goes
# to optimising it, which its tests do not need; a release build leaves it
# empty and compiles the modules like every other library.
set(ORVO_QML_CXX_FLAGS "" CACHE STRING "Compile options of the QML modules' C++, after the build type's")

# orvo_qml_module(<Name> URI <Orvo.X> [QML_FILES files...] [SINGLETONS files...]
#                 [SOURCES files...] [DEPS targets...] [PRIVATE_DEPS targets...]
#                 [IMPORTS uris...] [DEPENDENCIES uris...] [TEST_DEPS targets...]
#                 [FOLDERS dirs...])
# SINGLETONS are QML files that declare `pragma Singleton`. DEPENDENCIES are
# the QML modules whose value types this module's C++ types hand out, so
# that qmllint finds them when it reads this module's types. C++ types come
# from the headers and sources beside the CMakeLists, those of each of the
# FOLDERS (a module's subfolders, one a view with its presenter and rules)
# and SOURCES. Tests in
# tests/*.cpp become <Name>_tests, registered one ctest test per suite with
# the offscreen platform. The caller finds Qt (Core, Gui, Qml, Quick) in its
# own directory, where Qt's build rules look for it.
function(orvo_qml_module name)
  cmake_parse_arguments(M "" "URI"
    "QML_FILES;SINGLETONS;SOURCES;DEPS;PRIVATE_DEPS;IMPORTS;DEPENDENCIES;TEST_DEPS;FOLDERS"
    ${ARGN})
  _orvo_package_root(root)
  _orvo_module_files(sources headers ${M_FOLDERS})
  list(APPEND sources ${M_SOURCES})
  foreach(file IN LISTS M_SINGLETONS)
    set_source_files_properties("${file}" PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
  endforeach()
  string(REPLACE "." "/" target_path "${M_URI}")
  set(QT_QML_OUTPUT_DIRECTORY "${ORVO_QML_IMPORT_DIR}")
  add_library(${name} STATIC)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  qt_add_qml_module(${name}
    URI ${M_URI}
    VERSION 1.0
    RESOURCE_PREFIX /
    OUTPUT_DIRECTORY "${ORVO_QML_IMPORT_DIR}/${target_path}"
    IMPORTS ${M_IMPORTS}
    # The C++ types derive from Qt Quick's and take its value types
    # (colours, fonts), which qmllint finds through this.
    DEPENDENCIES QtQuick ${M_DEPENDENCIES}
    QML_FILES ${M_SINGLETONS} ${M_QML_FILES}
    SOURCES ${sources} ${headers})
  target_include_directories(${name} PUBLIC "${root}")
  # The type registration includes each type's header by its file name.
  foreach(folder IN LISTS M_FOLDERS)
    target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
  endforeach()
  target_link_libraries(${name} PUBLIC Qt6::Qml Qt6::Quick ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES QT_QML_IMPORT_PATH "${ORVO_QML_IMPORT_DIR}")
  # Every file of a QML module reads the QML engine's headers: the C++ of
  # each QML file that qmlcachegen writes (about a third of the build's
  # compile time) spends two thirds of it there, and the module's own types
  # include them too. So the module compiles them once, for its own flags.
  target_precompile_headers(${name} PRIVATE ${_orvo_qml_module_headers})
  if(ORVO_QML_CXX_FLAGS)
    separate_arguments(qml_flags UNIX_COMMAND "${ORVO_QML_CXX_FLAGS}")
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${qml_flags}>)
  endif()
  orvo_unity_build(${name})

  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(test_sources)
    add_executable(${name}_tests ${test_sources})
    target_include_directories(${name}_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    target_link_libraries(${name}_tests PRIVATE ${name} OrvoUI_Testing ${M_TEST_DEPS}
                          GTest::gtest GTest::gmock GTest::gtest_main)
    orvo_unity_build(${name}_tests)
    orvo_gtest_suites(${name}_tests LABEL ${name} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
endfunction()
