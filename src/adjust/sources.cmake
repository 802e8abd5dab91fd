list(APPEND QF_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/jkstore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rewardlistmodel.cpp
)
list(APPEND QF_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/adjustpanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tformjk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tformjk.ui
)
