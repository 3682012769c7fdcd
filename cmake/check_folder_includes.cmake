# Keeps the folders layered: every quoted #include of every .h/.cpp below SOURCE_DIR must name a folder
# that the including folder may build on. Run as `cmake -DSOURCE_DIR=<tree> -P check_folder_includes.cmake`.
#
# A folder is a top-level folder, or one program of tools/. Each may include itself and what its line
# below names, nothing else; a folder missing from the table fails, so a new one has to be placed.
# Code under a tests/ or e2e/ folder may also include the simulated devices and generator tables of
# tools/. bench/ and fuzz/ stand on top of everything. Within toolkit/, only the shell itself includes
# app_shell.h.
cmake_minimum_required(VERSION 3.25)

set(layers
    "platform:"
    "raster:platform"
    "wbkit:raster platform"
    "board:wbkit raster platform"
    "hueprobe:platform"
    "toolkit:board wbkit raster platform hueprobe"
    "inkmere:toolkit board wbkit raster platform hueprobe"
    "fingerlink:platform"
    "engine:fingerlink platform"
    "devshell:engine fingerlink platform tools/simdevice"
    "installer:platform"
    "tools/simdevice:platform"
    "tools/simpen:platform"
    "tools/brushdata:board raster platform"
    "tools/wbassets:board raster platform"
    "tools/raster_files:raster platform"
    "tools/skinpack:raster platform"
    "tools/profiles:engine platform"
    "tools/lang:devshell"
    "tools/assistant_pictures:")
set(test_extra tools/simdevice tools/simpen tools/brushdata tools/wbassets)
set(top_folders bench fuzz)

set(names "")
foreach(entry ${layers})
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 name)
  list(LENGTH parts n)
  set(allowed "")
  if(n GREATER 1)
    list(GET parts 1 allowed)
    string(REPLACE " " ";" allowed "${allowed}")
  endif()
  list(APPEND names ${name})
  set(allowed_${name} ${allowed})
endforeach()
foreach(top ${top_folders})
  list(APPEND names ${top})
endforeach()
foreach(top ${top_folders})
  set(allowed_${top} ${names})
  list(REMOVE_ITEM allowed_${top} ${top_folders})
endforeach()

# The folder (as named in the table) that a path relative to the tree belongs to.
function(folder_of path out)
  string(REGEX MATCH "^[^/]+" top "${path}")
  if(top STREQUAL "tools")
    string(REGEX MATCH "^tools/[^/]+" top "${path}")
  endif()
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

# Build trees inside the source tree hold generated code; they are not ours to check.
file(GLOB children LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(files "")
foreach(child ${children})
  if(IS_DIRECTORY ${SOURCE_DIR}/${child} AND NOT child MATCHES "^(build|\\.)")
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${child}/*.h ${SOURCE_DIR}/${child}/*.cpp)
    list(APPEND files ${found})
  endif()
endforeach()
set(failed "")
foreach(f ${files})
  folder_of("${f}" from)
  if(NOT from IN_LIST names)
    list(APPEND failed "${f}: folder ${from} has no place in the layer table")
    continue()
  endif()
  set(allowed ${from} ${allowed_${from}})
  if(f MATCHES "/(tests|e2e)/")
    list(APPEND allowed ${test_extra})
  endif()
  get_filename_component(dir ${f} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
    if(inc MATCHES "^\\.")
      # A relative include stays inside its own folder or names another by its place in the tree.
      get_filename_component(target ${SOURCE_DIR}/${dir}/${inc} ABSOLUTE)
      file(RELATIVE_PATH inc ${SOURCE_DIR} ${target})
    elseif(NOT inc MATCHES "/")
      continue()  # a header beside the file
    endif()
    string(REGEX MATCH "^[^/]+" inc_top "${inc}")
    if(NOT IS_DIRECTORY ${SOURCE_DIR}/${inc_top})
      continue()  # not one of ours
    endif()
    folder_of("${inc}" to)
    if(NOT to IN_LIST allowed)
      list(APPEND failed "${f}: ${inc} (${from} may not include ${to})")
    elseif(inc STREQUAL "toolkit/shell/app_shell.h" AND f MATCHES "^toolkit/" AND NOT f MATCHES "^toolkit/shell/"
           AND NOT f MATCHES "/(tests|e2e)/")
      # The shell includes the components it makes; they reach it through its services header only.
      list(APPEND failed "${f}: ${inc} (components include toolkit/shell/app_services.h)")
    endif()
  endforeach()
endforeach()
if(failed)
  string(REPLACE ";" "\n" failed "${failed}")
  message(FATAL_ERROR "includes against the folder layers:\n${failed}")
endif()
list(LENGTH files count)
message(STATUS "folder layers hold over ${count} files")
