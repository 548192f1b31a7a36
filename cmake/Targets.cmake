# Shared settings for the project's own targets.

function(vemlor_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VEMLOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(VEMLOR_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(VEMLOR_FUZZ)
    # Coverage for the libraries the fuzz targets link, not only for the harness itself.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  endif()
endfunction()

# A test program built with AddressSanitizer is linked at a fixed address: as a position-independent
# executable its instrumentation's millions of relative relocations cost every test's process about
# 80 ms at start, and CTest starts one process per test.
function(vemlor_test_program_defaults target)
  if(VEMLOR_SANITIZE)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# With VEMLOR_UNITY_BUILD (scripts/test turns it on) a library or test program compiles its files in
# batches, each batch one translation unit that reads the shared headers once: scripts/test compiles
# everything in four configurations. So a file's internal names must not clash with another file's
# in the same target.
function(vemlor_unity_build target)
  cmake_parse_arguments(ARG "" "BATCH" "" ${ARGN})
  if(NOT ARG_BATCH)
    set(ARG_BATCH 16)
  endif()
  if(VEMLOR_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
    # In a batch every file but the batch's own is an included one, so GCC takes a fixture of a file's
    # anonymous namespace, the base of a test class, for a header's type that leaks its linkage.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# A static library from every .cpp in a folder; a folder without one fails the configuration.
function(vemlor_folder_library name dir)
  cmake_parse_arguments(ARG "" "" "LINK;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${dir}/${ex})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "${name}: no sources in ${dir}")
  endif()
  add_library(${name} STATIC ${sources})
  vemlor_target_defaults(${name})
  vemlor_unity_build(${name})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()

# Adds every .cpp of the current folder to a library defined in a folder above it; a folder without
# one fails the configuration.
function(vemlor_folder_sources target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${target}: no sources in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  target_sources(${target} PRIVATE ${sources})
endfunction()

# A GoogleTest filter that matches every test of the named suites, parameterised ones included.
function(vemlor_suite_filter out)
  set(filter)
  foreach(suite IN LISTS ARGN)
    list(APPEND filter "${suite}.*" "*/${suite}.*")
  endforeach()
  list(JOIN filter ":" filter)
  set(${out} "${filter}" PARENT_SCOPE)
endfunction()

# Registers the tests of a GoogleTest program that opens X windows, each test's process in an X server
# of its own (scripts/xvfb-test-run): no other test program's windows, pointer, keyboard focus,
# selections or settings manager meet it, however many run at once, and its own helper programs (xclip,
# a fake clipboard or settings manager) reach its server through DISPLAY. The suites listed after
# NO_SERVER never connect to a server and run without one: a server costs its test about 1 s of CPU,
# most of it Xvfb's start. PROPERTIES are set on every test.
function(vemlor_x11_tests target)
  cmake_parse_arguments(ARG "" "" "NO_SERVER;PROPERTIES" ${ARGN})
  set(others)
  if(ARG_NO_SERVER)
    vemlor_suite_filter(filter ${ARG_NO_SERVER})
    # The program's emulator is read when its tests are registered: these first, before it is set.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_FILTER "${filter}"
                         PROPERTIES ${ARG_PROPERTIES})
    set(others TEST_FILTER "-${filter}")
  endif()
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/xvfb-test-run)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${others} PROPERTIES ${ARG_PROPERTIES})
endfunction()

# One GoogleTest executable from every .cpp in a folder, registered with CTest under a label (unit
# unless given). The suites named after GL draw through the offscreen OpenGL context of
# tests/support/offscreen_gl.h: they carry the label "gl" instead, in the same program. FONTS gives
# the program the fonts' folders and the folder screenshots go to; OWN_PREFS keeps its preferences
# in a folder of its own. OWN_UNIT lists the files that stay out of the unity build's batches (their
# internal names would clash with another file's, or they replace the global allocation functions).
function(vemlor_folder_tests name dir)
  cmake_parse_arguments(ARG "FONTS;OWN_PREFS" "LABEL" "LINK;GL;OWN_UNIT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources OR VEMLOR_FUZZ)
    return()
  endif()
  add_executable(${name} ${sources})
  vemlor_target_defaults(${name})
  vemlor_test_program_defaults(${name})
  vemlor_unity_build(${name} BATCH 8)
  foreach(file IN LISTS ARG_OWN_UNIT)
    set_source_files_properties(${dir}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_LINK} vemlor_test_support GTest::gtest GTest::gmock GTest::gtest_main
                        Threads::Threads)
  if(ARG_GL)
    target_link_libraries(${name} PRIVATE vemlor_gl_test_support)
  endif()
  if(ARG_FONTS OR ARG_GL)
    target_compile_definitions(${name} PRIVATE
      VEMLOR_ROBOTO_DIR="/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF"
      VEMLOR_NPM_DIR="${VEMLOR_NPM_DIR}"
      VEMLOR_TTC_FONT="/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
      VEMLOR_TEST_ARTIFACTS="${PROJECT_BINARY_DIR}/test-artifacts")
  endif()
  if(ARG_OWN_PREFS)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/prefs_folder_environment.cpp)
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(ARG_GL)
    vemlor_suite_filter(gl_filter ${ARG_GL})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_FILTER "-${gl_filter}"
                         PROPERTIES LABELS ${ARG_LABEL})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_FILTER "${gl_filter}"
                         PROPERTIES LABELS gl)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS ${ARG_LABEL})
  endif()
  # The sanitizer configuration builds vemlor_tests, and none of its runs takes the long soak runs.
  if(TARGET vemlor_tests AND NOT ARG_LABEL STREQUAL "soak")
    add_dependencies(vemlor_tests ${name})
  endif()
endfunction()

# A libFuzzer target, built only in the clang fuzz configuration (-DVEMLOR_FUZZ=ON) and run by CTest
# for a bounded number of inputs under the label "fuzz".
function(vemlor_fuzz_target name)
  cmake_parse_arguments(ARG "" "RUNS" "SOURCES;LINK" ${ARGN})
  if(NOT VEMLOR_FUZZ)
    return()
  endif()
  if(NOT ARG_RUNS)
    set(ARG_RUNS 200000)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  vemlor_target_defaults(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  # A fixed seed, and the corpus checked in beside the target (fuzz/corpus/<name>) when there is one,
  # make every bounded run try the same inputs. The inputs a run finds go to a scratch folder of the
  # build, emptied first, so the checked-in corpus never changes and each run starts the same.
  set(limits -seed=1 -runs=${ARG_RUNS} -max_total_time=120 -rss_limit_mb=1024 -malloc_limit_mb=256)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  if(EXISTS ${corpus})
    set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
    add_test(NAME ${name} COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && shift && exec \"$@\"" sh ${scratch}
                                  $<TARGET_FILE:${name}> ${limits} ${scratch} ${corpus})
  else()
    add_test(NAME ${name} COMMAND ${name} ${limits})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
  if(NOT TARGET fuzz_all)
    add_custom_target(fuzz_all)
  endif()
  add_dependencies(fuzz_all ${name})
endfunction()

# A program of the product's editor end to end: the built bundle in the test host's real X11 window,
# driven with xdotool, with the session helpers of tests/editor_e2e (added unless among the sources)
# and a data folder of its own for each test.
function(vemlor_editor_e2e_program name)
  set(e2e ${PROJECT_SOURCE_DIR}/tests/editor_e2e)
  set(sources ${ARGN} ${e2e}/editor_session.cpp ${e2e}/editor_geometry.cpp ${e2e}/screen_capture.cpp
    ${e2e}/xdo_driver.cpp ${e2e}/data_folder_per_test.cpp)
  list(REMOVE_DUPLICATES sources)
  add_executable(${name} ${sources}
    ${PROJECT_SOURCE_DIR}/tests/plugin_it/support.cpp
    ${PROJECT_SOURCE_DIR}/tests/plugin_it/chunk_model.cpp
    ${PROJECT_SOURCE_DIR}/tests/IGfx/Platforms/x11_test_support.cpp)
  vemlor_target_defaults(${name})
  vemlor_test_program_defaults(${name})
  vemlor_unity_build(${name} BATCH 8)
  # The framework's enums have members that Xlib defines as macros (None): a batch reads them before
  # any of its files brings in Xlib.
  set_target_properties(${name} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE "#include \"IGfx/IGfxEnums.h\"")
  target_link_libraries(${name} PRIVATE vemlor_testhost vemlor_product plugkit_core plugkit_x11
    vemlor_test_support GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  get_target_property(vemlor_bundle Vemlor_vst3 VEMLOR_BUNDLE_DIR)
  target_compile_definitions(${name} PRIVATE VEMLOR_BUNDLE_PATH="${vemlor_bundle}"
    VEMLOR_SCREENSHOT_DIR="${PROJECT_BINARY_DIR}/artifacts/screenshots"
    VEMLOR_FAKE_BIN="${PROJECT_SOURCE_DIR}/tests/IGfx/Platforms/fakebin")
  add_dependencies(${name} Vemlor_vst3)
  add_dependencies(vemlor_tests ${name})
endfunction()

# Costs of the folder's long tests, as pairs of a test's name and its seconds (as a run of build/'s tests
# on two busy cores measured them): CTest starts the costliest first, so that a long test does not
# start last on a machine of few cores and keep one core busy alone at the end. CTest keeps what a run
# measured in Testing/Temporary/CTestCostData.txt, but a fresh clone has none, and without costs the
# tests start in the order of their folders. The tests GoogleTest registers exist only once their
# program is built, so the costs are set by a file CTest reads after the folder's test lists: call
# this after the folder's tests are registered.
function(vemlor_test_costs)
  set(text "")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name cost)
    string(APPEND text "set_tests_properties([=[${name}]=] PROPERTIES COST ${cost})\n")
  endwhile()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/vemlor_test_costs.cmake)
  file(WRITE ${file} "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
