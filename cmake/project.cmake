# Build helpers shared by every folder: warnings, sanitizers, tests, fuzz targets and benchmarks.

add_compile_options(-Wall -Wextra)

if(QB_FUZZ)
  # Every library gets coverage instrumentation; only the fuzz programs link the libFuzzer main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzzers)
endif()

if(QB_SANITIZE STREQUAL "asan")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(QB_SANITIZE STREQUAL "tsan")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# qb_test(NAME <name> SOURCES <files...> LIBS <libs...> [THREADED] [GUI] [ENV <VAR=value...>]
#         [DEPENDS <targets...>])
# THREADED tests also run in the tsan build (the others are not made there, so name build-order needs in
# DEPENDS rather than calling add_dependencies on the test); GUI tests run on Qt's offscreen platform.
function(qb_test)
  cmake_parse_arguments(T "THREADED;GUI" "NAME" "SOURCES;LIBS;ENV;DEPENDS" ${ARGN})
  if(QB_SANITIZE STREQUAL "tsan" AND NOT T_THREADED)
    return()
  endif()
  if(T_GUI AND NOT QB_GUI)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_DEPENDS)
    add_dependencies(${T_NAME} ${T_DEPENDS})
  endif()
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(env "QB_STAGE_DIR=${QB_STAGE_DIR}" "QB_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(T_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  list(APPEND env ${T_ENV})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
  if(T_THREADED)
    set_property(TEST ${T_NAME} APPEND PROPERTY LABELS threaded)
  endif()
endfunction()

# qb_fuzz(NAME <name> SOURCES <files...> LIBS <libs...>)
# With QB_FUZZ the target is a libFuzzer program; otherwise it is built with a small driver that replays
# its seed corpus (fuzz/corpus/<name>/) as an ordinary test, so every build keeps the seeds passing.
function(qb_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(QB_SANITIZE STREQUAL "tsan")
    return()
  endif()
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${F_NAME})
  if(QB_FUZZ)
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${F_NAME})
  else()
    add_executable(${F_NAME} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME ${F_NAME}_seeds COMMAND ${F_NAME} ${corpus})
  endif()
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# qb_bench(NAME <name> SOURCES <files...> LIBS <libs...>)
function(qb_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT QB_BENCH OR QB_SANITIZE OR QB_FUZZ)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt, so that areas owned by
# different people never edit one shared list.
macro(qb_add_subfolders)
  file(GLOB _qb_children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_qb_child ${_qb_children})
    if(IS_DIRECTORY ${_qb_child} AND EXISTS ${_qb_child}/CMakeLists.txt)
      add_subdirectory(${_qb_child})
    endif()
  endforeach()
endmacro()

# qb_folder_library(<name> [DEPS <libs...>]): one static library of every .cpp below the current folder
# (tests/ excepted), then tests/ and any other subfolder with a CMakeLists.txt.
function(qb_folder_library name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  file(GLOB_RECURSE own_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(l ${own_lists})
    get_filename_component(d ${l} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${d}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} INTERFACE)
  endif()
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  else()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  endif()
endfunction()

# tests/CMakeLists.txt of a shared folder: includes every tests/*.cmake, one per area and owner.
macro(qb_include_test_lists)
  file(GLOB _qb_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(_qb_list ${_qb_lists})
    include(${_qb_list})
  endforeach()
endmacro()

# qb_stage_generator(<target> <generator> <comment>): runs the generator program with the stage folder as
# its argument whenever it has been rebuilt; the target stands for its output, built by every build but
# the fuzz one.
function(qb_stage_generator target generator comment)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${generator} ${QB_STAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${generator}
    COMMENT "${comment}")
  if(NOT QB_FUZZ)
    add_custom_target(${target} ALL DEPENDS ${stamp})
  else()
    add_custom_target(${target} DEPENDS ${stamp})
  endif()
endfunction()
