# pellix_module(<name> <folder> [OPTIMISED_TESTS] [SHARDS <n>] [DEPS <targets...>])
# One static library per folder, its sources found by glob so new classes need no CMake edit.
# A folder with no sources yet becomes an interface target so others can already depend on it.
# Tests in tests/<folder>/*.cpp become the executable test_<name>, one CTest entry; with SHARDS,
# a long suite is that many entries (<name>_1, <name>_2, ...), each running its share of the tests,
# so that several CPUs share it. OPTIMISED_TESTS: the tests' own code is optimised, for suites whose
# tests work out their expected answers at length.
function(pellix_module name dir)
  cmake_parse_arguments(M "OPTIMISED_TESTS" "SHARDS" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(srcs)
    add_library(pellix_${name} STATIC ${srcs})
    target_include_directories(pellix_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(pellix_${name} PUBLIC ${M_DEPS})
    pellix_precompiled(pellix_${name} code)
  else()
    add_library(pellix_${name} INTERFACE)
    target_include_directories(pellix_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(pellix_${name} INTERFACE ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY PELLIX_MODULES pellix_${name})

  file(GLOB tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(tests AND NOT name IN_LIST PELLIX_SKIP_TESTS)
    add_executable(test_${name} ${tests})
    target_link_libraries(test_${name} PRIVATE pellix_${name} pellix_testsupport GTest::gtest_main GTest::gmock)
    target_compile_options(test_${name} PRIVATE ${PELLIX_TEST_OPTIONS})
    if(M_OPTIMISED_TESTS)
      # After the options above, so it wins; the tests' precompiled header, made unoptimised,
      # does not fit it.
      target_compile_options(test_${name} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-O1>")
    else()
      pellix_precompiled(test_${name} tests)
    endif()
    set(environment "PELLIX_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;PELLIX_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output")
    if(M_SHARDS)
      foreach(shard RANGE 1 ${M_SHARDS})
        math(EXPR index "${shard} - 1")
        add_test(NAME ${name}_${shard} COMMAND test_${name})
        set_tests_properties(${name}_${shard} PROPERTIES
          ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${M_SHARDS};GTEST_SHARD_INDEX=${index}" TIMEOUT 900)
      endforeach()
    else()
      add_test(NAME ${name} COMMAND test_${name})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900)
    endif()
  endif()
endfunction()
