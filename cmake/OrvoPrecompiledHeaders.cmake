# Precompiled headers for the heavy families the sources include: the tensor
# library (ATen) and the test frameworks (gtest, gmock, and the JSON library
# the tests read and write), to which the interface's tests add Qt Quick with
# the QML engine and the application model's header. Each header set is
# compiled once for the whole tree, by a small holder target, and every target
# whose files include it reuses that one. A file pays for a header only when it includes it: given
# the tensor header, a file without tensors compiles more than twice as slowly
# as on its own, so such files skip the target's precompiled header.
#
# Which file includes what is read from the #include lines (followed through
# the tree's own headers) when CMake runs; an edit that adds or drops a torch
# or gtest include takes effect at the next configure, and until then costs
# only build time.
#
# A precompiled header is only used where the compile flags that change its
# meaning are equal: the same -fPIC (executables reusing one get -fPIC rather
# than -fPIE) and the same macros the headers test (see the macros below).
# -Winvalid-pch, an error in the ci preset, reports any mismatch.

# Package flags put these macros on some targets only (libtorch the ABI one
# on every target that links it, even through a library; libpulse and
# -pthread _REENTRANT), and the headers test them, so a precompiled header
# made without them is refused where they are set. Defined everywhere, one
# header serves all: the ABI macro has the compiler's default value, and
# glibc ignores _REENTRANT beside the _GNU_SOURCE that g++ always defines.
add_compile_definitions($<$<COMPILE_LANGUAGE:CXX>:_GLIBCXX_USE_CXX11_ABI=1>
                        $<$<COMPILE_LANGUAGE:CXX>:_REENTRANT>)

set(_orvo_pch_roots "${CMAKE_SOURCE_DIR}/platform" "${CMAKE_SOURCE_DIR}/speech"
                    "${CMAKE_SOURCE_DIR}/kit" "${CMAKE_SOURCE_DIR}/app")

# _orvo_heavy_includes(<out> <file> <dirs...>): sets <out> to "torch" and/or
# "gtest" when <file> reaches those headers, directly or through headers of
# the tree found beside it or in <dirs>. Results are kept per file.
function(_orvo_heavy_includes out file)
  get_property(known GLOBAL PROPERTY "_orvo_heavy:${file}" SET)
  if(known)
    get_property(heavy GLOBAL PROPERTY "_orvo_heavy:${file}")
    set(${out} "${heavy}" PARENT_SCOPE)
    return()
  endif()
  # Marked before the walk, so an include cycle ends.
  set_property(GLOBAL PROPERTY "_orvo_heavy:${file}" "")
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(heavy)
  foreach(line IN LISTS lines)
    if(line MATCHES "[<\"](ATen|c10|torch)/")
      list(APPEND heavy torch)
    elseif(line MATCHES "[<\"]g(test|mock)/")
      list(APPEND heavy gtest)
    elseif(line MATCHES "[<\"]Qt(Quick|Qml)/")
      list(APPEND heavy quick)
    elseif(line MATCHES "[<\"]([^>\"]+)[>\"]")
      set(name "${CMAKE_MATCH_1}")
      foreach(d IN ITEMS "${dir}" LISTS ARGN)
        # Headers the build generates (moc output) exist only after a
        # build; they are never followed, so that every configure batches
        # alike.
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${d}/${name}" NORMALIZE generated)
        if(NOT generated AND EXISTS "${d}/${name}" AND NOT IS_DIRECTORY "${d}/${name}")
          get_filename_component(header "${d}/${name}" REALPATH)
          if(header MATCHES "/OrvoUI/Model/Areas/AppModel\\.h$")
            list(APPEND heavy appmodel)
          endif()
          _orvo_heavy_includes(inner "${header}" ${ARGN})
          list(APPEND heavy ${inner})
          break()
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES heavy)
  set_property(GLOBAL PROPERTY "_orvo_heavy:${file}" "${heavy}")
  set(${out} "${heavy}" PARENT_SCOPE)
endfunction()

# _orvo_links(<out> <target> <regex>): whether <target> links a library
# whose name matches <regex>, directly or through the interface of a library
# it links; the package's compile flags (its macros, which its headers test)
# come with that link.
function(_orvo_links out target regex)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen)
  while(queue)
    list(POP_FRONT queue lib)
    if(lib MATCHES "^\\$<LINK_ONLY:" OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${lib}")
    if(lib MATCHES "${regex}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(TARGET "${lib}")
      get_target_property(interface "${lib}" INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND queue ${interface})
      endif()
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Test code (every target that compiles against gtest, and the holders of the
# test frameworks' headers) takes ORVO_TEST_CXX_FLAGS after the build type's
# flags. The ci preset sets -Og there: the test programs are most of the
# build's compile time and half of that is optimisation the tests do not
# need, while the libraries under test keep the build type's level (g++'s
# maybe-uninitialized analysis misfires at -Og inside the standard library,
# so the presets turn that one warning off with it). The
# holders take the same flags, as a precompiled header is used only where
# the optimisation macros it was made with still hold.
set(ORVO_TEST_CXX_FLAGS "" CACHE STRING "Compile options of test code, after the build type's")
function(_orvo_test_code_flags target)
  if(ORVO_TEST_CXX_FLAGS)
    separate_arguments(flags UNIX_COMMAND "${ORVO_TEST_CXX_FLAGS}")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${flags}>)
  endif()
endfunction()

# The holder targets: an object library of one empty file, which CMake needs
# to compile the header at all.
function(_orvo_pch_holder name)
  cmake_parse_arguments(H "" "" "HEADERS;DEPS" ${ARGN})
  if(TARGET ${name})
    return()
  endif()
  set(empty "${CMAKE_BINARY_DIR}/pch/${name}.cpp")
  file(CONFIGURE OUTPUT "${empty}" CONTENT "")
  add_library(${name} OBJECT EXCLUDE_FROM_ALL "${empty}")
  target_link_libraries(${name} PRIVATE ${H_DEPS})
  target_precompile_headers(${name} PRIVATE ${H_HEADERS})
  if("GTest::gtest" IN_LIST H_DEPS)
    _orvo_test_code_flags(${name})
  endif()
endfunction()

# The build-system targets defined in <dir> and below.
function(_orvo_targets_below out dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _orvo_targets_below(below "${sub}")
    list(APPEND targets ${below})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# _orvo_file_scope_names(<out> <file>): the names a test file declares at
# file scope, where its anonymous namespace puts them (its namespaces are not
# indented): types, aliases, constants and variables, macros. Two files that
# declare one of them differently cannot share a unity source; the names are
# taken loosely, as a name too many only keeps two files apart.
function(_orvo_file_scope_names out file)
  file(STRINGS "${file}" lines REGEX
       "^(#[ \t]*define[ \t]|(struct|class|union|enum|using|static|inline|constexpr|const|thread_local)[ \t]|namespace[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*=|[A-Za-z_][A-Za-z_0-9:<>,]*[ \t*&]+[A-Za-z_][A-Za-z_0-9]*[ \t]*(=|{|\\[|;))")
  set(names)
  foreach(line IN LISTS lines)
    # A namespace alias, like a type alias, may be declared again only as
    # it was.
    if(line MATCHES "^namespace[ \t]+([A-Za-z_][A-Za-z_0-9]*)[ \t]*=")
      string(MAKE_C_IDENTIFIER "${line}" same)
      list(APPEND names "${CMAKE_MATCH_1}=${same}")
      continue()
    endif()
    # A using-directive reaches every file after it in a batch, and a
    # using-declaration names what it brings in; either is named by its
    # whole line, as a macro or an alias is (below).
    if(line MATCHES "^using[ \t]+namespace[ \t]+std")
      continue()
    elseif(line MATCHES "^using[ \t]+namespace[ \t]")
      string(MAKE_C_IDENTIFIER "${line}" same)
      list(APPEND names "using-namespace=${same}")
      continue()
    elseif(line MATCHES "^using[ \t]+[A-Za-z_0-9:]*::([A-Za-z_][A-Za-z_0-9]*)[ \t]*([^A-Za-z_0-9:= \t]|$)")
      string(MAKE_C_IDENTIFIER "${line}" same)
      list(APPEND names "${CMAKE_MATCH_1}=${same}")
      continue()
    endif()
    if(line MATCHES "^(namespace|return|template|typedef|friend|extern)[ \t]"
       OR line MATCHES "^using[ \t][^=]*$" OR line MATCHES "^[^=]*\\(")
      if(NOT line MATCHES "^#")
        continue()
      endif()
    endif()
    # A macro or an alias may be declared again as it was: those are named
    # by their whole line, so that only another meaning keeps files apart.
    if(line MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z_0-9]*)")
      string(MAKE_C_IDENTIFIER "${line}" same)
      list(APPEND names "${CMAKE_MATCH_1}=${same}")
    elseif(line MATCHES "^(struct|class|union|enum)[ \t]+(class[ \t]+|struct[ \t]+)?([A-Za-z_][A-Za-z_0-9]*)")
      list(APPEND names "${CMAKE_MATCH_3}")
    elseif(line MATCHES "^using[ \t]+([A-Za-z_][A-Za-z_0-9]*)[ \t]*=")
      string(MAKE_C_IDENTIFIER "${line}" same)
      list(APPEND names "${CMAKE_MATCH_1}=${same}")
    elseif(line MATCHES "([A-Za-z_][A-Za-z_0-9]*)[ \t]*(\\[|=|{|;)")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# _orvo_unity_groups(<target> <prefix> <size> <files...>): puts the target's
# C++ files among <files> in unity groups of <size> files, named after
# <prefix>; a "plain" group's unity source skips the precompiled header as its
# files do. CMake's own batches would mix the two kinds and give every batch
# the header. With ORVO_UNITY_APART set, a file goes to the first group that
# holds none of its file-scope names (see _orvo_file_scope_names): test files
# name their fixtures and constants freely, and a larger group would meet
# more of them.
function(_orvo_unity_groups target prefix size)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(groups 0)
  foreach(source IN LISTS ARGN)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "_autogen/")
      continue()
    endif()
    get_source_file_property(alone "${source}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(defines "${source}" TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    get_source_file_property(options "${source}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    if(alone OR defines OR options)
      continue()
    endif()
    set(names)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${source}" NORMALIZE generated)
    if(ORVO_UNITY_APART AND NOT generated AND EXISTS "${source}")
      _orvo_file_scope_names(names "${source}")
    endif()
    set(group 0)
    while(TRUE)
      if(group EQUAL groups)
        math(EXPR groups "${groups} + 1")
        set(count_${group} 0)
        set(names_${group})
      endif()
      if(count_${group} LESS size)
        set(shared FALSE)
        foreach(name IN LISTS names)
          string(REGEX REPLACE "=.*" "" bare "${name}")
          if(bare IN_LIST names_${group} OR
             (NOT name STREQUAL bare AND "${bare}=" IN_LIST names_${group} AND
              NOT name IN_LIST names_${group}))
            set(shared TRUE)
            break()
          endif()
        endforeach()
        if(NOT shared)
          break()
        endif()
      endif()
      math(EXPR group "${group} + 1")
    endwhile()
    math(EXPR count_${group} "${count_${group}} + 1")
    foreach(name IN LISTS names)
      string(REGEX REPLACE "=.*" "" bare "${name}")
      if(name STREQUAL bare)
        list(APPEND names_${group} "${name}")
      else()
        # An alias or macro: its name marks the group, as does its meaning.
        list(APPEND names_${group} "${bare}=" "${name}")
      endif()
    endforeach()
    set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
                                PROPERTIES UNITY_GROUP "${prefix}${group}")
    if(prefix STREQUAL "plain")
      set_source_files_properties(
        "${binary_dir}/CMakeFiles/${target}.dir/Unity/unity_${prefix}${group}_cxx.cxx"
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# orvo_precompile_headers(): called once every target is defined; gives each
# target the shared header its files need and lets the others skip it.
function(orvo_precompile_headers)
  set(test_headers <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>)
  set(test_deps GTest::gtest GTest::gmock nlohmann_json::nlohmann_json)
  set(quick_test_headers <QtCore/QCoreApplication> <QtGui/QImage> <QtQml/QQmlApplicationEngine>
                         <QtQml/QQmlContext> <QtQml/QQmlProperty> <QtQuick/QQuickItem>
                         <QtQuick/QQuickWindow>)
  set(quick_test_deps Qt6::Quick Qt6::Qml Qt6::Gui)
  _orvo_targets_below(targets "${CMAKE_SOURCE_DIR}")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
       OR target MATCHES "^OrvoPch")
      continue()
    endif()
    # The C++ that the QML compiler writes for each QML file compiles in
    # batches of its own, of ORVO_QML_UNITY_BATCH_SIZE files: each file's
    # code lies in a namespace of its own, and a batch loads the module's
    # precompiled header and instantiates the engine's call wrappers once
    # rather than once a file. They stay apart from the module's own C++,
    # which a run of the QML compiler alone (a configure that changes what
    # it reads, such as the install layout) would otherwise take along.
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity)
      get_target_property(source_dir ${target} SOURCE_DIR)
      get_target_property(all_sources ${target} SOURCES)
      set(qml_cache)
      set(own_sources)
      foreach(source IN LISTS all_sources)
        if(source MATCHES "^\\$<")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE)
        if(source MATCHES "/\\.rcc/qmlcache/")
          list(APPEND qml_cache "${source}")
        else()
          list(APPEND own_sources "${source}")
        endif()
      endforeach()
      if(qml_cache)
        _orvo_unity_groups(${target} qml ${ORVO_QML_UNITY_BATCH_SIZE} ${qml_cache})
        # The module's files name their presenters' aliases and rule
        # namespaces alike, so a batch holds files whose names differ.
        set(ORVO_UNITY_APART TRUE)
        _orvo_unity_groups(${target} src ${ORVO_UNITY_BATCH_SIZE} ${own_sources})
        set(ORVO_UNITY_APART FALSE)
      endif()
    endif()
    _orvo_links(links_gtest ${target} "^GTest::")
    _orvo_links(links_quick ${target} "^Qt6::Quick$")
    if(links_gtest)
      _orvo_test_code_flags(${target})
    endif()
    # A target with a precompiled header of its own (a QML module) keeps it.
    get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    if(disabled OR own)
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dirs ${target} INCLUDE_DIRECTORIES)
    if(NOT dirs)
      set(dirs)
    endif()
    list(FILTER dirs EXCLUDE REGEX "^\\$<")
    list(APPEND dirs ${_orvo_pch_roots})
    set(torch_files)
    set(test_files)
    set(other_files)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE)
      # Sources that Qt generates at build time (QML caches, resources,
      # plugin stubs) include neither family; they are not read even once
      # they exist, so that a configure after a build batches as the first.
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${source}" NORMALIZE generated)
      if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR generated OR NOT EXISTS "${source}")
        if(NOT source MATCHES "\\.(h|hpp)$")
          list(APPEND other_files "${source}")
        endif()
        continue()
      endif()
      _orvo_heavy_includes(heavy "${source}" ${dirs})
      if("torch" IN_LIST heavy)
        list(APPEND torch_files "${source}")
      elseif("gtest" IN_LIST heavy AND links_gtest)
        list(APPEND test_files "${source}")
      else()
        list(APPEND other_files "${source}")
      endif()
    endforeach()

    # A target has one precompiled header, so tensor files with gtest take the
    # tensor one with the test frameworks in it, and a tensor target's files
    # without tensors go without.
    if(torch_files)
      set(uses_gtest FALSE)
      foreach(source IN LISTS torch_files)
        _orvo_heavy_includes(heavy "${source}" ${dirs})
        if("gtest" IN_LIST heavy AND links_gtest)
          set(uses_gtest TRUE)
        endif()
      endforeach()
      if(uses_gtest)
        set(holder OrvoPchTensorTests)
        _orvo_pch_holder(${holder} HEADERS <ATen/ATen.h> ${test_headers} DEPS torch ${test_deps})
      else()
        set(holder OrvoPchTensor)
        _orvo_pch_holder(${holder} HEADERS <ATen/ATen.h> DEPS torch)
      endif()
      list(APPEND other_files ${test_files})
    elseif(test_files)
      # The interface's tests spend half their compile time parsing Qt Quick
      # and the QML engine; where a test program reaches them, its header
      # holds them too, for programs that link Qt Quick (and so have the
      # packages' macros the holder has). QtTest stays out: its headers test a
      # macro naming each program's own folder.
      set(uses_quick FALSE)
      set(uses_appmodel FALSE)
      foreach(source IN LISTS test_files)
        _orvo_heavy_includes(heavy "${source}" ${dirs})
        if("quick" IN_LIST heavy)
          set(uses_quick TRUE)
        endif()
        if("appmodel" IN_LIST heavy)
          set(uses_appmodel TRUE)
        endif()
      endforeach()
      _orvo_links(links_appmodel ${target} "^OrvoUI_Model$")
      set(extra_headers)
      set(extra_deps)
      set(holder OrvoPch)
      if(uses_quick AND links_quick)
        # The packages' imported targets belong to the folders that found
        # them; the holders live at the top.
        find_package(Qt6 REQUIRED COMPONENTS Core Gui Qml Quick)
        string(APPEND holder Quick)
        list(APPEND extra_headers ${quick_test_headers})
        list(APPEND extra_deps ${quick_test_deps})
      endif()
      if(uses_appmodel AND links_appmodel)
        string(APPEND holder AppModel)
        list(APPEND extra_headers "${CMAKE_SOURCE_DIR}/app/OrvoUI/Model/Areas/AppModel.h")
        list(APPEND extra_deps OrvoUI_Model)
      endif()
      if(extra_headers)
        string(APPEND holder Tests)
        _orvo_pch_holder(${holder} HEADERS ${test_headers} ${extra_headers}
                         DEPS ${test_deps} ${extra_deps})
      else()
        set(holder OrvoPchTests)
        _orvo_pch_holder(${holder} HEADERS ${test_headers} DEPS ${test_deps})
      endif()
    else()
      continue()
    endif()
    # Qt's generated moc sources include neither.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      list(APPEND other_files "${binary_dir}/${target}_autogen/mocs_compilation.cpp")
    endif()
    if(other_files)
      set_source_files_properties(${other_files} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${holder})
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity)
      if(torch_files)
        set(pch_files ${torch_files})
      else()
        set(pch_files ${test_files})
      endif()
      # Test code compiles at -Og, where a batch spends less on each file
      # than on what its files share (gtest's templates, the fixtures'
      # headers), so its batches are larger.
      if(links_gtest)
        set(batch ${ORVO_TEST_UNITY_BATCH_SIZE})
      else()
        set(batch ${ORVO_UNITY_BATCH_SIZE})
      endif()
      set(ORVO_UNITY_APART ${links_gtest})
      _orvo_unity_groups(${target} pch ${batch} ${pch_files})
      _orvo_unity_groups(${target} plain ${batch} ${other_files})
      set(ORVO_UNITY_APART FALSE)
    endif()
    if(type STREQUAL "EXECUTABLE")
      target_compile_options(${target} PRIVATE -fPIC)
    endif()
  endforeach()
endfunction()
