# The end-to-end refusals are real only for an unprivileged user: run them again as one.
if(TARGET tst_end_to_end)
  add_test(NAME tst_end_to_end_unprivileged
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_unprivileged.sh $<TARGET_FILE:tst_end_to_end> refusals)
  set_tests_properties(tst_end_to_end_unprivileged PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_PLATFORMTHEME=;LANG=C.UTF-8;TMPDIR=/tmp"
    TIMEOUT 600)
endif()
