cmake_minimum_required(VERSION 3.20)
# Checks that every folder includes only itself and the folders below it:
#   cmake -DROOT=<source tree> [-DSTAMP=<file>] -P check_layers.cmake
# Run by the build (target layer_check); an upward or sideways include stops the build with
# the file and line that made it.

# Each folder and the folders it may include, besides itself. The client's layers, from the
# bottom: base, net, state, requests, ui, dialogs, the features (session, chat, media, screens,
# update; each may use the ones before it), dispatch, app. The server uses base and net only.
set(allowed_base "")
set(allowed_net base)
set(allowed_state base net)
set(allowed_requests base net state)
set(allowed_ui base)
set(allowed_dialogs base net state requests ui)
set(allowed_session base net state requests ui dialogs)
set(allowed_chat ${allowed_session} session)
set(allowed_media ${allowed_chat} chat)
set(allowed_screens ${allowed_media} media)
set(allowed_update ${allowed_screens} screens)
set(allowed_dispatch ${allowed_update} update)
set(allowed_app ${allowed_dispatch} dispatch)
set(allowed_server base net)
set(layers base net state requests ui dialogs session chat media screens update dispatch app server)
# Folders of the source tree that are not layers and may include anything.
set(free tests bench tools cmake assets build)

if(NOT ROOT)
  message(FATAL_ERROR "check_layers: ROOT is not set")
endif()

set(violations "")
foreach(layer ${layers})
  if(NOT IS_DIRECTORY ${ROOT}/${layer})
    continue()
  endif()
  file(GLOB_RECURSE sources ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" target "${line}")
      if(target STREQUAL layer OR target IN_LIST allowed_${layer})
        continue()
      endif()
      file(RELATIVE_PATH rel ${ROOT} ${source})
      string(STRIP "${line}" line)
      list(APPEND violations "  ${rel}: ${line}  (${layer}/ may include: ${layer} ${allowed_${layer}})")
    endforeach()
  endforeach()
endforeach()

# A folder nobody placed in the graph would escape the check.
file(GLOB entries RELATIVE ${ROOT} ${ROOT}/*)
foreach(entry ${entries})
  if(IS_DIRECTORY ${ROOT}/${entry} AND NOT entry MATCHES "^\\." AND NOT entry IN_LIST layers
     AND NOT entry IN_LIST free)
    list(APPEND violations "  ${entry}/: a folder without a place in the layer graph (cmake/check_layers.cmake)")
  endif()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes against the layer graph:\n${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
