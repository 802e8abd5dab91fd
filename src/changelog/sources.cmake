list(APPEND QF_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/changelogreport.cpp
)
list(APPEND QF_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/changelogmodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/changelogwindow.cpp
)
