# SPDX-License-Identifier: GPL-3.0-or-later
# korvex_layer(<target> <folder> [USES <folder>...])
#
# Every layer includes the tree's headers by path from one root ("link/dcct_thread.h"). The
# root a target compiles with is a folder of links to its own folder and the folders it USES,
# and nothing else, so an include that runs against the layers does not compile. Targets that
# link the target see its root too, which is what they may include anyway.
function(korvex_layer target folder)
    cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
    set(root ${PROJECT_BINARY_DIR}/layers/${target})
    # Links left from an earlier configuration with other USES go first.
    file(GLOB stale LIST_DIRECTORIES true ${root}/*)
    foreach(link ${stale})
        if(IS_SYMLINK ${link})
            file(REMOVE ${link})
        endif()
    endforeach()
    file(MAKE_DIRECTORY ${root})
    foreach(layer ${folder} ${ARG_USES})
        if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${layer})
            message(FATAL_ERROR "korvex_layer(${target}): no folder ${layer}")
        endif()
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${root}/${layer} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()
