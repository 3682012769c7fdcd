qb_test(NAME send_area_test SOURCES area/send_area_test.cpp LIBS engine)
