list(APPEND QF_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/adjustpanel.cpp
)
