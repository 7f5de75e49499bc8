# Fails when a file of the plain C++ layers (core/, stage/, solver/) includes Qt: the game's
# rules, the stage files and the solver must build and be tested without any GUI toolkit.
#   cmake -DSOURCE_DIR=<project> -P check_plain_layers.cmake
foreach(layer core stage solver)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.txt")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|Qt)|Qt6::|find_package\\(Qt|AUTOMOC")
    if(lines)
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
      list(APPEND offenders "${rel}: ${lines}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "Qt used in a plain C++ layer:\n  ${text}")
endif()
message(STATUS "core/, stage/ and solver/ use no Qt")
