# The system's folders, lowest first. platform/ depends on nothing of ours.
# A folder without sources yet is an interface target, so every line may stand from the start.
pellix_module(platform_core    platform/core    DEPS Threads::Threads nlohmann_json::nlohmann_json)
pellix_module(platform_image   platform/image   DEPS pellix_platform_core opencv PNG::PNG JPEG::JPEG)
pellix_module(platform_gpu     platform/gpu     DEPS pellix_platform_core opencv)
pellix_module(platform_ui      platform/ui      DEPS pellix_platform_image pellix_platform_gpu Freetype::Freetype)
find_package(X11 REQUIRED)
pellix_module(platform_host    platform/host    DEPS pellix_platform_ui SDL2::SDL2 X11::X11)
# Xlib's names would clash with others in a batch.
set_source_files_properties(${PROJECT_SOURCE_DIR}/platform/host/XWindowErrors.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The face finder's tests run dlib's own detector for the boxes it must match: unoptimised under
# the address sanitizer, that alone took 81 s on two CPUs of a loaded machine (2 s in Release).
pellix_module(platform_vision  platform/vision  OPTIMISED_TESTS DEPS pellix_platform_image dlib::dlib)
pellix_module(platform_ml      platform/ml      DEPS pellix_platform_image opencv)
pellix_module(platform_filters platform/filters DEPS pellix_platform_gpu pellix_platform_image)
pellix_module(platform_net     platform/net     DEPS pellix_platform_image CURL::libcurl)
pellix_module(platform_cloud   platform/cloud   DEPS pellix_platform_net nlohmann_json::nlohmann_json)
pellix_module(platform_support platform/support DEPS pellix_platform_core SQLite::SQLite3 nlohmann_json::nlohmann_json)
pellix_module(platform_media   platform/media   DEPS pellix_platform_ui pellix_platform_image pellix_platform_core opencv PkgConfig::FFMPEG)
pellix_module(platform_ads     platform/ads     DEPS pellix_platform_ui pellix_platform_media)
pellix_module(shaders          resources/shaders DEPS pellix_platform_gpu)

pellix_module(foundation       foundation       DEPS pellix_platform_media pellix_platform_ui pellix_platform_image pellix_platform_support)
pellix_module(render           render           DEPS pellix_foundation pellix_platform_ui pellix_platform_support pellix_shaders)
pellix_module(face             face             DEPS pellix_render pellix_content pellix_platform_vision pellix_platform_ml)
pellix_module(services         services         DEPS pellix_platform_cloud pellix_platform_ads)
pellix_module(content          content          DEPS pellix_foundation pellix_platform_cloud pellix_platform_net pellix_platform_filters PkgConfig::MINIZIP)
pellix_module(effects          effects          DEPS pellix_face pellix_content pellix_platform_filters pellix_services)
pellix_module(canvas           canvas           SHARDS 2 DEPS pellix_effects pellix_projects)
pellix_module(projects         projects         DEPS pellix_foundation pellix_content pellix_platform_support pellix_platform_media pellix_platform_net pellix_services)
pellix_module(editor           editor           DEPS pellix_canvas pellix_projects pellix_services)
pellix_module(panels           panels           DEPS pellix_editor)
pellix_module(app              app              SHARDS 2 DEPS pellix_panels pellix_platform_host)

# dlib ships its face models as headers, so they are compiled here, in the one file that calls
# them. The sanitizer builds compile that file as the installed libraries we call are (OpenCV's,
# libpng's): optimised and without the sanitizers' checks, which made dlib's face search and model
# reading most of the run of every test that finds faces there. Our code around them (the face
# finder's, the shape model's) keeps them.
if(PELLIX_SANITIZE OR PELLIX_TSAN)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/platform/vision/DlibModels.cpp PROPERTIES
    COMPILE_OPTIONS "-fno-sanitize=all;-O2" SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
endif()

# Test support: temporary folders, fixture paths, output folder for rendered results.
add_library(pellix_testsupport STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestSupport.cpp)
target_include_directories(pellix_testsupport PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pellix_testsupport PUBLIC pellix_platform_core GTest::gtest PkgConfig::HTTPLIB)
target_compile_definitions(pellix_testsupport PRIVATE PELLIX_SOURCE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")

# The whole system as one target for the application, tools and benchmarks.
get_property(all_modules GLOBAL PROPERTY PELLIX_MODULES)
add_library(libpellix INTERFACE)
target_link_libraries(libpellix INTERFACE ${all_modules})

# Where the bundle looks for resources: generated ones in the build tree, then the source tree's.
target_compile_definitions(pellix_platform_core PRIVATE
  PELLIX_BUILD_RESOURCES="${PROJECT_BINARY_DIR}/resources"
  PELLIX_SOURCE_RESOURCES="${PROJECT_SOURCE_DIR}/resources")

# The longest suites start first, so that running suites side by side ends with short ones: a
# fresh build tree has no times of its own yet (ctest keeps them in Testing/ after a run). Each
# part of a suite run in numbered parts starts as early as the whole would. The order is that of
# the AddressSanitizer run, the longest, on two CPUs: the app's halves, the face suite, the vision
# suite, the canvas suite's halves, then the projects, panels and machine-learning suites.
set(pellix_suite_costs app 100 face 90 platform_vision 80 canvas 70 projects 50 panels 50 effects 50
    platform_ml 40 editor 30 foundation 30 platform_host 20)
while(pellix_suite_costs)
  list(POP_FRONT pellix_suite_costs suite cost)
  if(TEST ${suite})
    set_tests_properties(${suite} PROPERTIES COST ${cost})
  endif()
  foreach(part RANGE 1 8)
    if(TEST ${suite}_${part})
      set_tests_properties(${suite}_${part} PROPERTIES COST ${cost})
    endif()
  endforeach()
endwhile()

# The mask editor's tests hand the edited masks to the lip colour pass, as the editor does, and
# drag its brush with the host's pointer as well as with fingers.
target_link_libraries(test_face PRIVATE pellix_effects pellix_platform_host)

# The tool strips' and bars' tests drag them with the host's pointer.
target_link_libraries(test_editor PRIVATE pellix_platform_host)

# The artwork browser's tests click through the host's pointer.
target_link_libraries(test_panels PRIVATE pellix_platform_host)

# The canvas host's tests draw its screens through the hosts, and show it in a window under X.
target_link_libraries(test_canvas PRIVATE pellix_platform_host)
target_sources(test_canvas PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/host/VirtualDisplay.cpp)

# The editing screen's tests also show it in a window under X, which another client destroys.
target_sources(test_app PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/host/VirtualDisplay.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/host/WindowSystem.cpp)
target_link_libraries(test_app PRIVATE X11::X11)
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/platform/host/WindowSystem.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The desktop host's tests read back what the X server shows of its window and lay another
# client's window over it, through Xlib itself, whose names would clash with others in a batch.
if(TARGET test_platform_host)
  target_link_libraries(test_platform_host PRIVATE X11::X11)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/platform/host/WindowSystem.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()

# The pickers' tests type into them through the headless host, and in a window under X.
target_link_libraries(test_platform_media PRIVATE pellix_platform_host)
target_sources(test_platform_media PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/host/VirtualDisplay.cpp)

# The wide kernels' own tests run again under each cap of PELLIX_CPU (platform/core/CpuFeatures.hpp),
# so that every path a processor may take is checked on one machine: only those tests, given by a
# filter, as "<suite>_<cap>" (a cap above what the processor has gives what it has).
function(pellix_kernel_tests suite filter)
  if(NOT TEST ${suite})
    return()
  endif()
  get_test_property(${suite} ENVIRONMENT environment)
  foreach(cap avx512 avx2 scalar)
    add_test(NAME ${suite}_${cap} COMMAND test_${suite} --gtest_filter=${filter})
    set_tests_properties(${suite}_${cap} PROPERTIES ENVIRONMENT "${environment};PELLIX_CPU=${cap}" TIMEOUT 900)
  endforeach()
endfunction()
pellix_kernel_tests(platform_core "CpuFeatures.*")
pellix_kernel_tests(platform_filters
  "LookupFilter.*:ColourLookup.*:ByteMix.*:ColourFilters.*:PendingSteps.PerChannelSteps*")
pellix_kernel_tests(content "FilterCatalogue.*Thumbnail*")
pellix_kernel_tests(render "LineBrush.StrokesOfTheBundledStampKeepTheirBytes")
pellix_kernel_tests(panels "AccessoriesLayer.Flattening*")
pellix_kernel_tests(effects
  "HairLookupTable.*:VignetteRows.*:*VignetteFormula.*:*LensBlurPassFocus.*:*AccessoryShape.*:AccessoryPass.*:AdjustPass.*:LookupBlend.*")
