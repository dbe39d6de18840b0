# A layer is a folder whose .cpp files form one static library, orvalis_<name>. Files are found
# by glob (re-checked at every build), so adding a class to a layer needs no edit here. A
# subfolder with a CMakeLists.txt of its own is another layer and is left out
# (runtime/window/ beside runtime/).
#
#   orvalis_layer(<name> [ONLY <stem>...] [EXCEPT <stem>...] [DEPS <target>...])
#
# ONLY takes just the files of those stems (ProcessLevels: ProcessLevels.h and .cpp), EXCEPT all
# but those: how a subject folder keeps its widget-free part a library of its own.
function(orvalis_layer name)
    cmake_parse_arguments(ARG "" "" "ONLY;EXCEPT;DEPS" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    file(GLOB_RECURSE sublayers ${dir}/*/CMakeLists.txt)
    foreach(sublayer ${sublayers})
        get_filename_component(subdir ${sublayer} DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${subdir}/")
    endforeach()
    if(ARG_ONLY)
        list(JOIN ARG_ONLY "|" stems)
        list(FILTER sources INCLUDE REGEX "/(${stems})\\.[a-z]+$")
    endif()
    if(ARG_EXCEPT)
        list(JOIN ARG_EXCEPT "|" stems)
        list(FILTER sources EXCLUDE REGEX "/(${stems})\\.[a-z]+$")
    endif()
    set(target orvalis_${name})
    set_property(GLOBAL APPEND PROPERTY ORVALIS_LAYERS ${name})
    set_property(GLOBAL PROPERTY ORVALIS_LAYER_${name}_SOURCES ${sources})
    set_property(GLOBAL PROPERTY ORVALIS_LAYER_${name}_DEPS ${ARG_DEPS})
    if(sources MATCHES "\\.cpp")
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# Writes every layer's files and links to <file>, for cmake/CheckLayers.cmake.
function(orvalis_write_layer_map file)
    get_property(layers GLOBAL PROPERTY ORVALIS_LAYERS)
    set(text "set(ORVALIS_LAYERS \"${layers}\")\n")
    foreach(layer ${layers})
        get_property(sources GLOBAL PROPERTY ORVALIS_LAYER_${layer}_SOURCES)
        get_property(deps GLOBAL PROPERTY ORVALIS_LAYER_${layer}_DEPS)
        string(APPEND text "set(ORVALIS_LAYER_${layer}_SOURCES \"${sources}\")\n")
        string(APPEND text "set(ORVALIS_LAYER_${layer}_DEPS \"${deps}\")\n")
    endforeach()
    file(WRITE ${file} "${text}")
endfunction()
