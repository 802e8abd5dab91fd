list(APPEND QF_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/worklines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pricestore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worklinestore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/priceimport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/finalprice.cpp
)
list(APPEND QF_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pricetabledialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worklinepanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/teamworkdialog.cpp
)
