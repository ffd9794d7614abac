# The layer check: every #include "folder/..." of a layer's sources must name a folder that the
# layer may use (shared/DESIGN.md's table), so the order of the layers cannot slip silently.
# Run at configure time and as a test:
#     cmake -DQSJP_LAYER_ROOT=<source tree> -P cmake/layer_check.cmake
# It prints each include that is refused, with its file, and fails when there is one.

function(qsjp_check_layers QSJP_LAYER_ROOT)
  # folder | the folders its includes may name (besides its own), separated by commas
  set(layers
    "platform|"
    "rules|platform"
    "engine|platform"
    "engine_ui|engine,platform"
    "net|platform"
    "framework|engine,engine_ui,net,rules,platform"
    "game|side_panel,services,framework,engine,engine_ui,net,rules,platform"
    "side_panel|game,services,framework,engine,engine_ui,net,rules,platform"
    "services|game,side_panel,framework,engine,engine_ui,net,rules,platform"
    "app|game,side_panel,services,framework,engine,engine_ui,net,rules,platform"
    "webhost|platform"
    "tools/server|rules,net,platform"
    "tools/hall|net,platform"
    "tools/packer|engine,platform")
  # The rules use the network library for its log and id helpers only.
  set(rules_net_headers "net/ozt_log.h" "net/net_helpers.h")
  # Every folder that holds the project's code, so that an include of one is known as a layer's.
  set(known platform rules engine engine_ui net framework game side_panel services app webhost
      tools tests fuzz bench assets)

  set(refused "")
  foreach(entry ${layers})
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} layer)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${entry}" ${from} -1 more)
    string(REPLACE "," ";" more "${more}")
    set(allowed ${layer} ${more})
    file(GLOB_RECURSE sources ${QSJP_LAYER_ROOT}/${layer}/*.cpp ${QSJP_LAYER_ROOT}/${layer}/*.h)
    foreach(source ${sources})
      file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      file(RELATIVE_PATH shown ${QSJP_LAYER_ROOT} ${source})
      foreach(line ${lines})
        if(NOT line MATCHES "\"([^\"]+)\"")
          continue()
        endif()
        set(header ${CMAKE_MATCH_1})
        if(NOT header MATCHES "^([a-z_]+)/")
          continue()  # a header beside the file, or a system one
        endif()
        set(first ${CMAKE_MATCH_1})
        list(FIND known ${first} isProject)
        if(isProject EQUAL -1)
          continue()  # a library's own folder written with quotes
        endif()
        set(top ${first})
        if(first STREQUAL "tools" AND header MATCHES "^(tools/[a-z_]+)/")
          set(top ${CMAKE_MATCH_1})
        endif()
        list(FIND allowed ${top} ok)
        if(ok EQUAL -1 AND layer STREQUAL "rules" AND top STREQUAL "net")
          list(FIND rules_net_headers ${header} ok)
        endif()
        if(ok EQUAL -1)
          list(APPEND refused "${shown}: ${header} (${layer} may not use ${top})")
        endif()
      endforeach()
    endforeach()
  endforeach()

  if(refused)
    list(LENGTH refused count)
    string(REPLACE ";" "\n  " text "${refused}")
    message(FATAL_ERROR "layer check: ${count} include(s) go against the layers:\n  ${text}")
  endif()
  message(STATUS "layer check: every include keeps to the layers")
endfunction()

if(NOT QSJP_LAYER_ROOT)
  get_filename_component(QSJP_LAYER_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()
qsjp_check_layers(${QSJP_LAYER_ROOT})
