list(APPEND QF_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/numfilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/daystore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/daysheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/daywarnings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/daygridmodel.cpp
)
list(APPEND QF_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/daypage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/celleditors.cpp
)
