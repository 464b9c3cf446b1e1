# The sign-in screen: the layout choices that need no drawing (portable, tested natively), and
# the painter of the card, its forms, the strength meter, the robot-check box, the country list
# and the wordmark.
target_sources(pz_session PRIVATE ${CMAKE_CURRENT_LIST_DIR}/auth_screen_layout.cpp)
if(WIN32)
  target_sources(pz_session_screen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/auth_screen_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/auth_forms_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/auth_forms_register_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/strength_meter_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/captcha_box_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/country_picker_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wordmark_win.cpp)
endif()
