qb_test(NAME platform_test SOURCES platform_test.cpp LIBS platform THREADED)
