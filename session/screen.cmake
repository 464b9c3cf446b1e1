# The sign-in screen: the layout choices that need no drawing (portable, tested natively).
target_sources(pz_session PRIVATE ${CMAKE_CURRENT_LIST_DIR}/auth_screen_layout.cpp)
