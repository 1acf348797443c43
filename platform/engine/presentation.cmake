# Audio clips (WAV) and audio sources on the game clock; cameras (projection, screen points and rays, the main camera), sprite
# renderers, materials, mesh renderers, particle systems, and the animation player with its controllers and clip events;
# the registration of these and of the physics components as component types.
target_sources(zu_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/audio_clip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera_render_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/material.cpp
  ${CMAKE_CURRENT_LIST_DIR}/material_property_block.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/particle_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_scene_types.cpp
)

foreach(presentation_test IN ITEMS audio camera animator material rendering scene_support)
  zu_add_test(engine_${presentation_test}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/${presentation_test}_test.cpp
    LIBS zu_engine zu_test_fixtures)
endforeach()
