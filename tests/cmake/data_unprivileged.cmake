# check_permission and load_css meet unreadable and unwritable files only as an unprivileged user.
if(TARGET tst_data)
  add_test(NAME tst_data_unprivileged
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_unprivileged.sh $<TARGET_FILE:tst_data>)
  set_tests_properties(tst_data_unprivileged PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_PLATFORMTHEME=;LANG=C.UTF-8;TMPDIR=/tmp"
    TIMEOUT 600)
endif()
