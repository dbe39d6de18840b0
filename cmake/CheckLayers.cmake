# Checks that the layers' links match their includes:
#  - a layer links (directly or through another layer) every layer whose files it includes;
#  - a layer links directly only layers whose files it includes (a layer without files, such as
#    a subject folder whose windows are still to come, is not counted; app links every subject,
#    whose procedures it puts in the catalog);
#  - no subject folder includes another subject's files: subjects reach each other through the
#    procedure catalog.
# Run as a test: cmake -DSOURCE=<source dir> -DMAP=<layer map> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
include(${MAP})

set(subjects projects tasks employees views reports)
# Includes across subjects that are known and being taken out, as "from>to".
set(allowed_across_subjects "")

foreach(layer ${ORVALIS_LAYERS})
    set(has_files_${layer} FALSE)
    foreach(source ${ORVALIS_LAYER_${layer}_SOURCES})
        file(RELATIVE_PATH relative ${SOURCE} ${source})
        set("owner_${relative}" ${layer})
        set(has_files_${layer} TRUE)
    endforeach()
    set(links_${layer} "")
    foreach(dep ${ORVALIS_LAYER_${layer}_DEPS})
        if(dep MATCHES "^orvalis_(.+)$")
            list(APPEND links_${layer} ${CMAKE_MATCH_1})
        endif()
    endforeach()
endforeach()

# Everything a layer links, through the layers it links.
foreach(layer ${ORVALIS_LAYERS})
    set(reach ${links_${layer}})
    set(index 0)
    list(LENGTH reach count)
    while(index LESS count)
        list(GET reach ${index} next)
        foreach(further ${links_${next}})
            if(NOT further IN_LIST reach)
                list(APPEND reach ${further})
            endif()
        endforeach()
        math(EXPR index "${index} + 1")
        list(LENGTH reach count)
    endwhile()
    set(reach_${layer} ${reach})
endforeach()

set(problems "")
foreach(layer ${ORVALIS_LAYERS})
    set(used "")
    foreach(source ${ORVALIS_LAYER_${layer}_SOURCES})
        if(NOT source MATCHES "\\.(cpp|h)$")
            continue()
        endif()
        file(STRINGS ${source} includes REGEX "^#include \"")
        foreach(line ${includes})
            string(REGEX REPLACE "^#include \"([^\"]+)\".*$" "\\1" header "${line}")
            set(owner "${owner_${header}}")
            if(owner STREQUAL "" OR owner STREQUAL layer)
                continue()
            endif()
            if(NOT owner IN_LIST used)
                list(APPEND used ${owner})
            endif()
            if(NOT owner IN_LIST reach_${layer})
                list(APPEND problems "${layer} includes ${header} but does not link orvalis_${owner}")
            endif()
            # A subject's widget-free part (tasks_core) is the same subject.
            string(REGEX REPLACE "_core$" "" from ${layer})
            string(REGEX REPLACE "_core$" "" to ${owner})
            if(from IN_LIST subjects AND to IN_LIST subjects AND NOT from STREQUAL to
               AND NOT "${from}>${to}" IN_LIST allowed_across_subjects)
                list(APPEND problems "${layer} includes ${header}, a file of another subject")
            endif()
        endforeach()
    endforeach()
    foreach(linked ${links_${layer}})
        if(has_files_${layer} AND has_files_${linked} AND NOT linked IN_LIST used
           AND NOT layer STREQUAL "app")
            list(APPEND problems "${layer} links orvalis_${linked} but includes none of its files")
        endif()
    endforeach()
endforeach()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Layer links do not match the includes:\n  ${text}")
endif()
message(STATUS "Layer links match the includes")
