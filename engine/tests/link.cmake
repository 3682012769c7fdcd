qb_test(NAME link_profile_test SOURCES link_profile_test.cpp LIBS engine)
qb_test(NAME link_command_test SOURCES link_command_test.cpp LIBS engine simdevice)
qb_test(NAME link_tracker_test SOURCES link_tracker_test.cpp LIBS engine simdevice)
qb_test(NAME link_threads_test SOURCES link_threads_test.cpp LIBS engine simdevice THREADED)
