# cmake -DBUILD_DIR=… -DPREFIX=… -P check_install.cmake
cmake_minimum_required(VERSION 3.21)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

foreach(f bin/quillfen
          share/applications/quillfen.desktop
          share/icons/hicolor/scalable/apps/quillfen.svg
          share/quillfen/pictures/app_icon.svg
          share/quillfen/pictures/page_staff.svg
          share/quillfen/help/index.html
          share/quillfen/help/pictures/day.png
          share/doc/quillfen/copyright)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# The menu entry starts the program by the name it is installed under and shows its icon.
file(READ ${PREFIX}/share/applications/quillfen.desktop entry)
foreach(line "Exec=quillfen" "Icon=quillfen" "Type=Application" "Name[zh_CN]=Quillfen 工资管理")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "quillfen.desktop lacks ${line}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate REQUIRED)
execute_process(COMMAND ${VALIDATE} ${PREFIX}/share/applications/quillfen.desktop
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
file(REMOVE_RECURSE ${PREFIX})
