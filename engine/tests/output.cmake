qb_test(NAME touch_output_test
  SOURCES output/touch_output_test.cpp output/mouse_output_test.cpp ../../fingerlink/tests/fake_virtual_device.cpp
  LIBS engine fingerlink_static simdevice)
qb_test(NAME engine_road_test
  SOURCES output/road_test.cpp ../../fingerlink/tests/fake_virtual_device.cpp
  LIBS engine fingerlink_static simdevice THREADED)
qb_test(NAME touch_output_xtest
  SOURCES output/xtest_output_test.cpp ../../fingerlink/tests/fake_virtual_device.cpp
  LIBS engine fingerlink_static simdevice platform_xinput X11 GUI THREADED)
if(TEST touch_output_xtest)
  set_tests_properties(touch_output_xtest PROPERTIES RESOURCE_LOCK x_pointer)
endif()
