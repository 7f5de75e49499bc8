cmake_minimum_required(VERSION 3.25)
# Installs the build into a scratch prefix and checks that tovarin-stage sits in the game
# folder, that bin/tovarin-stage leads to it, and that it runs from there on a sample stage.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DLIBDIR=... -P check_install.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../../tests/install_scratch.cmake)
set(tool "${PREFIX}/${LIBDIR}/tovarin/tovarin-stage")
if(NOT EXISTS "${tool}")
  message(FATAL_ERROR "missing after install: ${LIBDIR}/tovarin/tovarin-stage")
endif()
if(NOT IS_SYMLINK "${PREFIX}/bin/tovarin-stage")
  message(FATAL_ERROR "bin/tovarin-stage is not a link")
endif()
file(REAL_PATH "${PREFIX}/bin/tovarin-stage" resolved)
file(REAL_PATH "${tool}" expected)
if(NOT resolved STREQUAL expected)
  message(FATAL_ERROR "bin/tovarin-stage leads to ${resolved}, not ${expected}")
endif()
execute_process(COMMAND "${PREFIX}/bin/tovarin-stage" check RENSHU.TVD
                WORKING_DIRECTORY "${PREFIX}/${LIBDIR}/tovarin"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^RENSHU.TVD: OK\n")
  message(FATAL_ERROR "installed tovarin-stage check RENSHU.TVD gave ${rc}:\n${out}${err}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
