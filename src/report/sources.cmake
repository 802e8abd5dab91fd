list(APPEND QF_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/reportdoc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/textflow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tablegrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tableexport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payrollsheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payslips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statement.cpp
)
list(APPEND QF_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/reports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reportpresenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reportpreview.cpp
)
