cmake_minimum_required(VERSION 3.25)
# Installs the build into a scratch prefix and checks what the desktop reads of it with the
# desktop's own tools: the desktop entry, the software-centre data, the stage file type
# (built into a scratch database and asked about both spellings of the extension) and the
# manual pages.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P check_desktop_install.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../tests/install_scratch.cmake)

set(type application/x-tovarin-stage)
set(desktop "${PREFIX}/share/applications/tovarin.desktop")
set(metainfo "${PREFIX}/share/metainfo/io.github.tovarin.Tovarin.metainfo.xml")
set(mime "${PREFIX}/share/mime/packages/tovarin.xml")
foreach(f "${desktop}" "${metainfo}" "${mime}" "${PREFIX}/share/man/man6/tovarin.6.gz"
          "${PREFIX}/share/man/man6/tovarin-stage.6.gz")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "missing after install: ${f}")
  endif()
endforeach()

# Runs a tool; it must succeed and say nothing on standard error, or only `allowed`.
function(run_clean what)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "WORKING_DIRECTORY" "COMMAND;ENV")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${PREFIX}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${arg_ENV} ${arg_COMMAND}
                  WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The desktop entry: valid, opens one file, and offers itself for the stage type.
run_clean("desktop-file-validate" COMMAND desktop-file-validate "${desktop}")
if(NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate has remarks:\n${out}")
endif()
file(STRINGS "${desktop}" entry)
foreach(line "Exec=tovarin %f" "MimeType=${type};" "Icon=tovarin")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "desktop entry lacks ${line}")
  endif()
endforeach()

# The metainfo: no error, no warning (hints about style are allowed).
execute_process(COMMAND appstreamcli validate --no-net --no-color "${metainfo}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EW]: " OR NOT err STREQUAL "")
  message(FATAL_ERROR "appstreamcli validate (${rc}):\n${out}${err}")
endif()

# The file type: a scratch database built from the installed package maps both spellings.
set(data "${PREFIX}/mime-check")
file(MAKE_DIRECTORY "${data}/mime/packages")
file(COPY "${mime}" DESTINATION "${data}/mime/packages")
run_clean("update-mime-database" ENV XDG_DATA_HOME=${data} XDG_DATA_DIRS=${data} COMMAND update-mime-database "${data}/mime")
file(MAKE_DIRECTORY "${data}/files")
foreach(name X.TVD x.tvd)
  file(WRITE "${data}/files/${name}" "\"STAGE\"\r\n10\r\n")
  run_clean("gio info ${name}" ENV XDG_DATA_HOME=${data} XDG_DATA_DIRS=${data}
            COMMAND gio info --attributes=standard::content-type "${data}/files/${name}")
  if(NOT out MATCHES "standard::content-type: ${type}\n")
    message(FATAL_ERROR "${name} is not taken for ${type}:\n${out}")
  endif()
endforeach()
file(READ "${data}/mime/${type}.xml" definition)
if(NOT definition MATCHES "Tovarin ステージ" OR NOT definition MATCHES "sub-class-of type=\"text/plain\"")
  message(FATAL_ERROR "the built type lacks its Japanese comment or its parent:\n${definition}")
endif()

# The manual pages render without a warning, in a plain and in a Japanese locale.
foreach(page tovarin tovarin-stage)
  foreach(locale C C.UTF-8)
    run_clean("man ${page} (${locale})" ENV LC_ALL=${locale} MANWIDTH=80
              COMMAND man --warnings -l "${PREFIX}/share/man/man6/${page}.6.gz")
    if(NOT out MATCHES "SYNOPSIS" OR NOT out MATCHES "SEE ALSO")
      message(FATAL_ERROR "man ${page} rendered without its sections:\n${out}")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
