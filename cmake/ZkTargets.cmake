# Project-wide compile flags and the helpers every folder uses.

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
                    -Wno-missing-field-initializers)
if(ZK_WERROR)
  add_compile_options(-Werror)
endif()

if(ZK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  # GCC 12 reports bogus stringop-overflow and array-bounds for vector::resize in
  # sanitized -O1 code; the sanitizers themselves check the real accesses.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-stringop-overflow -Wno-array-bounds)
  endif()
endif()

if(ZK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# In the fuzz preset every library carries the fuzzer's coverage hooks, so
# the fuzzer learns which inputs reach new code; only the fuzz programs link
# its driver (fuzz/CMakeLists.txt). The sanitizer preset builds the targets
# beside the tests for CI's short runs over the corpus without them: the
# hooks cost a fifth of every library's compile time.
if(ZK_FUZZ AND ZK_FUZZ_COVERAGE)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# lld links the many test programs and libraries several times faster than
# the default linker, most of all with the sanitizers' debug info.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZK_HAVE_LLD)
if(ZK_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Unity build: every library, program and test program compiles its files in
# batches of ZK_UNITY_BATCH per translation unit, so the standard library,
# GoogleTest and the project's headers are parsed once per batch instead of
# once per file (most of the build's cost was that parsing). The files of a
# batch share one translation unit, anonymous namespaces included: two files
# of one target must not define the same name at file scope. When a new file
# clashes, rename its helper (or put it in a namespace named for the file);
# only where a rename makes no sense, set the file's
# SKIP_UNITY_BUILD_INCLUSION property. -DZK_UNITY_BATCH=1 builds file by
# file, to find such a clash or to compare.
set(ZK_UNITY_BATCH 8 CACHE STRING
    "Source files compiled together in one translation unit (1: file by file)")
if(ZK_UNITY_BATCH GREATER 1)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZK_UNITY_BATCH})
  # GCC takes the batched files for headers and warns of a file-local type
  # used in a class of the file, which is right in a file of its own.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()

# A shared library must find every name it uses in the libraries it links:
# each one the product installs loads, and links, on its own. clang keeps
# the sanitizers' runtime in the program that loads the library, so a
# sanitized library has those names open; the other builds check that
# nothing else is.
function(zk_no_undefined name)
  if(NOT ((ZK_SANITIZE OR ZK_TSAN) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

# zk_library(NAME [SHARED|STATIC] SOURCES ... [LIBS ...])
# Internal libraries: default visibility, used by the project's own code.
function(zk_library name)
  cmake_parse_arguments(A "SHARED;STATIC" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  set(kind STATIC)
  if(A_SHARED)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${A_INCLUDES})
  if(A_SHARED)
    zk_no_undefined(${name})
  endif()
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# zk_targets_of_tree(folder out TYPE...): the targets of the given types
# defined in the folder and every folder below it.
function(zk_targets_of_tree folder out)
  set(found)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type IN_LIST ARGN)
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    zk_targets_of_tree("${subfolder}" below ${ARGN})
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# zk_deliverable(NAME SOURCES ... EXPORTS file.map [LIBS ...])
# A deliverable shared library: hidden visibility, exactly the names of its
# version script are exported.
function(zk_deliverable name)
  cmake_parse_arguments(A "" "EXPORTS" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(A_EXPORTS)
    target_link_options(${name} PRIVATE "LINKER:--version-script=${CMAKE_CURRENT_SOURCE_DIR}/${A_EXPORTS}")
    zk_no_undefined(${name})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${A_EXPORTS})
  endif()
  if(A_LIBS)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
endfunction()

# zk_test(NAME LABEL label SOURCES ... [LIBS ...] [ALONE test ...] [SLOW])
# One GoogleTest program. With ZK_TEST_SHARD at 0 every test in it becomes
# its own CTest test, so `ctest -j` spreads them over the cores. With N > 0
# (the sanitizer preset) the program's tests run about N to a process, in
# GoogleTest's shards, each shard one CTest test named NAME.shardI: under the
# sanitizers a process costs a third of a second to start and to check for
# leaks at its end, more than most tests take. ALONE names tests (GoogleTest
# filter patterns) that need a process of their own; they stay single. SLOW
# marks a program whose tests take seconds each (windows on a real display,
# whole cards on the emulator): its tests run one to a shard, and its shards
# start before the others, so they do not end the run alone.
include(GoogleTest)
# Every test starts in one known locale, whatever the caller's: the
# platform's own words and a new sysroot's code page follow LC_ALL,
# LC_MESSAGES and LANG, and LC_ALL comes first. A test that wants another
# language sets it itself (tests/support/user_locale.h).
set(ZK_TEST_LOCALE "LC_ALL=set:C.UTF-8")
set(ZK_TEST_SHARD 0 CACHE STRING
    "Tests run to a process (0: each its own CTest test, found by listing the program)")
function(zk_test name)
  cmake_parse_arguments(A "SLOW" "LABEL" "SOURCES;LIBS;ALONE" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} zk_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # Under the sanitizers the test files themselves compile unoptimised: a
  # third less compile time, and their checks lose nothing (unoptimised code
  # keeps every access they would instrument). Elsewhere line tables are
  # enough for a failing test's backtrace; full debug info on the test files
  # cost a third of their compile time, and -O2 on them another third over
  # -O1 for no gain: the time a test takes is spent in the code under test,
  # which keeps its build's flags.
  if(ZK_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  else()
    target_compile_options(${name} PRIVATE -g1 $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  endif()
  # The fuzzer's coverage hooks serve the fuzz targets; test files need none.
  if(ZK_FUZZ AND ZK_FUZZ_COVERAGE)
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  if(ZK_TEST_SHARD GREATER 0)
    zk_test_shards(${name} "${A_LABEL}" "${A_SOURCES}" "${A_ALONE}" ${A_SLOW})
  else()
    gtest_discover_tests(${name} PROPERTIES LABELS "${A_LABEL}" ENVIRONMENT_MODIFICATION "${ZK_TEST_LOCALE}"
                         DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# The shards of a test program: as many as its sources' test definitions
# need at ZK_TEST_SHARD a shard (a count off by a few only changes the
# shards' sizes: GoogleTest deals every test to one of them).
function(zk_test_shards name label sources alone slow)
  set(count 0)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} found REGEX "^ *(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
    list(LENGTH found n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  set(size ${ZK_TEST_SHARD})
  set(cost 0)
  if(slow)
    set(size 1)
    set(cost 100)
  endif()
  math(EXPR shards "(${count} + ${size} - 1) / ${size}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  set(filter "")
  foreach(test IN LISTS alone)
    add_test(NAME ${name}.${test} COMMAND ${name} --gtest_filter=${test})
    set_tests_properties(${name}.${test} PROPERTIES LABELS "${label}" ENVIRONMENT_MODIFICATION "${ZK_TEST_LOCALE}")
    string(APPEND filter ":${test}")
  endforeach()
  if(filter)
    string(SUBSTRING "${filter}" 1 -1 filter)
    set(filter --gtest_filter=-${filter})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}.shard${i} COMMAND ${name} ${filter})
    set_tests_properties(${name}.shard${i} PROPERTIES LABELS "${label}" COST ${cost}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}"
      ENVIRONMENT_MODIFICATION "${ZK_TEST_LOCALE}")
  endforeach()
endfunction()
