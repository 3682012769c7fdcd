qb_test(NAME send_area_test SOURCES area/send_area_test.cpp LIBS engine)
qb_test(NAME area_transfer_test SOURCES area/area_transfer_test.cpp LIBS engine simdevice)
