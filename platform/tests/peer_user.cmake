qb_test(NAME platform_peer_user_test SOURCES peer_user_test.cpp LIBS platform)
