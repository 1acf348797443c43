# Helpers shared by every folder's CMakeLists.

# zu_program(<target>): what every executable of the project gets; in the
# sanitizer build (ZU_SANITIZE), the sanitizers' default options.
function(zu_program target)
  if(ZU_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sanitizer_options.cpp)
  endif()
endfunction()

# zu_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program; its cases are listed for CTest when the tests run,
# so building never runs test code.
function(zu_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  zu_program(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# zu_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark program; `make bench` runs every one of them.
function(zu_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY ZU_BENCHES ${name})
endfunction()
