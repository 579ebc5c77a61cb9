# The programs that run the driver and the board on the host core: tests, benchmarks or fuzzers.

find_package(GTest REQUIRED)
parlen_add_setup_volume()

# The core loads the driver's resources from the build folder.
add_library(parlen_build_paths INTERFACE)
target_compile_definitions(parlen_build_paths INTERFACE
  PARLEN_SETUP_VOLUME="${PARLEN_VOLUME}" PARLEN_SETUP_PACKAGE_LIST="${PARLEN_PACKAGE_LIST}")

parlen_add_library(parlen_host host parlen_driver parlen_virtual_board)
get_target_property(type parlen_host TYPE)
if(type STREQUAL STATIC_LIBRARY)
  target_link_libraries(parlen_host PRIVATE parlen_build_paths png z)
endif()
parlen_add_library(parlen_test_support tests/support parlen_host GTest::gtest)

# Independent implementations, for tests and benchmarks to compare with.
add_library(parlen_oracles INTERFACE)
target_include_directories(parlen_oracles SYSTEM INTERFACE /usr/include/pixman-1)
target_link_libraries(parlen_oracles INTERFACE png jpeg gif stb pixman-1 z)

function(parlen_add_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE parlen_options parlen_test_support parlen_oracles)
  add_dependencies(${name} setup_volume)
endfunction()

# One program for each source that matches `pattern`, linked with the libraries that follow.
function(parlen_add_program_per_file pattern)
  file(GLOB sources CONFIGURE_DEPENDS ${pattern})
  foreach(source ${sources})
    cmake_path(GET source STEM name)
    parlen_add_program(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARGN})
  endforeach()
endfunction()

# One GoogleTest program for each folder of tests/.
function(parlen_add_tests)
  include(GoogleTest)
  add_library(parlen_test_main OBJECT tests/main.cpp)
  target_link_libraries(parlen_test_main PRIVATE parlen_options)
  file(GLOB_RECURSE folders CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/tests tests/*_test.cpp)
  list(TRANSFORM folders REPLACE "/.*" "")
  list(REMOVE_DUPLICATES folders)
  foreach(folder ${folders})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS tests/${folder}/*.cpp)
    parlen_add_program(${folder}_tests ${sources})
    if(NOT PARLEN_OPTIMISED)
      target_compile_options(${folder}_tests PRIVATE -O0)
    endif()
    target_link_libraries(${folder}_tests PRIVATE parlen_test_main)
    gtest_discover_tests(${folder}_tests TEST_PREFIX ${folder}. DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()

if(PARLEN_BENCHMARKS)
  parlen_add_program_per_file(benchmarks/*_benchmark.cpp)
elseif(PARLEN_FUZZERS)
  parlen_add_program_per_file(tests/fuzz/*_fuzzer.cpp -fsanitize=fuzzer)
else()
  parlen_add_tests()
endif()
