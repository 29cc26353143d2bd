# Fails when a source file includes a header of a folder it may not use, so that the layers of
# src/ cannot grow a cycle. Run as: cmake -DSOURCE_DIR=<src> -DSTAMP=<file> -P <this file>.
#
cmake_minimum_required(VERSION 3.25)

# Each folder may include its own headers and those of the folders it uses:
set(uses_base "")
set(uses_platform "")
set(uses_imaging base platform)
set(uses_frames base platform imaging)
set(uses_sources ${uses_frames} frames)
set(uses_selection ${uses_sources} sources)
set(uses_atlas ${uses_selection} selection)
set(uses_scripts ${uses_atlas} atlas)
set(uses_studio ${uses_scripts} scripts)
set(uses_export ${uses_studio} studio)
set(uses_inworld ${uses_export} export)
set(uses_preview ${uses_export} export)
set(uses_app ${uses_preview} preview inworld)
set(uses_cli ${uses_inworld} inworld)
set(folders base platform imaging frames sources selection atlas scripts studio export inworld preview app cli)

set(violations "")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/.*" "\\1" used "${line}")
            if(NOT used STREQUAL folder AND NOT used IN_LIST uses_${folder})
                file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
                string(APPEND violations "\n  ${shown}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "These includes reach a folder that the including folder may not use:"
                        "${violations}")
endif()
file(TOUCH "${STAMP}")
