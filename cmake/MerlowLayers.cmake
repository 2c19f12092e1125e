# Folders are layers. Each folder's headers are reachable only through an
# include root of its own (build/layers/<folder>/<folder> links to the source
# folder), which a target receives by linking that folder's library. An
# include of a folder the target does not depend on, such as one pointing up
# the stack, therefore fails to compile.

function(merlow_layer_root folder out)
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  string(REPLACE "/" "_" leaf ${folder})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# merlow_library(<target> FOLDER <folder> SOURCES ... USES <targets>...)
# A static library of one folder's files that may include that folder and
# the folders of the libraries it uses, and nothing else.
function(merlow_library target)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;USES" ${ARGN})
  merlow_layer_root(${ARG_FOLDER} root)
  add_library(${target} STATIC ${ARG_SOURCES})
  # A library's files are compiled together: parsing the Qt headers once
  # per library instead of once per file halves the build.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${ARG_USES})
endfunction()
