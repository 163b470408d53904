# Every batch of sources reads the same large third-party headers (the standard library's, OpenCV's
# and JSON's; the tests' gtest's and gmock's too). They are parsed once per build into a precompiled
# header that every batch loads instead: that halves a batch of the code's compile time, optimised
# or instrumented alike. The code and the tests are compiled with different options, and a
# precompiled header is only taken where they are the same (-Winvalid-pch says where it is not),
# so each has its own, made by a target of its own that the others reuse.
option(PELLIX_PRECOMPILED_HEADERS "Parse the common third-party headers once per build" ON)

# The tests' own code is not optimised: it costs most of a build to compile and little to run,
# while the code under test keeps the build's optimisation. That cuts its compile time by a third
# optimised and by half instrumented, and adds a few percent to the run. At -O1 GCC 12 takes the
# inactive member of an inlined variant's destructor for an uninitialised one (the suites whose
# tests are optimised meet it). Unoptimised, the undefined-behaviour checks nearly double the
# tests' compile time: they watch the code under test, and the tests' own code keeps the address
# checks alone.
set(PELLIX_TEST_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O0>" "$<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized>")
if(PELLIX_SANITIZE)
  list(APPEND PELLIX_TEST_OPTIONS -fno-sanitize=undefined)
endif()

if(PELLIX_PRECOMPILED_HEADERS)
  add_compile_options(-Winvalid-pch)
  add_library(pellix_precompiled_code OBJECT ${PROJECT_SOURCE_DIR}/cmake/Precompiled.cpp)
  target_link_libraries(pellix_precompiled_code PRIVATE opencv nlohmann_json::nlohmann_json)
  target_precompile_headers(pellix_precompiled_code PRIVATE ${PROJECT_SOURCE_DIR}/cmake/PrecompiledCode.hpp)

  add_library(pellix_precompiled_tests OBJECT ${PROJECT_SOURCE_DIR}/cmake/Precompiled.cpp)
  target_include_directories(pellix_precompiled_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(pellix_precompiled_tests PRIVATE opencv nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
  target_compile_options(pellix_precompiled_tests PRIVATE ${PELLIX_TEST_OPTIONS})
  target_precompile_headers(pellix_precompiled_tests PRIVATE ${PROJECT_SOURCE_DIR}/cmake/PrecompiledTests.hpp)
endif()

# Lets `target` load the precompiled header of its kind (code or tests).
function(pellix_precompiled target kind)
  if(PELLIX_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM pellix_precompiled_${kind})
  endif()
endfunction()
