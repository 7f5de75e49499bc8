cmake_minimum_required(VERSION 3.25)
# Installs the build into a scratch prefix and checks the layout a player's system gets:
# the game folder with the program and its files, the bin link, the desktop entry, the icons.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DLIBDIR=... -P check_install.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../tests/install_scratch.cmake)
foreach(f ${LIBDIR}/tovarin/tovarin ${LIBDIR}/tovarin/shot.wav ${LIBDIR}/tovarin/hit.wav
          share/applications/tovarin.desktop
          share/org.kde.syntax-highlighting/syntax/tovarin-stage.xml
          share/gtksourceview-4/language-specs/tovarin-stage.lang
          share/gtksourceview-5/language-specs/tovarin-stage.lang
          share/vim/vimfiles/syntax/tovarin.vim share/vim/vimfiles/ftdetect/tovarin.vim
          share/nvim/site/syntax/tovarin.vim share/nvim/site/ftdetect/tovarin.vim)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "missing after install: ${f}")
  endif()
endforeach()
# GtkSourceView 5 and Neovim read the files installed for GtkSourceView 4 and Vim through
# relative links.
foreach(pair "gtksourceview-5/language-specs/tovarin-stage.lang=gtksourceview-4/language-specs/tovarin-stage.lang"
             "nvim/site/syntax/tovarin.vim=vim/vimfiles/syntax/tovarin.vim"
             "nvim/site/ftdetect/tovarin.vim=vim/vimfiles/ftdetect/tovarin.vim")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 link)
  list(GET pair 1 target)
  file(READ_SYMLINK "${PREFIX}/share/${link}" link_target)
  if(IS_ABSOLUTE "${link_target}")
    message(FATAL_ERROR "share/${link} links to an absolute path: ${link_target}")
  endif()
  file(REAL_PATH "${PREFIX}/share/${link}" resolved)
  file(REAL_PATH "${PREFIX}/share/${target}" expected)
  if(NOT resolved STREQUAL expected)
    message(FATAL_ERROR "share/${link} leads to ${resolved}, not ${expected}")
  endif()
endforeach()
# The icon as PNG in the theme's usual sizes, each file as large as its folder says
# (width and height are the PNG header's bytes 16 to 23); nothing but PNG or SVG in the
# theme, the only formats themes are sure to show.
foreach(size 16 22 24 32 48 64 128 256)
  set(icon "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/tovarin.png")
  if(NOT EXISTS "${icon}")
    message(FATAL_ERROR "missing after install: share/icons/hicolor/${size}x${size}/apps/tovarin.png")
  endif()
  file(READ "${icon}" header LIMIT 24 HEX)
  math(EXPR expected "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${expected}" 2 -1 expected)
  string(LENGTH "${expected}" digits)
  math(EXPR pad "8 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  set(side "${zeros}${expected}")
  string(TOLOWER "89504e470d0a1a0a0000000d49484452${side}${side}" want)
  if(NOT header STREQUAL want)
    message(FATAL_ERROR "share/icons/hicolor/${size}x${size}/apps/tovarin.png is not a ${size}x${size} PNG")
  endif()
endforeach()
file(GLOB_RECURSE themed RELATIVE "${PREFIX}/share/icons" "${PREFIX}/share/icons/*")
list(FILTER themed EXCLUDE REGEX "\\.(png|svg)$")
if(themed)
  message(FATAL_ERROR "neither PNG nor SVG in the icon theme: ${themed}")
endif()
if(NOT IS_SYMLINK "${PREFIX}/bin/tovarin")
  message(FATAL_ERROR "bin/tovarin is not a link")
endif()
file(REAL_PATH "${PREFIX}/bin/tovarin" resolved)
file(REAL_PATH "${PREFIX}/${LIBDIR}/tovarin/tovarin" expected)
if(NOT resolved STREQUAL expected)
  message(FATAL_ERROR "bin/tovarin leads to ${resolved}, not ${expected}")
endif()
file(STRINGS "${PREFIX}/share/applications/tovarin.desktop" entry)
foreach(line "Exec=tovarin %f" "Icon=tovarin" "Type=Application")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "desktop entry lacks ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
