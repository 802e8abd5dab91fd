list(APPEND QF_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/columnfill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datefield.cpp
  ${CMAKE_CURRENT_LIST_DIR}/elidedlabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/errorguard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboardmenu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listsearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/numberedit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prompter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reviewdialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stripedlist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolstrip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowframe.cpp
)
