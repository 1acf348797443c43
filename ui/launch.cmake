# The UI kit's parts that the launch needs or that call no script code: the
# safe area and the screen adaptation components, the canvas size, and the
# font and audio components of the launch table with the click sound.
target_sources(zu_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/safe_area_adaptiver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_adaptiver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_adaptation_hooks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/localization_fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/click_audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/adaptiver_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anti_safe_area_adaptiver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/full_screen_adaptiver.cpp
)
zu_add_test(ui_safe_area_adaptiver_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ui_safe_area_adaptiver_test.cpp
  LIBS zu_ui)
zu_add_test(ui_localization_fonts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ui_localization_fonts_test.cpp
  LIBS zu_ui)
zu_add_test(ui_screen_adaptation_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ui_screen_adaptation_test.cpp
  LIBS zu_ui zu_ui_scene_fixture zu_framework_fixtures)
