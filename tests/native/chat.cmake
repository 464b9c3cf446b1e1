# The navigation's portable rules (chat/), with the client state built from records.
if(TARGET pz_chat_core)
  add_executable(nav_tests ${CMAKE_CURRENT_LIST_DIR}/nav_test.cpp ${CMAKE_CURRENT_LIST_DIR}/nav_order_test.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/nav_menus_test.cpp ${CMAKE_CURRENT_LIST_DIR}/nav_text_test.cpp)
  target_link_libraries(nav_tests PRIVATE pz_chat_core pz_requests pz_session GTest::gtest_main)
  gtest_discover_tests(nav_tests DISCOVERY_TIMEOUT 30)
endif()

# Channel drops against the real server.
if(TARGET pz_chat_core AND TARGET pz_dispatch)
  add_executable(nav_server_tests ${CMAKE_CURRENT_LIST_DIR}/nav_server_test.cpp)
  target_link_libraries(nav_server_tests PRIVATE pz_chat_core pz_dispatch pz_test_support GTest::gtest_main)
  gtest_discover_tests(nav_server_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 180)
endif()

# The message model and its events, routed by the dispatcher.
if(TARGET pz_dispatch)
  add_executable(messages_tests ${CMAKE_CURRENT_LIST_DIR}/messages_test.cpp)
  target_link_libraries(messages_tests PRIVATE pz_dispatch GTest::gtest_main)
  gtest_discover_tests(messages_tests DISCOVERY_TIMEOUT 30)
endif()

# The message list's geometry, anchoring, older pages and its menus as data.
if(TARGET pz_chat_core)
  add_executable(msg_list_tests ${CMAKE_CURRENT_LIST_DIR}/msg_list_test.cpp)
  target_link_libraries(msg_list_tests PRIVATE pz_chat_core pz_requests pz_session GTest::gtest_main)
  gtest_discover_tests(msg_list_tests DISCOVERY_TIMEOUT 30)
endif()

# The composer's portable rules.
include(${CMAKE_CURRENT_LIST_DIR}/composer.cmake)

# The message model against the real server.
if(TARGET pz_dispatch)
  add_executable(messages_server_tests ${CMAKE_CURRENT_LIST_DIR}/messages_server_test.cpp)
  target_link_libraries(messages_server_tests PRIVATE pz_chat_core pz_dispatch pz_test_support GTest::gtest_main)
  gtest_discover_tests(messages_server_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 180)
endif()
