# Precompiled headers. Most of a compile here is spent parsing the Qt (and,
# in tests, Google Test) headers, once per library and test program and once
# more for each moc file. Those headers are therefore compiled once per kind
# of target and reused by every target of that kind:
#   core     Qt Core only          gui     Qt Core and Gui
#   widgets  Qt Widgets            and each of these again with Google Test.
# A target gets the set of what it already links, so a window-free library
# still sees no QtWidgets header. GCC only: it takes a header compiled with
# the same flags and otherwise quietly parses the headers itself, where clang
# (the fuzzing build) would stop with an error.
option(MERLOW_PCH "Precompile the Qt and Google Test headers (GCC)" ON)

set(MERLOW_PCH_core
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash>
    <QLocale> <QObject> <QRegularExpression> <QString> <QStringList> <QThread> <QTimer> <QUrl> <QVariant>
    <algorithm> <array> <cmath> <cstdint> <functional> <memory> <optional> <string> <vector>)
set(MERLOW_PCH_gui ${MERLOW_PCH_core}
    <QFontMetrics> <QGuiApplication> <QImage> <QPainter> <QTextBlock> <QTextCursor> <QTextDocument>)
set(MERLOW_PCH_widgets ${MERLOW_PCH_gui}
    <QAction> <QApplication> <QComboBox> <QDialog> <QGridLayout> <QHBoxLayout> <QLabel> <QLineEdit>
    <QPushButton> <QStyle> <QTextEdit> <QToolBar> <QVBoxLayout> <QWidget>)
set(MERLOW_PCH_test <gtest/gtest.h> <QProcess> <QTemporaryDir>)
set(MERLOW_PCH_qt_core Qt6::Core)
set(MERLOW_PCH_qt_gui Qt6::Gui)
set(MERLOW_PCH_qt_widgets Qt6::Widgets)

# What a target's compile sees through the libraries it links: the highest
# Qt set (core < gui < widgets) into <tier_var>, whether Google Test into
# <test_var>. (Odd names: a function's arguments hide the caller's variables.)
function(merlow_pch_reach target tier_var test_var seen_var)
  set(reach_tier ${${tier_var}})
  set(reach_test ${${test_var}})
  set(reach_seen ${${seen_var}})
  get_target_property(type ${target} TYPE)
  set(links "")
  if(type MATCHES "LIBRARY|EXECUTABLE" AND NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS links interface)
    if(lib MATCHES "^GTest::") # imported in the tests folder only
      set(reach_test ON)
      continue()
    endif()
    if(lib MATCHES "^\\$<" OR lib MATCHES "-NOTFOUND$" OR lib IN_LIST reach_seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND reach_seen ${lib})
    if(lib MATCHES "^Qt6::(Widgets|PrintSupport)$")
      set(reach_tier widgets)
    elseif(lib STREQUAL "Qt6::Gui")
      if(NOT reach_tier STREQUAL "widgets")
        set(reach_tier gui)
      endif()
    elseif(lib STREQUAL "Qt6::Core")
      if(NOT reach_tier)
        set(reach_tier core)
      endif()
    elseif(NOT lib MATCHES "^Qt6::")
      merlow_pch_reach(${lib} reach_tier reach_test reach_seen)
    endif()
  endforeach()
  set(${tier_var} ${reach_tier} PARENT_SCOPE)
  set(${test_var} ${reach_test} PARENT_SCOPE)
  set(${seen_var} ${reach_seen} PARENT_SCOPE)
endfunction()

# One target compiles each set, from an empty file, with the flags every
# target of the project has; the others reuse what it compiled.
function(merlow_pch_host name tier test)
  set(host merlow_pch_${name})
  if(NOT TARGET ${host})
    set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// precompiled headers only\n")
    add_library(${host} OBJECT ${source})
    set_target_properties(${host} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
    target_link_libraries(${host} PRIVATE ${MERLOW_PCH_qt_${tier}})
    set(headers ${MERLOW_PCH_${tier}})
    if(test)
      find_package(GTest REQUIRED) # its targets are the tests folder's own
      target_link_libraries(${host} PRIVATE GTest::gtest)
      list(APPEND headers ${MERLOW_PCH_test})
    endif()
    target_precompile_headers(${host} PRIVATE ${headers})
    merlow_pch_ccache(${host})
  endif()
endfunction()

# ccache caches a compile that uses a precompiled header only when told
# to overlook what it cannot see through one (macros defined in the header,
# __TIME__); otherwise every such compile would run uncached.
function(merlow_pch_ccache target)
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
  if(launcher MATCHES "ccache" AND NOT launcher MATCHES "CCACHE_SLOPPINESS")
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
      env CCACHE_SLOPPINESS=pch_defines,time_macros ${launcher})
  endif()
endfunction()

function(merlow_pch_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    merlow_pch_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# A target's source files by their full paths (generator expressions left out).
function(merlow_target_files target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files "")
  foreach(source ${sources})
    if(NOT source MATCHES "^\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
      list(APPEND files ${source})
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Whether moc has anything to do in a target: a class of its own files (or
# of the header beside one) declares itself to Qt's meta-object system.
function(merlow_needs_moc target out)
  merlow_target_files(${target} sources)
  set(files "")
  foreach(source ${sources})
    list(APPEND files ${source})
    if(source MATCHES "\\.cpp$")
      string(REGEX REPLACE "\\.cpp$" ".h" header ${source})
      list(APPEND files ${header})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  foreach(file ${files})
    if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
      file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA" LIMIT_COUNT 1)
      if(hits)
        set(${out} ON PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# Called once, after every target is defined: moc only where it has work,
# and the precompiled headers.
function(merlow_precompile_headers)
  merlow_pch_targets_in(${CMAKE_SOURCE_DIR} targets)
  set(pch ON)
  if(NOT MERLOW_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(pch OFF)
  endif()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # A target without meta-object classes would still run moc over its
    # files and compile an empty file of moc output, loading the headers.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      merlow_needs_moc(${target} needs_moc)
      if(NOT needs_moc)
        set_target_properties(${target} PROPERTIES AUTOMOC OFF)
      endif()
    endif()
    if(NOT pch)
      continue()
    endif()
    set(tier "")
    set(test OFF)
    set(seen "")
    merlow_pch_reach(${target} tier test seen)
    if(NOT tier)
      continue()
    endif()
    set(name ${tier})
    if(test)
      set(name test_${tier})
    endif()
    merlow_pch_host(${name} ${tier} ${test})
    target_precompile_headers(${target} REUSE_FROM merlow_pch_${name})
    merlow_pch_ccache(${target})
  endforeach()
endfunction()
