# Helpers shared by every layer.  Sources are picked up per folder so that a new
# module is one new pair of files and nothing else.

# tovix_unity(<target> <batch size>): with TOVIX_UNITY_BUILD the target's
# sources are compiled in batches of that many files.  File-local helpers of
# two files of one batch then share a translation unit: give them distinct
# names (or a namespace named after the file).
function(tovix_unity target batch)
  if(TOVIX_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    # g++ takes the batch for the main file and the sources for headers, and
    # would warn about every test fixture in an anonymous namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Precompiled headers of the libraries, each built once by a target of its
# own and reused by every library of its kind: the standard headers for the
# core and the INI text (Qt stays out of processing modules), Qt Widgets for
# the libraries that run moc (plotter, I/O, application, GUI).
set(TOVIX_CORE_PCH_HEADERS <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <limits> <memory>
  <mutex> <string> <vector>)
set(TOVIX_GUI_PCH_HEADERS ${TOVIX_CORE_PCH_HEADERS} <QObject> <QString> <QStringList> <QList> <QVector> <QMap>
  <QWidget> <QLabel> <QGridLayout> <QHBoxLayout> <QVBoxLayout> <QGroupBox> <QScrollArea> <QSpacerItem>
  <QDoubleSpinBox> <QSpinBox> <QCheckBox> <QComboBox> <QPushButton> <QRadioButton> <QLineEdit> <QTabWidget>
  <QTreeWidget> <QTimer> <QPointer> <QColor> <QPen>)

# tovix_pch_donor(<target> <kind> <header>...): an object library that only
# builds the precompiled headers of one kind.
function(tovix_pch_donor target)
  set(source "${CMAKE_BINARY_DIR}/${target}.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// Builds the precompiled headers that the libraries of its kind reuse.\n")
  endif()
  add_library(${target} OBJECT "${source}")
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

# tovix_library(<target> DIRS <dir>... [AUTOMOC] [OWN_PCH] [IO_PCH] [FILE_BY_FILE] LIBS <lib>...)
# OWN_PCH: a library with code generation flags of its own (its own math
# flags) builds its own precompiled header instead of reusing the shared one.
# IO_PCH: a library with the network and thread flags the I/O layer brings
# (the I/O layer and the libraries above it) reuses the precompiled header
# that the first of them (the I/O layer) builds with those flags.
# Every library compiles in batches of 8 files (tovix_unity); sources with
# compile options of their own (math flags) stay out of the batches.
# FILE_BY_FILE keeps a library whose files still share names of file-local
# helpers compiling file by file.
function(tovix_library target)
  cmake_parse_arguments(ARG "AUTOMOC;OWN_PCH;IO_PCH;FILE_BY_FILE" "" "DIRS;LIBS" ${ARGN})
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
  if(NOT ARG_FILE_BY_FILE)
    tovix_unity(${target} 8)
  endif()
  if(ARG_AUTOMOC)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
    tovix_autogen_follows_sources(${target} "${sources}")
    if(NOT TARGET tovix_gui_pch)
      tovix_pch_donor(tovix_gui_pch ${TOVIX_GUI_PCH_HEADERS})
      target_link_libraries(tovix_gui_pch PRIVATE Qt5::Core Qt5::Gui Qt5::Widgets)
    endif()
    get_property(io_pch_donor GLOBAL PROPERTY TOVIX_IO_PCH_DONOR)
    if(ARG_IO_PCH AND io_pch_donor)
      target_precompile_headers(${target} REUSE_FROM ${io_pch_donor})
    elseif(ARG_OWN_PCH OR ARG_IO_PCH)
      target_precompile_headers(${target} PRIVATE ${TOVIX_GUI_PCH_HEADERS})
      if(ARG_IO_PCH)
        set_property(GLOBAL PROPERTY TOVIX_IO_PCH_DONOR ${target})
      endif()
    else()
      target_precompile_headers(${target} REUSE_FROM tovix_gui_pch)
    endif()
  else()
    if(NOT TARGET tovix_core_pch)
      tovix_pch_donor(tovix_core_pch ${TOVIX_CORE_PCH_HEADERS})
      # Only for the same code generation flags (-fPIC) as the libraries,
      # which all sit on the runtime and so on Qt Core.
      target_link_libraries(tovix_core_pch PRIVATE Qt5::Core)
    endif()
    target_precompile_headers(${target} REUSE_FROM tovix_core_pch)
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

# The test programs' own sources and their support libraries compile at
# TOVIX_TEST_OPTIMIZE in a Release build: their checks and reference
# computations run fast enough there, and the compiler spends a fraction of
# its -O3 time on them.  The libraries they test keep the Release flags.
set(TOVIX_TEST_OPTIMIZE "-O1" CACHE STRING "Optimisation of the test programs' own sources in a Release build")

# tovix_test_optimize(<target>...)
function(tovix_test_optimize)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:${TOVIX_TEST_OPTIMIZE}>)
  endforeach()
endfunction()

# tovix_sanitizer_rules(<target> [WEB_ENGINE] [WEB_PAGES] [X_DISPLAY] [3D_VIEW] [MEDIA] [MAP_MARKERS])
# Compiles the sanitizer rules (app/main/sanitizer_defaults.h) into a
# program: those for every program, and those of the libraries named, which
# only some programs load (the header says which is which).  The rules are a
# small source of the program's own, outside its batches and its
# precompiled header, so that its other sources keep their flags.
function(tovix_sanitizer_rules target)
  set(text "// Generated by tovix_sanitizer_rules (cmake/TovixTargets.cmake).\n")
  foreach(rules IN LISTS ARGN)
    if(NOT rules MATCHES "^(WEB_ENGINE|WEB_PAGES|X_DISPLAY|3D_VIEW|MEDIA|MAP_MARKERS)$")
      message(FATAL_ERROR "tovix_sanitizer_rules(${target}): no rules named ${rules}")
    endif()
    string(APPEND text "#define TOVIX_SANITIZE_${rules}\n")
  endforeach()
  string(APPEND text "#include \"app/main/sanitizer_defaults.h\"\n")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_sanitizer_rules.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "${text}")
  target_sources(${target} PRIVATE "${source}")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON
    SKIP_AUTOGEN ON)
endfunction()

# tovix_test_dir(<name> DIR <dir> LABELS <label>... LIBS <lib>... [AUTOMOC] [SERIAL] [NET_PCH] [IO_PCH] [MAIN <lib>])
# Builds one test program from every *_test.cpp in <dir> and registers each
# GoogleTest case with CTest under the given labels.  A program whose
# libraries bring Qt Network (Qt Test's header looks at it) reuses the widget
# tests' precompiled header built with it, NET_PCH (tovix_test_gui_net_pch),
# or with the network and thread flags of the I/O layer, IO_PCH
# (tovix_test_gui_io_pch), instead of the shared one, which g++ would refuse
# for such a program.
# MAIN: a widget-test entry other than the shared one.
# SANITIZER_RULES: the libraries, among those only some programs load, whose
# sanitizer rules this program takes (tovix_sanitizer_rules).
function(tovix_test_dir name)
  cmake_parse_arguments(ARG "AUTOMOC;SERIAL;NET_PCH;IO_PCH" "DIR;MAIN" "LABELS;LIBS;EMULATOR;SANITIZER_RULES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*_test.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*_fixture.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*_fixture.h")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # The core's programs (and the INI text's, which sits on the core) need no
  # Qt Widgets: they take the core part of the test support.
  if(name MATCHES "^tovix_(core|ini)_")
    set(test_main tovix_test_main_core)
    set(test_pch tovix_test_support)
  else()
    set(test_main tovix_test_main)
    set(test_pch tovix_test_gui_pch)
  endif()
  if(ARG_MAIN)
    set(test_main ${ARG_MAIN})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${test_main} tovix_warnings)
  tovix_sanitizer_rules(${name} ${ARG_SANITIZER_RULES})
  tovix_test_optimize(${name})
  if(ARG_IO_PCH)
    target_precompile_headers(${name} REUSE_FROM tovix_test_gui_io_pch)
  elseif(ARG_NET_PCH)
    target_precompile_headers(${name} REUSE_FROM tovix_test_gui_net_pch)
  else()
    target_precompile_headers(${name} REUSE_FROM ${test_pch})
  endif()
  tovix_unity(${name} 8)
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
  # Names of parameterised tests end in the index or the suite's own name for
  # the case, not in the printed parameter: a struct prints as its raw bytes,
  # pointers included, which change from build to build and run to run.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES ${props})
endfunction()
