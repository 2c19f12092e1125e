# What the build knows of its own targets, once they are all defined.
#
# No headers are precompiled: GCC loads a precompiled Qt set about as slowly
# as it parses the headers (measured: 1.5 s of CPU either way for the Qt Core
# and GoogleTest set), so precompiling only added the sets' own compiles and
# hid missing includes.

# Each library and tool compiles its files together (CMake's unity build),
# parsing the Qt headers once per target instead of once per file. Off,
# every file compiles alone, which is what proves that each one includes what
# it uses (the sanitized build does so). Test programs are always compiled so.
option(MERLOW_UNITY "Compile each target's files together" ON)

function(merlow_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    merlow_targets_in(${sub} more)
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

# Called once, after every target is defined: moc only where it has work.
function(merlow_finish_targets)
  merlow_targets_in(${CMAKE_SOURCE_DIR} targets)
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
  endforeach()
endfunction()
