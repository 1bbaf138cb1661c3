# Lists the files of a staged installation as NSIS code for the installer
# (packaging/windows/installer.nsi):
#
#   cmake -DSTAGING=DIR -DOUTPUT=FILE.nsh -P installer_files.cmake
#
# FILE.nsh defines INSTALLED_SIZE_KB (the files' total, rounded up, for the
# entry among the installed programs) and two macros: InstallFiles puts each
# file of DIR into the same place under $INSTDIR, UninstallFiles deletes
# exactly those files and then removes their folders, deepest first, each
# only when it is empty. Fails when DIR holds no file.
cmake_minimum_required(VERSION 3.22)
if(NOT IS_DIRECTORY "${STAGING}" OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DSTAGING=DIR -DOUTPUT=FILE.nsh -P installer_files.cmake")
endif()

file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${STAGING}" "${STAGING}/*")
list(SORT entries)
set(files)
set(folders)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${STAGING}/${entry}")
    list(APPEND folders "${entry}")
  else()
    list(APPEND files "${entry}")
  endif()
endforeach()
if(NOT files)
  message(FATAL_ERROR "no files staged in ${STAGING}")
endif()

# A path under $INSTDIR as NSIS writes it: backslashes, and "$" doubled so
# that no part of a name reads as a variable. (Windows allows no '"' in names.)
function(installed_path relative out)
  string(REPLACE "$" "$$" path "${relative}")
  string(REPLACE "/" "\\" path "${path}")
  if(path STREQUAL "")
    set(${out} "$INSTDIR" PARENT_SCOPE)
  else()
    set(${out} "$INSTDIR\\${path}" PARENT_SCOPE)
  endif()
endfunction()

set(install_lines)
set(uninstall_lines)
set(total_bytes 0)
set(current_folder "-")
foreach(file IN LISTS files)
  get_filename_component(folder "${file}" DIRECTORY)
  if(NOT folder STREQUAL current_folder)
    installed_path("${folder}" target)
    string(APPEND install_lines "  SetOutPath \"${target}\"\n")
    set(current_folder "${folder}")
  endif()
  string(REPLACE "$" "$$" source "${STAGING}/${file}")
  string(APPEND install_lines "  File \"${source}\"\n")
  installed_path("${file}" target)
  string(APPEND uninstall_lines "  Delete \"${target}\"\n")
  file(SIZE "${STAGING}/${file}" bytes)
  math(EXPR total_bytes "${total_bytes} + ${bytes}")
endforeach()
list(REVERSE folders)
foreach(folder IN LISTS folders)
  installed_path("${folder}" target)
  string(APPEND uninstall_lines "  RMDir \"${target}\"\n")
endforeach()
math(EXPR size_kb "(${total_bytes} + 1023) / 1024")

file(WRITE "${OUTPUT}" "\
; The files of the staged installation, written by installer_files.cmake.
!define INSTALLED_SIZE_KB ${size_kb}
!macro InstallFiles
${install_lines}!macroend
!macro UninstallFiles
${uninstall_lines}!macroend
")
