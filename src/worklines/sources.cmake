list(APPEND QF_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/worklines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pricestore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worklinestore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/priceimport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/finalprice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statementlines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outputreport.cpp
)
list(APPEND QF_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pricetabledialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worklinepanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/teamworkdialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outputreportdialog.cpp
)
