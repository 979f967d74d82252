# Faults a disk or another program produces, put into child processes with LD_PRELOAD.
add_library(velmora_fault_shim MODULE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/fault_shim.cpp)
target_link_libraries(velmora_fault_shim PRIVATE ${CMAKE_DL_LIBS})

# Write faults run each write in a child process (the test's own executable), so it has its own main.
add_executable(write_faults ${CMAKE_CURRENT_SOURCE_DIR}/e2e/write_faults.cpp)
target_link_libraries(write_faults PRIVATE velmora_testkit)
target_compile_definitions(write_faults PRIVATE VELMORA_FAULT_SHIM="$<TARGET_FILE:velmora_fault_shim>")
add_dependencies(write_faults velmora_fault_shim)
add_test(NAME write_faults COMMAND write_faults)
set_tests_properties(write_faults PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_PLATFORMTHEME=;LANG=C.UTF-8"
  TIMEOUT 600)
