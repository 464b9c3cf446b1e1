# The widgets other than the text fields: the portable rules of menus, dropdowns,
# popup placement, the colour editor and the confirmation dialog in the core; the painters,
# popups and file dialogs with the painter.
target_sources(pz_ui_core PRIVATE dropdown_logic.cpp menu_logic.cpp place_beside.cpp colour_edit.cpp confirm.cpp)
if(WIN32)
  target_sources(pz_ui_paint PRIVATE widget_paint_win.cpp buttons_win.cpp controls_win.cpp colour_editor_win.cpp
                                     menu_win.cpp dropdown_win.cpp file_dialogs_win.cpp)
  target_link_libraries(pz_ui_paint PUBLIC comdlg32)
endif()
