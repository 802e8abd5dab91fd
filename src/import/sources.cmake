list(APPEND QF_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tablefile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/importplan.cpp
)
list(APPEND QF_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/importdialog.cpp
)
