list(APPEND QF_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/jobtypelistmodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pinyin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/searchstep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/staffchecks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stafflistmodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/staffstore.cpp
)
list(APPEND QF_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/staffpage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tfmworker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tfmworker.ui
  ${CMAKE_CURRENT_LIST_DIR}/tfmsetclass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tfmsetclass.ui
)
