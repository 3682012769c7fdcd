# Packed DIB core, rasterisers, regions, compositing, text and sprites.
target_compile_options(raster PRIVATE -ffp-contract=off -fno-fast-math)

qb_test(NAME raster_dib_test SOURCES dib/packed_dib_test.cpp dib/dib_ops_test.cpp LIBS raster)
