# The start-up probe sits beside the real executable, so it finds the same shipped plug-ins.
add_executable(velmora_startup_probe ${CMAKE_CURRENT_SOURCE_DIR}/startup_probe.cpp)
target_link_libraries(velmora_startup_probe PRIVATE velmora_testkit)
set_target_properties(velmora_startup_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:velmora>)
add_dependencies(velmora_startup_probe velmora)

velmora_add_test(tst_startup ${CMAKE_CURRENT_SOURCE_DIR}/startup_test.cpp)
target_compile_definitions(tst_startup PRIVATE
  VELMORA_PROBE="$<TARGET_FILE:velmora_startup_probe>" VELMORA_PLUGINS="$<TARGET_FILE_DIR:velmora>/plugins"
  VELMORA_FAULT_SHIM="$<TARGET_FILE:velmora_fault_shim>")
# The fault shim is made with the write-fault tests.
add_dependencies(tst_startup velmora_startup_probe velmora_fault_shim)
