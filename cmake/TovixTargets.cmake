# Helpers shared by every layer.  Sources are picked up per folder so that a new
# module is one new pair of files and nothing else.

# tovix_library(<target> DIRS <dir>... [QT] LIBS <lib>...)
function(tovix_library target)
  cmake_parse_arguments(ARG "AUTOMOC" "" "DIRS;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc")
    list(APPEND sources ${found})
  endforeach()
  # A layer whose folder is still empty is an interface library, so that the
  # layers above can already name it.
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE tovix_warnings)
  if(ARG_AUTOMOC)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
    tovix_autogen_follows_sources(${target} "${sources}")
  endif()
endfunction()

# The generated Qt code of a target is otherwise not regenerated in an
# existing build tree when a glob picks up a new header (the code generation
# step only follows the headers it saw before).  When the list of sources
# changes, its time stamp is removed so that the next build runs it again.
function(tovix_autogen_follows_sources target sources)
  list(SORT sources)
  string(REPLACE ";" "\n" content "${sources}")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  set(previous "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" previous)
  endif()
  if(NOT previous STREQUAL content)
    file(WRITE "${list_file}" "${content}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

# tovix_test_dir(<name> DIR <dir> LABELS <label>... LIBS <lib>... [AUTOMOC] [SERIAL])
# Builds one test program from every *_test.cpp in <dir> and registers each
# GoogleTest case with CTest under the given labels.
function(tovix_test_dir name)
  cmake_parse_arguments(ARG "AUTOMOC;SERIAL" "DIR" "LABELS;LIBS;EMULATOR" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*_test.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*_fixture.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*_fixture.h")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tovix_test_main tovix_warnings)
  target_compile_definitions(${name} PRIVATE
    TOVIX_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}"
    TOVIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(ARG_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    tovix_autogen_follows_sources(${name} "${sources}")
  endif()
  # Test discovery cannot pass a list of labels, so the area's labels are
  # joined into one ("core-pal"); "ctest -L core" still selects every core area.
  # A program that needs a display (OpenGL) runs, also for the discovery,
  # through the command given (for example xvfb-run).
  if(ARG_EMULATOR)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_EMULATOR}")
  endif()
  string(REPLACE ";" "-" labels "${ARG_LABELS}")
  set(props LABELS "${labels}")
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
