# Tests whose permission refusals only an unprivileged user meets: run them again as one.
foreach(name IN ITEMS tst_rom_file tst_zero_mission_widget tst_main_widget)
  if(TARGET ${name})
    add_test(NAME ${name}_unprivileged
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_unprivileged.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name}_unprivileged PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_PLATFORMTHEME=;LANG=C.UTF-8;TMPDIR=/tmp"
      TIMEOUT 600)
  endif()
endforeach()
