# Every source file compiled on its own. The normal builds compile a
# target's files together (unity) over precompiled Qt headers, so a file
# that forgets an #include still builds there as long as a neighbour or the
# precompiled set has it; the fuzzing build (clang, no precompiled headers)
# then fails. With MERLOW_CHECK_INCLUDES each program and library target gets
# a companion <target>_alone that compiles each of its .cpp files alone
# (each includes its own header first, so the headers are checked as well),
# syntax only, with the target's include paths and definitions and nothing
# precompiled; `--target check_includes` runs them all (the preset
# "includes" does so with clang). No file of ours is
# generated, so the check needs nothing built first.
option(MERLOW_CHECK_INCLUDES "Compile every program and library file on its own, syntax only" OFF)

function(merlow_check_includes_of target)
  merlow_target_files(${target} sources)
  set(files "")
  foreach(source ${sources})
    if(source MATCHES "\\.cpp$")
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
  # Directory-wide options (sanitizers) would only slow a syntax check.
  set_target_properties(${check} PROPERTIES
    UNITY_BUILD OFF AUTOMOC OFF COMPILE_OPTIONS "" EXCLUDE_FROM_ALL ON)
  target_compile_options(${check} PRIVATE -fsyntax-only -w)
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
  merlow_pch_targets_in(${CMAKE_SOURCE_DIR} targets)
  add_custom_target(check_includes)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" AND NOT dir MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench)(/|$)")
      merlow_check_includes_of(${target})
    endif()
  endforeach()
endfunction()
