# Files of this folder: QF_CORE_SOURCES (no widgets) and QF_UI_SOURCES.
list(APPEND QF_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/maintenance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stagedfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jetimport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jetreader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/storecopy.cpp
)
