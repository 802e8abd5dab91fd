list(APPEND QF_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/bankstore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payoutfile.cpp
)
list(APPEND QF_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/netpaydialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payoutdialog.cpp
)
