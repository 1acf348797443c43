# The engine core: scene objects and components, the frame loop and clock,
# load hooks and scenes, routines and the console.
target_sources(zu_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/component.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_work.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_whole_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_whole_file.cpp
)

foreach(engine_test IN ITEMS engine_objects engine_frame engine_routines engine_load console event read_whole_file
    write_whole_file)
  zu_add_test(${engine_test}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/${engine_test}_test.cpp
    LIBS zu_engine zu_test_fixtures)
endforeach()
