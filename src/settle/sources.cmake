list(APPEND QF_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/settlementstore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/closingstore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/closedmark.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settlementmodels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/netpay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/netpaystore.cpp
)
list(APPEND QF_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/settlementpage.cpp
)
