# Physics over Bullet (single precision): the world of the scene, rigid
# bodies, colliders and meshes, contact events, raycasts; the 2D events that
# hosts and tests inject.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZU_BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(zu_engine PRIVATE PkgConfig::ZU_BULLET)

target_sources(zu_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/physics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/physics_world.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rigidbody.cpp
  ${CMAKE_CURRENT_LIST_DIR}/collider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh.cpp
)

zu_add_test(engine_physics_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/physics_test.cpp
  LIBS zu_engine zu_test_fixtures PkgConfig::ZU_BULLET)
