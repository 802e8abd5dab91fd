list(APPEND QF_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/serverurl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/closedperiods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/changelog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datetext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/numtext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/money.cpp
  ${CMAKE_CURRENT_LIST_DIR}/idalloc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datapaths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
)
