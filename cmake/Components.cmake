# Helpers shared by every subsystem folder.
#
#   zk_sources(<var> <dir>...)       sources (*.cpp) of the given folders, not recursive
#   zk_add_library(<target> <kind> DIRS <dir>... [FILES <src>...] [EXCLUDE <src>...]
#                  [LIBS <lib>...] [PRIVATE_LIBS <lib>...])
#                                    a deliverable from the sources of the folders, or
#                                    only the listed FILES, less the EXCLUDE ones
#   zk_sanitize(<target>)            adds the sanitizer flags when ZK_SANITIZE is on
#   zk_add_tests(<name> LIBS <lib>... [SOURCES <src>...] [FILES <test>...] [EXCLUDE <test>...]
#                [NO_SANITIZE <reason>] [ENVIRONMENT <var=value>...] [DEFINITIONS <def>...]
#                [PREFIX <p>] [COST <n>] [FIXTURES <name>...] [LABELS <label>...])
#                                    one GoogleTest executable from <folder>/tests/*.cpp (or the
#                                    listed FILES of tests/, less the EXCLUDE ones); COST makes
#                                    CTest start its tests early; FIXTURES names the CTest fixtures
#                                    every test of it requires (cmake/MariaDbFixture.cmake); LABELS
#                                    gives its tests CTest labels ("roundtrip")

set(ZK_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)

function(zk_sources var)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

function(zk_sanitize target)
  if(ZK_SANITIZE)
    target_compile_options(${target} PRIVATE ${ZK_SANITIZE_FLAGS})
    target_link_options(${target} PRIVATE ${ZK_SANITIZE_FLAGS})
  endif()
endfunction()

# Keeps in the list var the sources named (by file name) in FILES, when any
# are given, and drops those named in EXCLUDE.
function(zk_filter_sources var files exclude)
  set(result)
  foreach(src IN LISTS ${var})
    get_filename_component(name ${src} NAME)
    if(files AND NOT name IN_LIST files)
      continue()
    endif()
    if(name IN_LIST exclude)
      continue()
    endif()
    list(APPEND result ${src})
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# Builds a deliverable: a library of the given kind from the given folders.
function(zk_add_library target kind)
  cmake_parse_arguments(ARG "" "" "DIRS;FILES;EXCLUDE;LIBS;PRIVATE_LIBS" ${ARGN})
  zk_sources(srcs ${ARG_DIRS})
  zk_filter_sources(srcs "${ARG_FILES}" "${ARG_EXCLUDE}")
  if(NOT srcs)
    message(STATUS "${target}: no sources yet")
    return()
  endif()
  add_library(${target} ${kind} ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  zk_sanitize(${target})
endfunction()

function(zk_add_tests name)
  cmake_parse_arguments(ARG "" "NO_SANITIZE;PREFIX;COST" "LIBS;SOURCES;FILES;EXCLUDE;ENVIRONMENT;DEFINITIONS;FIXTURES;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  zk_filter_sources(srcs "${ARG_FILES}" "${ARG_EXCLUDE}")
  foreach(lib IN LISTS ARG_LIBS)
    if(NOT TARGET ${lib})
      message(STATUS "${name}: ${lib} not built yet")
      return()
    endif()
  endforeach()
  if(NOT srcs)
    return()
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  add_executable(${name} ${srcs} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ZkTestSupport GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ZK_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data" ${ARG_DEFINITIONS})
  if(ARG_NO_SANITIZE)
    if(ZK_SANITIZE)
      file(APPEND ${CMAKE_BINARY_DIR}/unsanitized.txt "${name}: ${ARG_NO_SANITIZE}\n")
    endif()
  else()
    zk_sanitize(${name})
  endif()
  set(properties)
  if(ARG_FIXTURES)
    set(properties FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  # Labels pick a suite out of the whole run (ctest -L).
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  # The environment reaches the program through `cmake -E env`, for the
  # listing of its tests and for each run: test properties would keep only
  # the first variable of a list.
  if(ARG_ENVIRONMENT)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${ARG_PREFIX}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES COST "${ARG_COST}" ${properties})
endfunction()
