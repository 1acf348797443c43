// Cameras: world points to screen points and screen points back to rays in
// both projections, a tap ray meeting a collider, the main camera, refused
// settings; the sprite renderer's colour.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

class CameraTest : public testing::Test {
 protected:
  CameraTest() { engine::Screen::SetResolution(800, 400); }
  ~CameraTest() override { engine::Screen::ResetForTests(); }

  Camera* MakeCamera(Vector3 position, Quaternion rotation, const char* tag = Camera::kMainCameraTag) {
    GameObject* go = GameObject::Create("Camera");
    go->SetTag(tag);
    go->transform()->SetPositionAndRotation(position, rotation);
    return go->AddComponent<Camera>();
  }

  // How far the world point lies from the ray's line.
  static float Miss(const engine::Ray& ray, Vector3 point) {
    Vector3 d = point - ray.origin;
    return (d - ray.direction * Vector3::Dot(d, ray.direction)).magnitude();
  }

  engine::Engine engine_{engine::EngineOptions().WithVirtualClock(true)};
};

TEST_F(CameraTest, PerspectiveMapsTheViewOntoTheScreen) {
  Camera* cam = MakeCamera({1, 2, 3}, Quaternion::identity());  // fov 60, aspect 2
  float half = 10 * std::tan(30 * engine::Mathf::Deg2Rad);      // view half-height at depth 10
  struct Case {
    Vector3 world;
    Vector3 screen;
  } cases[] = {
      {{1, 2, 13}, {400, 200, 10}},              // straight ahead: the centre
      {{1, 2 + half, 13}, {400, 400, 10}},       // top edge
      {{1 - 2 * half, 2, 13}, {0, 200, 10}},     // left edge (aspect 2)
      {{1 + half, 2 - half, 13}, {600, 0, 10}},  // half-way right, bottom
      {{1, 2 + half, 23}, {400, 300, 20}},       // twice as deep: half as high
  };
  for (const Case& c : cases) {
    Vector3 s = cam->WorldToScreenPoint(c.world);
    EXPECT_TRUE(Vector3::Approximately(s, c.screen, 1e-3f)) << s.x << " " << s.y << " " << s.z;
    engine::Ray ray = cam->ScreenPointToRay(s);
    EXPECT_LT(Miss(ray, c.world), 1e-4f);
    EXPECT_NEAR(Vector3::Dot(ray.origin - Vector3{1, 2, 3}, Vector3::forward()), 0.3f,
                1e-5f);  // from the near plane
  }
  // The camera's own turn and field of view count.
  cam->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // looks along +X
  cam->SetFieldOfView(90);
  EXPECT_TRUE(Vector3::Approximately(cam->WorldToScreenPoint({11, 2, 3}), {400, 200, 10}, 1e-3f));
  EXPECT_TRUE(Vector3::Approximately(cam->WorldToScreenPoint({11, 12, 3}), {400, 400, 10}, 1e-3f));
  EXPECT_FALSE(std::isfinite(cam->WorldToScreenPoint({1, 5, 3}).y));  // in the camera's plane
}

TEST_F(CameraTest, OrthographicMapsWithoutDepth) {
  Camera* cam = MakeCamera({0, 10, 0}, Quaternion::Euler(90, 0, 0));  // looks straight down
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(4);
  // Looking down, the camera's up is world +Z and its right world +X.
  EXPECT_TRUE(Vector3::Approximately(cam->WorldToScreenPoint({0, 0, 0}), {400, 200, 10}, 1e-4f));
  EXPECT_TRUE(Vector3::Approximately(cam->WorldToScreenPoint({8, 3, 4}), {800, 400, 7}, 1e-4f));
  engine::Ray ray = cam->ScreenPointToRay({600, 100, 0});
  EXPECT_TRUE(Vector3::Approximately(ray.direction, Vector3::down(), 1e-5f));
  EXPECT_TRUE(Vector3::Approximately(ray.origin, {4, 9.7f, -2}, 1e-4f));
}

TEST_F(CameraTest, TapRayMeetsTheColliderUnderIt) {
  Camera* cam = MakeCamera({0, 10, -10}, Quaternion::Euler(45, 0, 0));
  GameObject* tile = GameObject::Create("Tile");
  tile->transform()->SetPosition({3, 0, 2});
  tile->AddComponent<engine::BoxCollider>();
  Vector3 tap = cam->WorldToScreenPoint({3, 0.5f, 2});
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(cam->ScreenPointToRay(tap), &hit));
  EXPECT_EQ(hit.collider->gameObject(), tile);
  EXPECT_FALSE(engine::Physics::Raycast(cam->ScreenPointToRay({0, 0, 0}), &hit));
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* ui = MakeCamera({}, Quaternion::identity(), "Untagged");
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera({}, Quaternion::identity());
  Camera* second = MakeCamera({}, Quaternion::identity());
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  first->SetEnabled(true);  // enabled again: now after the second
  EXPECT_EQ(Camera::main(), second);
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), first);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{ui, first}));
  engine::DestroyImmediate(first->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, RefusesSettingsOutsideTheirRange) {
  Camera* cam = MakeCamera({}, Quaternion::identity());
  for (float fov : {0.0f, 180.0f, -5.0f, NAN}) EXPECT_THROW(cam->SetFieldOfView(fov), std::invalid_argument);
  EXPECT_THROW(cam->SetClipPlanes(0, 10), std::invalid_argument);
  EXPECT_THROW(cam->SetClipPlanes(5, 5), std::invalid_argument);
  EXPECT_THROW(cam->SetOrthographicSize(0), std::invalid_argument);
  EXPECT_EQ(cam->fieldOfView(), 60);
  cam->SetClearFlags(engine::CameraClearFlags::Nothing);
  cam->SetDepth(3);
  auto* copy = engine::Instantiate(cam->gameObject())->GetComponent<Camera>();
  EXPECT_EQ(copy->clearFlags(), engine::CameraClearFlags::Nothing);
  EXPECT_EQ(copy->depth(), 3);
}

TEST_F(CameraTest, SpriteRendererKeepsItsColour) {
  auto* sprite = GameObject::Create("Shadow")->AddComponent<engine::SpriteRenderer>();
  EXPECT_EQ(sprite->color(), engine::Color::white());
  sprite->SetColor({1, 1, 1, 0.25f});
  auto* copy = engine::Instantiate(sprite->gameObject())->GetComponent<engine::SpriteRenderer>();
  EXPECT_EQ(copy->color().a, 0.25f);
}

}  // namespace
