# The engine core: scene objects and components, the frame loop and clock,
# load hooks and scenes, routines and the console; the math types, curves and
# random numbers; component types and object templates.
find_package(nlohmann_json REQUIRED)
target_link_libraries(zu_engine PUBLIC nlohmann_json::nlohmann_json)  # object templates
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZU_PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
target_link_libraries(zu_engine PRIVATE PkgConfig::ZU_PCRE2)  # regular expressions

target_sources(zu_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/component.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_work.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_whole_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_whole_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quaternion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matrix4x4.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation_curve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/regex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/component_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_types.cpp
)

foreach(engine_test IN ITEMS engine_objects engine_frame engine_routines engine_load console event read_whole_file
    write_whole_file math transform curve_random component_calls object_template input regex)
  zu_add_test(${engine_test}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/${engine_test}_test.cpp
    LIBS zu_engine zu_test_fixtures)
endforeach()
