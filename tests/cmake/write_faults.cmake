# Write faults run each write in a child process (the test's own executable), so it has its own main.
add_executable(write_faults ${CMAKE_CURRENT_SOURCE_DIR}/e2e/write_faults.cpp)
target_link_libraries(write_faults PRIVATE velmora_testkit)
add_test(NAME write_faults COMMAND write_faults)
set_tests_properties(write_faults PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_PLATFORMTHEME=;LANG=C.UTF-8"
  TIMEOUT 600)
