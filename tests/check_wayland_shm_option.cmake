# Configures SOURCE_DIR in SCRATCH without each thing the Wayland subsurface needs: with
# TOVARIN_WAYLAND_SHM on, the configure must stop and name the Debian package to install;
# with it off, it must succeed (the game then repaints through Qt only under Wayland).
#   cmake -DSOURCE_DIR=<project> -DSCRATCH=<folder> -DGENERATOR=<generator> -P check_wayland_shm_option.cmake
cmake_policy(SET CMP0007 NEW)  # the table keeps its empty fields
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/no-pc-files")
file(MAKE_DIRECTORY "${SCRATCH}/no-headers")

# name | what is missing | extra cache entries | package the message must name | option
set(cases
  "no_client|pkg-config finds no library||libwayland-dev|ON"
  "no_private|no Qt private Gui headers|-DTOVARIN_QPA_HEADER_DIR=${SCRATCH}/no-headers|qt6-base-private-dev|ON"
  "off|pkg-config finds no library, private headers absent|-DTOVARIN_QPA_HEADER_DIR=${SCRATCH}/no-headers||OFF")
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 name)
  list(GET parts 1 missing)
  list(GET parts 2 extra)
  list(GET parts 3 package)
  list(GET parts 4 option)
  if(name STREQUAL "no_private")
    unset(ENV{PKG_CONFIG_LIBDIR})  # the client library is found; only the headers are missing
  else()
    set(ENV{PKG_CONFIG_LIBDIR} "${SCRATCH}/no-pc-files")
    set(ENV{PKG_CONFIG_PATH} "")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${SCRATCH}/${name}" -G "${GENERATOR}"
                          -DBUILD_TESTING=OFF -DTOVARIN_X11_SHM=OFF -DTOVARIN_WAYLAND_SHM=${option} ${extra}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(option STREQUAL "ON")
    if(rc EQUAL 0)
      message(FATAL_ERROR "The configure with TOVARIN_WAYLAND_SHM=ON and ${missing} went through:\n${out}${err}")
    endif()
    if(NOT "${out}${err}" MATCHES "${package}")
      message(FATAL_ERROR "The configure with ${missing} stopped without naming ${package}:\n${out}${err}")
    endif()
  elseif(NOT rc EQUAL 0)
    message(FATAL_ERROR "The configure with TOVARIN_WAYLAND_SHM=OFF and ${missing} failed:\n${out}${err}")
  endif()
endforeach()
cmake_policy(SET CMP0007 NEW)  # the table keeps its empty fields
file(REMOVE_RECURSE "${SCRATCH}")
message(STATUS "TOVARIN_WAYLAND_SHM: stops naming libwayland-dev or qt6-base-private-dev when on, builds without them when off")
