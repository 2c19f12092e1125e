# Folders are layers. Each folder's headers are reachable only through an
# include root of its own (build/layers/<folder>/<folder> links to the source
# folder), which a target receives by linking that folder's library. An
# include of a folder the target does not depend on, such as one pointing up
# the stack, therefore fails to compile.
#
# A folder's internal/ subfolder is for that folder's own libraries: the root
# other targets receive links the folder's entries one by one and leaves
# internal/ out, so an include of another folder's internal/ fails to compile
# as well. The folder's own libraries see all of it through a second root
# (build/layers-own/<folder>/<folder>), and so do its tests, which link
# merlow_<folder>_internal for that. A header outside internal/ therefore
# includes nothing from internal/.

function(merlow_layer_root folder out)
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  set(source ${CMAKE_SOURCE_DIR}/${folder})
  set(link ${root}/${folder})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(EXISTS ${source}/internal)
    if(IS_SYMLINK ${link})
      file(REMOVE ${link}) # the whole-folder link of a folder that had no internal/ before
    endif()
    file(MAKE_DIRECTORY ${link})
    # Entries that appear or go away rerun the configuration before the next build.
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${source} ${source}/*)
    list(REMOVE_ITEM entries internal)
    file(GLOB present LIST_DIRECTORIES true RELATIVE ${link} ${link}/*)
    foreach(entry ${present})
      if(NOT entry IN_LIST entries)
        file(REMOVE ${link}/${entry})
      endif()
    endforeach()
    foreach(entry ${entries})
      if(NOT IS_SYMLINK ${link}/${entry})
        file(CREATE_LINK ${source}/${entry} ${link}/${entry} SYMBOLIC)
      endif()
    endforeach()
  elseif(NOT IS_SYMLINK ${link})
    file(REMOVE_RECURSE ${link}) # the folder of links of a folder that had internal/ before
    file(CREATE_LINK ${source} ${link} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# The root that reaches a folder's internal/ too, and the target that hands
# it to the folder's tests.
function(merlow_own_root folder out)
  set(root ${CMAKE_BINARY_DIR}/layers-own/${folder})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  string(REPLACE "/" "_" leaf ${folder})
  if(NOT TARGET merlow_${leaf}_internal)
    add_library(merlow_${leaf}_internal INTERFACE)
    target_include_directories(merlow_${leaf}_internal BEFORE INTERFACE ${root})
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
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${MERLOW_UNITY})
  target_include_directories(${target} PUBLIC ${root})
  if(EXISTS ${CMAKE_SOURCE_DIR}/${ARG_FOLDER}/internal)
    merlow_own_root(${ARG_FOLDER} own)
    target_include_directories(${target} BEFORE PRIVATE ${own})
  endif()
  target_link_libraries(${target} PUBLIC ${ARG_USES})
endfunction()
