qb_test(NAME raster_lzari_test SOURCES lzari_test.cpp LIBS raster)
qb_test(NAME raster_records_test SOURCES dib_record_test.cpp LIBS raster)
