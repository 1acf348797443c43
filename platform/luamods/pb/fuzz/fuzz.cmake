# Fuzzing pb.decode, pb.slice, pb.unpack and pb.load.
#
# pb_fuzz_replay (always built, project compiler): runs every input of the committed corpus once.
# pb_fuzz (libFuzzer with ASan and UBSan, built with clang++ when it can link a fuzzer): the test
# pb_fuzz_corpus runs it over the corpus with a fixed seed and run count from an empty work folder, so
# runs are repeatable; new inputs it finds go to that folder in the build tree, never into the committed
# corpus.
# Run longer by hand: build-dir/platform/luamods/pb/fuzz/pb_fuzz -max_total_time=60 <work-dir> <corpus>
set(pb_fuzz_dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
set(pb_fuzz_corpus ${pb_fuzz_dir}/corpus)
set(pb_fuzz_runs 20000)
set(pb_fuzz_seed 1337)

add_executable(pb_fuzz_replay ${pb_fuzz_dir}/pb_fuzz.cpp ${pb_fuzz_dir}/replay_main.cpp)
zu_program(pb_fuzz_replay)
target_link_libraries(pb_fuzz_replay PRIVATE zu_luamod_pb zu_luamod_pb_testschema)
add_test(NAME pb_fuzz_replay COMMAND pb_fuzz_replay ${pb_fuzz_corpus})
set_tests_properties(pb_fuzz_replay PROPERTIES TIMEOUT 120)

find_program(ZU_CLANGXX NAMES clang++ clang++-14)
set(pb_fuzz_ok FALSE)
if(ZU_CLANGXX)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/fuzz_probe.cpp)
  file(WRITE ${probe} "#include <cstdint>\n#include <cstddef>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  execute_process(COMMAND ${ZU_CLANGXX} -fsanitize=fuzzer ${probe} -o ${CMAKE_CURRENT_BINARY_DIR}/fuzz_probe
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(pb_fuzz_ok TRUE)
  endif()
endif()

if(pb_fuzz_ok)
  set(pb_fuzz_sources
    ${pb_fuzz_dir}/pb_fuzz.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/pb_module.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/pb_schema.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/pb_plan.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/pb_encode.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/pb_decode.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/pb_wire.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/pb_buffer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/pb_conv_io.cpp)
  set(pb_fuzz_bin ${CMAKE_CURRENT_BINARY_DIR}/fuzz/pb_fuzz)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
  add_custom_command(
    OUTPUT ${pb_fuzz_bin}
    COMMAND ${ZU_CLANGXX} -std=c++20 -O1 -g -fno-omit-frame-pointer
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -I${PROJECT_SOURCE_DIR}/platform -I${ZU_LUAJIT_INCLUDE_DIR}
            "-DZU_PB_SET_DIR=\"${CMAKE_CURRENT_BINARY_DIR}/gen\""
            ${pb_fuzz_sources} ${ZU_LUAJIT_LIBRARY} -lprotobuf -lpthread -lm -ldl -o ${pb_fuzz_bin}
    DEPENDS ${pb_fuzz_sources} ${CMAKE_CURRENT_SOURCE_DIR}/pb_wire.h ${CMAKE_CURRENT_SOURCE_DIR}/pb_schema.h
            ${CMAKE_CURRENT_SOURCE_DIR}/pb_plan.h ${CMAKE_CURRENT_SOURCE_DIR}/pb_codec.h
            ${CMAKE_CURRENT_SOURCE_DIR}/pb.h
    COMMENT "clang++ libFuzzer target pb_fuzz"
    VERBATIM)
  add_custom_target(pb_fuzz ALL DEPENDS ${pb_fuzz_bin})
  add_dependencies(pb_fuzz zu_luamod_pb_sets)
  # The work folder starts empty on every run, so a run never depends on what earlier runs found; the
  # inputs of the last run stay there to look at.
  set(pb_fuzz_work ${CMAKE_CURRENT_BINARY_DIR}/fuzz-work)
  set(pb_fuzz_fresh_work ${CMAKE_CURRENT_BINARY_DIR}/fuzz/fresh_work.cmake)
  file(WRITE ${pb_fuzz_fresh_work} "file(REMOVE_RECURSE \"${pb_fuzz_work}\")\nfile(MAKE_DIRECTORY \"${pb_fuzz_work}\")\n")
  add_test(NAME pb_fuzz_corpus
           COMMAND ${pb_fuzz_bin} -runs=${pb_fuzz_runs} -seed=${pb_fuzz_seed} -max_len=4096
                   ${pb_fuzz_work} ${pb_fuzz_corpus})
  set_tests_properties(pb_fuzz_corpus PROPERTIES TIMEOUT 240 FIXTURES_REQUIRED pb_fuzz_work)
  add_test(NAME pb_fuzz_work_dir COMMAND ${CMAKE_COMMAND} -P ${pb_fuzz_fresh_work})
  set_tests_properties(pb_fuzz_work_dir PROPERTIES FIXTURES_SETUP pb_fuzz_work)
else()
  message(STATUS "pb: clang++ with libFuzzer not available; only pb_fuzz_replay is built")
endif()
