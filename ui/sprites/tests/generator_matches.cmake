# Redraws every image with the generator and fails when any differs from the
# committed file, so the generator and the images the game ships never drift apart.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${PYTHON}" "${GENERATOR}" --out "${OUT}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the generator failed (${rc})")
endif()
file(GLOB drawn RELATIVE "${OUT}" "${OUT}/*.xpm")
list(LENGTH drawn n)
if(NOT n EQUAL 13)
  message(FATAL_ERROR "the generator drew ${n} images, not 13")
endif()
foreach(name IN LISTS drawn)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}/${name}" "${SPRITES}/${name}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${name}: the generator no longer draws the committed image")
  endif()
endforeach()
