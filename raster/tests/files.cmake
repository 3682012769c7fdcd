qb_test(NAME raster_lzari_test SOURCES lzari_test.cpp LIBS raster)
