qb_test(NAME calib_test
  SOURCES calib/calib_mapper_test.cpp calib/perspective_test.cpp calib/calib_targets_test.cpp
  LIBS engine)
qb_test(NAME calib_alloc_test SOURCES calib/calib_alloc_test.cpp LIBS engine)
