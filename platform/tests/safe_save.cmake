qb_test(NAME platform_safe_save_test SOURCES safe_save_test.cpp LIBS platform)
