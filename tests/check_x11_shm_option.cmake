# Configures SOURCE_DIR in SCRATCH where pkg-config finds no library at all: with
# TOVARIN_X11_SHM on, the configure must stop and name the Debian package to install;
# with it off, it must succeed (the game then repaints through Qt only).
#   cmake -DSOURCE_DIR=<project> -DSCRATCH=<folder> -DGENERATOR=<generator> -P check_x11_shm_option.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/no-pc-files")
set(ENV{PKG_CONFIG_LIBDIR} "${SCRATCH}/no-pc-files")
set(ENV{PKG_CONFIG_PATH} "")

foreach(shm ON OFF)
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${SCRATCH}/${shm}" -G "${GENERATOR}"
                          -DBUILD_TESTING=OFF -DTOVARIN_X11_SHM=${shm} -DTOVARIN_WAYLAND_SHM=OFF
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${shm}_rc "${rc}")
  set(${shm}_text "${out}${err}")
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")

if(ON_rc EQUAL 0)
  message(FATAL_ERROR "The configure with TOVARIN_X11_SHM=ON and no xcb-shm went through:\n${ON_text}")
endif()
if(NOT ON_text MATCHES "libxcb-shm0-dev")
  message(FATAL_ERROR "The configure stopped without naming libxcb-shm0-dev:\n${ON_text}")
endif()
if(NOT OFF_rc EQUAL 0)
  message(FATAL_ERROR "The configure with TOVARIN_X11_SHM=OFF failed without xcb-shm:\n${OFF_text}")
endif()
message(STATUS "TOVARIN_X11_SHM: stops naming libxcb-shm0-dev when on, builds without it when off")
