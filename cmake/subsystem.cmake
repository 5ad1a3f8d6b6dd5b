# quorvex_subsystem(<name> [DEPENDS <libs>...]): one library from the .cpp files
# of the calling folder and its sub-folders; headers are included as
# "<folder>/<sub-folder>/<file>.h" from the top.
function(quorvex_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# quorvex_test_suite(<name> <folder> <libs>...): one GoogleTest executable from
# the .cpp files of tests/<folder> and its sub-folders (which mirror the source
# folders), registered test by test with CTest. The suite's fixtures stay in
# tests/<folder> itself, where every test of the suite finds them. Every suite
# runs each test apart from the account's brokers (tests/support/apart_from_account.cpp).
function(quorvex_test_suite name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/support/apart_from_account.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock)
  # The names are the tests' own (every case named by its generator), never a dump of the parameter.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "QUORVEX_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()
