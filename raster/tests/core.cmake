# Packed DIB core, rasterisers, regions, compositing, text and sprites.
target_compile_options(raster PRIVATE -ffp-contract=off -fno-fast-math)

qb_test(NAME raster_dib_test SOURCES dib/packed_dib_test.cpp dib/dib_ops_test.cpp LIBS raster)
qb_test(NAME raster_dib_gdi_test SOURCES dib/dib_gdi_test.cpp LIBS raster platform_gfx_fake)
qb_test(NAME raster_dib_qt_test SOURCES dib/dib_qt_test.cpp LIBS raster platform_gfx Qt6::Gui GUI)
if(QB_GUI)
  qb_test(NAME raster_dib_window_test SOURCES dib/dib_window_test.cpp LIBS raster platform_gfx Qt6::Gui)
endif()
qb_test(NAME raster_draw_test SOURCES draw/trace_test.cpp draw/draw_test.cpp LIBS raster)
qb_test(NAME raster_region_test SOURCES region/region_test.cpp LIBS raster)
qb_test(NAME raster_composite_test SOURCES composite/composite_test.cpp LIBS raster)
