list(APPEND QF_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/formmain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/helpwindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maintcommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/singleinstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/translations.cpp
)
