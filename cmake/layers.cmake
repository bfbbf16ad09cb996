# The layers of Korvalend: each is a folder of src/ (with the folders of its platforms) and one
# library, and uses only the layers its arrows reach. The arrows below are the only link
# dependencies between the layers' libraries (src/CMakeLists.txt makes them from this list), and
# check_layers.cmake fails the build's tests when a file includes a header of a layer its own
# does not reach. docs/architecture.md draws the same picture.
#
#   sysinfo <- device <- mmc <- mediadb <- app_core <- cli, gui, win32
#   sysinfo <- builder <------' mediadb         builder <- tools

set(KORVALEND_LAYERS sysinfo device mmc builder mediadb app_core cli gui win32 tools)

set(KORVALEND_LAYER_sysinfo_DIR src/sysinfo)
set(KORVALEND_LAYER_sysinfo_USES "")
set(KORVALEND_LAYER_device_DIR src/device)
set(KORVALEND_LAYER_device_USES sysinfo)
set(KORVALEND_LAYER_mmc_DIR src/mmc)
set(KORVALEND_LAYER_mmc_USES device)
set(KORVALEND_LAYER_builder_DIR src/builder)
set(KORVALEND_LAYER_builder_USES sysinfo)
set(KORVALEND_LAYER_mediadb_DIR src/mediadb)
set(KORVALEND_LAYER_mediadb_USES mmc builder)
set(KORVALEND_LAYER_app_core_DIR src/app/core)
set(KORVALEND_LAYER_app_core_USES mediadb)
set(KORVALEND_LAYER_cli_DIR src/app/cli)
set(KORVALEND_LAYER_cli_USES app_core)
set(KORVALEND_LAYER_gui_DIR src/app/gui)
set(KORVALEND_LAYER_gui_USES app_core)
set(KORVALEND_LAYER_win32_DIR src/app/win32)
set(KORVALEND_LAYER_win32_USES app_core)
set(KORVALEND_LAYER_tools_DIR tools)
set(KORVALEND_LAYER_tools_USES builder)

# Folders of a layer that belong to one platform; the others (such as device/sim) are built
# everywhere. A platform contributes its own folders' sources and nothing else changes.
set(KORVALEND_PLATFORM_FOLDERS linux posix windows)

# The platform folders built on the system the build is for.
function(korvalend_platform_folders out)
    if(WIN32)
        set(folders windows)
    elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        set(folders linux posix)
    else()
        set(folders posix)
    endif()
    set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Every layer a layer reaches through its arrows, itself included.
function(korvalend_layer_reach layer out)
    set(reach ${layer})
    set(todo ${KORVALEND_LAYER_${layer}_USES})
    while(todo)
        list(POP_FRONT todo next)
        if(NOT next IN_LIST reach)
            list(APPEND reach ${next})
            list(APPEND todo ${KORVALEND_LAYER_${next}_USES})
        endif()
    endwhile()
    set(${out} ${reach} PARENT_SCOPE)
endfunction()

# The library of a layer; the front ends' libraries hold everything but their main().
set(KORVALEND_LAYER_sysinfo_TARGET korvalend_sysinfo)
set(KORVALEND_LAYER_device_TARGET korvalend_device)
set(KORVALEND_LAYER_mmc_TARGET korvalend_mmc)
set(KORVALEND_LAYER_builder_TARGET korvalend_builder)
set(KORVALEND_LAYER_mediadb_TARGET korvalend_mediadb)
set(KORVALEND_LAYER_app_core_TARGET korvalend_app_core)
set(KORVALEND_LAYER_cli_TARGET korvalend_cli_lib)
set(KORVALEND_LAYER_gui_TARGET korvalend_gui_lib)
set(KORVALEND_LAYER_win32_TARGET korvalend_win32_lib)
set(KORVALEND_LAYER_tools_TARGET korvalend-set-mode)

# Links a layer's target (or another target of that layer, such as a program) to the libraries
# of the layers its arrows name, and to nothing else of the project.
function(korvalend_link_layer target layer)
    foreach(use IN LISTS KORVALEND_LAYER_${layer}_USES)
        target_link_libraries(${target} PUBLIC ${KORVALEND_LAYER_${use}_TARGET})
    endforeach()
endfunction()

# The sources of a layer on this system: its folder's, and those of each subfolder that is no
# platform folder or is one of this system's platform folders.
function(korvalend_layer_sources layer out)
    korvalend_platform_folders(platforms)
    set(dir ${PROJECT_SOURCE_DIR}/${KORVALEND_LAYER_${layer}_DIR})
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB entries LIST_DIRECTORIES true ${dir}/*)
    foreach(entry IN LISTS entries)
        get_filename_component(name ${entry} NAME)
        if(NOT IS_DIRECTORY ${entry})
            continue()
        endif()
        if(name IN_LIST KORVALEND_PLATFORM_FOLDERS AND NOT name IN_LIST platforms)
            continue()
        endif()
        file(GLOB folder_sources CONFIGURE_DEPENDS ${entry}/*.cpp)
        list(APPEND sources ${folder_sources})
    endforeach()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()
