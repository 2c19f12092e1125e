# Every file compiled on its own. A unity build compiles a target's files
# together, so a file that forgets an #include still builds there as long as
# a neighbour has it. With MERLOW_CHECK_INCLUDES each program and library
# target gets a companion <target>_alone of one-line files, one for each
# header that has no .cpp of its own (a .cpp includes its own header first,
# so those headers are checked by it); in a unity build the target's .cpp
# files are added too, and `--target check_includes` builds them all. The
# sanitized build compiles every file alone (MERLOW_UNITY off) and builds the
# headers' files with everything else.
option(MERLOW_CHECK_INCLUDES "Compile every program and library file on its own" OFF)

function(merlow_check_includes_of target)
  merlow_target_files(${target} sources)
  set(files "")
  foreach(source ${sources})
    if(source MATCHES "\\.cpp$" AND MERLOW_UNITY)
      list(APPEND files ${source})
    elseif(source MATCHES "\\.h$")
      # A header without a file of its own gets one that includes just it.
      string(REGEX REPLACE "\\.h$" ".cpp" own ${source})
      if(NOT EXISTS ${own})
        file(RELATIVE_PATH header ${CMAKE_SOURCE_DIR} ${source})
        set(alone ${CMAKE_BINARY_DIR}/alone/${header}.cpp)
        file(CONFIGURE OUTPUT ${alone} CONTENT "#include \"${header}\"\n")
        list(APPEND files ${alone})
      endif()
    endif()
  endforeach()
  if(NOT files)
    return()
  endif()
  set(check ${target}_alone)
  add_library(${check} OBJECT ${files})
  # Directory-wide options (sanitizers) would only slow the check.
  set_target_properties(${check} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF COMPILE_OPTIONS "")
  if(MERLOW_UNITY)
    set_target_properties(${check} PROPERTIES EXCLUDE_FROM_ALL ON)
    target_compile_options(${check} PRIVATE -fsyntax-only -w)
  endif()
  # The target's own paths and definitions with those of all it links;
  # read through the target, since imported targets are not visible here.
  target_include_directories(${check} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  set_target_properties(${check} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_dependencies(check_includes ${check})
endfunction()

# Called once every target is defined: the first-party programs and
# libraries, not the tests and benchmarks.
function(merlow_check_includes)
  if(NOT MERLOW_CHECK_INCLUDES)
    return()
  endif()
  merlow_targets_in(${CMAKE_SOURCE_DIR} targets)
  add_custom_target(check_includes)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" AND NOT dir MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench)(/|$)")
      merlow_check_includes_of(${target})
    endif()
  endforeach()
endfunction()
