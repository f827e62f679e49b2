# Every module is one directory holding its headers and sources, built into
# one library target named after the module; its tests live in tests/.

# orvo_add_package(<dir> [COMPILE_OPTIONS options...]): adds every module
# found below <dir> (a directory with a CMakeLists.txt, nested modules such as
# OrvoStore/SQLite included); its C++ takes the options after the build
# type's flags, and the packages added later do not.
function(orvo_add_package package)
  cmake_parse_arguments(P "" "" "COMPILE_OPTIONS" ${ARGN})
  get_directory_property(saved_options COMPILE_OPTIONS)
  if(P_COMPILE_OPTIONS)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${P_COMPILE_OPTIONS}>")
  endif()
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${package}/*/CMakeLists.txt")
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(dir "${list_file}" DIRECTORY)
    file(RELATIVE_PATH rel "${CMAKE_CURRENT_SOURCE_DIR}/${package}" "${dir}")
    # tests/ and fixture folders are added by their module, not here.
    if(rel MATCHES "(^|/)(tests|fixtures|fuzz)(/|$)")
      continue()
    endif()
    add_subdirectory("${dir}")
  endforeach()
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${saved_options}")
endfunction()

# The directory of the package that holds the current module (the include root).
function(_orvo_package_root out)
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(package platform speech kit app)
    if(dir MATCHES "^${CMAKE_SOURCE_DIR}/${package}(/|$)")
      set(${out} "${CMAKE_SOURCE_DIR}/${package}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "module outside a package: ${dir}")
endfunction()

# orvo_unity_build(<target>): compiles the target's sources in unity batches
# of ORVO_UNITY_BATCH_SIZE files (ORVO_TEST_UNITY_BATCH_SIZE for test code,
# ORVO_QML_UNITY_BATCH_SIZE for the C++ the QML compiler writes), so that the
# inline functions and template instantiations they share (gtest, tensors,
# the standard containers) are compiled and optimised once a batch rather
# than once a file. The batches are formed with the precompiled headers
# (orvo_precompile_headers), so that each holds files of one kind only. Helpers of one name in two files of a
# program or library would be overloads in a batch; scripts/unity-names
# refuses them. A file that cannot join a batch for another reason (a macro of a
# header another file includes) gets SKIP_UNITY_BUILD_INCLUSION.
#
# A library file that sets the compiler's state for what follows it (a
# macro, a target or optimisation pragma, functions built for another
# instruction set) would pass that state on to the next file of its batch,
# so such a file compiles alone; test files keep their batches whatever they
# define, as their macros are their fixtures'.
#
# A fuzz target is an executable of library files: orvo_unity_build(<target>
# LIBRARY_FILES) treats its files as a library's, and its own entry file
# (*Fuzz.cpp, whose file-local names no check compares with the library's)
# compiles alone.
function(orvo_unity_build target)
  cmake_parse_arguments(U "LIBRARY_FILES" "" "" ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                        UNITY_BUILD_BATCH_SIZE ${ORVO_UNITY_BATCH_SIZE})
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE" OR U_LIBRARY_FILES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE)
      # What the build generates is not read, even once it exists: a
      # configure after a build must batch the files as the first one did,
      # or it would compile the whole target again.
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${source}" NORMALIZE generated)
      if(generated OR NOT EXISTS "${source}")
        continue()
      endif()
      if(U_LIBRARY_FILES AND source MATCHES "Fuzz\\.cpp$")
        set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        continue()
      endif()
      file(STRINGS "${source}" state REGEX
           "^[ \t]*#[ \t]*(define|undef|pragma[ \t]+GCC[ \t]+(target|optimize|push_options|diagnostic))|__attribute__[ \t]*\\(\\([ \t]*target")
      if(state)
        set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
  # g++ takes a file included into a unity source for a header, and so warns
  # of every class built on a file-local type (a test fixture in an anonymous
  # namespace) as though it were in a header shared by several files.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# _orvo_module_files(<sources> <headers> [folders...]): the .cpp and .h files
# beside the current CMakeLists and in each of the folders below it (not
# their subfolders, which hold modules or tests of their own).
function(_orvo_module_files sources_out headers_out)
  set(source_dirs "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(folder IN LISTS ARGN)
    if(NOT IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
      message(FATAL_ERROR "no folder ${folder} in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    list(APPEND source_dirs "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
  endforeach()
  list(TRANSFORM source_dirs APPEND "/*.cpp" OUTPUT_VARIABLE source_globs)
  list(TRANSFORM source_dirs APPEND "/*.h" OUTPUT_VARIABLE header_globs)
  file(GLOB sources CONFIGURE_DEPENDS ${source_globs})
  file(GLOB headers CONFIGURE_DEPENDS ${header_globs})
  set(${sources_out} ${sources} PARENT_SCOPE)
  set(${headers_out} ${headers} PARENT_SCOPE)
endfunction()

# orvo_module(<Name> [DEPS targets...] [PRIVATE_DEPS targets...]
#             [TEST_DEPS targets...] [SOURCES extra...] [FOLDERS dirs...])
# Builds the module library from the .cpp files beside the CMakeLists and in
# each of the FOLDERS (subfolders of the module that hold files of it by
# what they are, not modules of their own; an interface library when
# there are none) and its gtest suite from tests/*.cpp. The folders' files
# join the same unity batches as the others.
# The library and its suite compile as unity batches (see orvo_unity_build);
# scripts/unity-names refuses the file-local helpers of one name that could
# quietly become overloads of each other in a batch.
# A definition holding an absolute path (a helper program's) goes on the one
# test file that uses it, not on the suite, so that the other files compile
# from the same command line in every build folder and hit the compiler cache.
function(orvo_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;SOURCES;FOLDERS" ${ARGN})
  _orvo_package_root(root)
  _orvo_module_files(sources headers ${M_FOLDERS})
  list(APPEND sources ${M_SOURCES})
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC "${root}")
    target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    orvo_unity_build(${name})
  else()
    add_library(${name} INTERFACE ${headers})
    target_include_directories(${name} INTERFACE "${root}")
    target_link_libraries(${name} INTERFACE ${M_DEPS} ${M_PRIVATE_DEPS})
  endif()

  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(test_sources)
    add_executable(${name}_tests ${test_sources})
    target_include_directories(${name}_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    target_link_libraries(${name}_tests PRIVATE ${name} ${M_TEST_DEPS}
                          GTest::gtest GTest::gmock GTest::gtest_main)
    orvo_unity_build(${name}_tests)
    orvo_gtest_suites(${name}_tests LABEL ${name})
  endif()
endfunction()

# orvo_gtest_suites(<target> LABEL <label> [ENVIRONMENT NAME=value...]
#                   [LAUNCHER command...]):
# once <target> is linked, registers one ctest test per gtest suite in it,
# named "<target>:<Suite>" and running the suite's tests in one process. One
# process a test would start many of the programs that link the tensor
# library 2000 times, at half a second of its start-up each. A LAUNCHER runs
# each test's program (xvfb-run for the web engine's tests); the listing
# runs without it. A suite named in the target's ORVO_TEST_SHARDS property
# ("<Suite>=<N>" entries, set before or after this call) becomes N tests
# that share its cases, so a long suite does not hold one core to the end
# of the run. Suites named in ORVO_REALTIME_SUITES run on the real sound
# server against the clock and take two of ctest's slots each; those of
# them also named in ORVO_PIPEWIRE_SUITES are labelled "pipewire" as well,
# and scripts/test runs them once more on PipeWire. A program
# whose ORVO_SUITES_PER_TEST property is N > 1 runs its other suites N to a
# test, named "<target>:<SuiteA>+<SuiteB>+…" (see orvo_test_groups).
set(_orvo_gtest_suites_script "${CMAKE_CURRENT_LIST_DIR}/OrvoGTestSuites.cmake")
function(orvo_gtest_suites target)
  cmake_parse_arguments(S "" "LABEL" "ENVIRONMENT;LAUNCHER" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ORVO_GTEST_PROGRAMS ${target})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  list(JOIN S_ENVIRONMENT "<sep>" environment)
  list(JOIN S_LAUNCHER "<sep>" launcher)
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${base}.cmake"
    COMMAND "${CMAKE_COMMAND}"
      "-DTEST_PROGRAM=$<TARGET_FILE:${target}>"
      "-DTEST_PREFIX=${target}"
      "-DTEST_LABEL=${S_LABEL}"
      "-DTEST_ENVIRONMENT=${environment}"
      "-DTEST_LAUNCHER=${launcher}"
      "-DTEST_TIMEOUT=600"
      "-DTEST_SHARDS=$<JOIN:$<TARGET_PROPERTY:${target},ORVO_TEST_SHARDS>,<sep$<ANGLE-R>>"
      "-DTEST_REALTIME=$<JOIN:$<TARGET_PROPERTY:${target},ORVO_REALTIME_SUITES>,<sep$<ANGLE-R>>"
      "-DTEST_PIPEWIRE=$<JOIN:$<TARGET_PROPERTY:${target},ORVO_PIPEWIRE_SUITES>,<sep$<ANGLE-R>>"
      "-DTEST_GROUP=$<TARGET_PROPERTY:${target},ORVO_SUITES_PER_TEST>"
      "-DWORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
      "-DCTEST_FILE=${base}.cmake"
      -P "${_orvo_gtest_suites_script}"
    VERBATIM)
  # Before the program is built, ctest shows one failing test in its place.
  file(WRITE "${base}_include.cmake"
    "if(EXISTS [==[${base}.cmake]==])\n"
    "  include([==[${base}.cmake]==])\n"
    "else()\n"
    "  add_test([==[${target}:NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# orvo_fuzz(<name> SEEDS folder SOURCES files... [DEPS targets...]
#           [MAX_LEN bytes]): a libFuzzer target, built only in the clang
# "fuzz" preset, whose small seed corpus is the given folder beside the
# CMakeLists; inputs are at most MAX_LEN bytes (default 130000). Every target
# is listed in fuzz-targets.txt in the build folder (name, binary, seeds,
# longest input), which scripts/fuzz runs.
function(orvo_fuzz name)
  cmake_parse_arguments(F "" "SEEDS;MAX_LEN" "SOURCES;DEPS" ${ARGN})
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 130000)
  endif()
  add_executable(${name} ${F_SOURCES})
  orvo_unity_build(${name} LIBRARY_FILES)
  target_link_libraries(${name} PRIVATE Fuzzing ${F_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${name})
  file(RELATIVE_PATH binary "${CMAKE_BINARY_DIR}" "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  set_property(GLOBAL APPEND PROPERTY ORVO_FUZZ_TARGETS
               "${name} ${binary} ${CMAKE_CURRENT_SOURCE_DIR}/${F_SEEDS} ${F_MAX_LEN}")
endfunction()

# Writes the list of fuzz targets once every package has added its own.
function(orvo_write_fuzz_targets)
  get_property(targets GLOBAL PROPERTY ORVO_FUZZ_TARGETS)
  list(JOIN targets "\n" text)
  file(WRITE "${CMAKE_BINARY_DIR}/fuzz-targets.txt" "${text}\n")
endfunction()

# orvo_test_groups(): called once every target is defined. A program that
# links the tensor library spends most of a second starting (the library's
# operators register themselves at load), longer than most of its suites
# run: on two cores a process a suite cost the speech programs more than
# twice their tests' own time. Their suites run eight to a process.
function(orvo_test_groups)
  get_property(programs GLOBAL PROPERTY ORVO_GTEST_PROGRAMS)
  foreach(target IN LISTS programs)
    get_target_property(group ${target} ORVO_SUITES_PER_TEST)
    if(group)
      continue()
    endif()
    _orvo_links(links_torch ${target} "^torch$")
    if(links_torch)
      set_target_properties(${target} PROPERTIES ORVO_SUITES_PER_TEST 8)
    endif()
  endforeach()
endfunction()
