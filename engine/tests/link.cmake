qb_test(NAME link_profile_test SOURCES link_profile_test.cpp LIBS engine)
qb_test(NAME link_command_test SOURCES link_command_test.cpp LIBS engine simdevice)
