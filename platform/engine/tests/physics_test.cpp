// The physics world against real Bullet on the virtual clock: forces and the
// angular clamp, resting bodies reading exactly zero, contact and trigger
// events and who hears them, freezes, disabled colliders, swapped meshes,
// raycasts with a layer mask, the engine's automatic stepping, two runs of
// one scene giving bit-identical poses, and a thrown die moving exactly as in
// the same world stepped with Bullet directly.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/collision.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/rigidbody.h"

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::ContactPhase;
using engine::GameObject;
using engine::Physics;
using engine::Quaternion;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vector3;

constexpr float kStep = 0.02f;
constexpr double kFrame = 0.02;  // one fixed step per frame

// Writes every event it hears as "<listener> <event> <other object>".
struct Recorder : engine::Component, engine::CollisionListener {
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  void Note(const char* what, const std::string& other) const {
    log_->push_back(gameObject()->name() + " " + what + " " + other);
  }
  void OnCollisionEnter(const engine::Collision& c) override { Note("enter", c.gameObject->name()); }
  void OnCollisionExit(const engine::Collision& c) override { Note("exit", c.gameObject->name()); }
  void OnTriggerEnter(Collider* other) override { Note("trigger-enter", other->gameObject()->name()); }
  void OnTriggerExit(Collider* other) override { Note("trigger-exit", other->gameObject()->name()); }
  void OnTriggerEnter2D(engine::Collider2D* other) override {
    Note("trigger-enter-2d", other->gameObject()->name());
  }
  void OnCollisionExit2D(const engine::Collision2D& c) override { Note("exit-2d", c.gameObject->name()); }
  std::vector<std::string>* log_;
};

class PhysicsTest : public testing::Test {
 protected:
  // A static floor whose top face lies at y = 0.
  GameObject* Floor(const char* name = "Bottom") {
    GameObject* floor = GameObject::Create(name);
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    return floor;
  }
  // A unit cube with a body, its centre at p.
  Rigidbody* Cube(const char* name, Vector3 p) {
    GameObject* cube = GameObject::Create(name);
    cube->transform()->SetPosition(p);
    cube->AddComponent<BoxCollider>();
    return cube->AddComponent<Rigidbody>();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Physics::Simulate(kStep);
  }

  engine::ConsoleCapture console_{false};
  engine::Engine engine_{engine::EngineOptions().WithVirtualClock(true).WithFps(50)};
  std::vector<std::string> log_;
};

TEST_F(PhysicsTest, ForceActsForOneStepOnly) {
  Physics::SetGravity(Vector3::zero());
  Rigidbody* body = Cube("Body", {0, 5, 0});
  body->SetMass(2);
  Vector3 force{10, 0, -4};
  body->AddForce(force);
  Physics::Simulate(kStep);
  Vector3 expected = force * (kStep / 2);
  EXPECT_FLOAT_EQ(body->velocity().x, expected.x);
  EXPECT_FLOAT_EQ(body->velocity().z, expected.z);
  EXPECT_EQ(body->velocity().y, 0);
  Physics::Simulate(kStep);
  EXPECT_FLOAT_EQ(body->velocity().x, expected.x);
  EXPECT_FLOAT_EQ(body->velocity().z, expected.z);
  // The body moved by the velocity it had during the steps.
  EXPECT_NEAR(body->position().x, expected.x * kStep * 2, 1e-6);
}

TEST_F(PhysicsTest, AngularSpeedIsClampedToTheMaximum) {
  Physics::SetGravity(Vector3::zero());
  struct Case {
    float max;  // < 0: the default
    float set;
    float expected;
  } cases[] = {{-1, 500, 7}, {50, 500, 50}, {-1, 3, 3}, {0, 2, 0}};
  for (const Case& c : cases) {
    Rigidbody* body = Cube("Spinner", {0, 10, 0});
    if (c.max >= 0) body->SetMaxAngularVelocity(c.max);
    Vector3 axis = Vector3{90, 150, 0}.normalized();
    body->SetAngularVelocity(axis * c.set);
    Physics::Simulate(kStep);
    EXPECT_NEAR(body->angularVelocity().magnitude(), c.expected, 1e-4) << "max " << c.max << " set " << c.set;
    EXPECT_TRUE(Vector3::Approximately(body->angularVelocity().normalized(),
                                       c.expected > 0 ? axis : Vector3::zero(), 1e-4f));
    engine::DestroyImmediate(body->gameObject());
  }
}

TEST_F(PhysicsTest, DroppedCubeRestsWithExactlyZeroVelocity) {
  Floor();
  Rigidbody* cube = Cube("Cube", {0.3f, 2, -0.2f});
  cube->transform()->SetRotation(Quaternion::Euler(20, 35, 10));
  int stepsToRest = -1;
  for (int i = 1; i <= 150 && stepsToRest < 0; ++i) {  // 3 s at 0.02 s
    engine_.Tick(kFrame);
    if (cube->velocity() == Vector3::zero() && cube->angularVelocity() == Vector3::zero()) stepsToRest = i;
  }
  ASSERT_GT(stepsToRest, 0) << "still moving after 3 s: " << cube->velocity().magnitude();
  EXPECT_TRUE(cube->IsSleeping());
  EXPECT_NEAR(cube->position().y, 0.5f, 0.02f);
  // It stays asleep and at rest.
  Vector3 rest = cube->position();
  engine_.RunFrames(50, kFrame);
  EXPECT_EQ(cube->velocity(), Vector3::zero());
  EXPECT_EQ(cube->position(), rest);
}

TEST_F(PhysicsTest, ContactEventsReachBothSidesOnceEach) {
  GameObject* floor = Floor();
  floor->AddComponent<Recorder>(&log_);
  // Collider and body on one object: its listeners hear each event once.
  Rigidbody* solo = Cube("Solo", {-3, 0.6f, 0});
  solo->gameObject()->AddComponent<Recorder>(&log_);
  solo->gameObject()->AddComponent<Recorder>(&log_);
  // Collider on a child of the body's object: both objects hear it.
  GameObject* die = GameObject::Create("Die");
  die->transform()->SetPosition({3, 0.6f, 0});
  auto* dieBody = die->AddComponent<Rigidbody>();
  die->AddComponent<Recorder>(&log_);
  GameObject* shell = GameObject::Create("Shell");
  shell->transform()->SetParent(die->transform(), false);
  shell->AddComponent<BoxCollider>();
  shell->AddComponent<Recorder>(&log_);

  Steps(30);
  std::vector<std::string> entered = log_;
  std::sort(entered.begin(), entered.end());
  EXPECT_EQ(entered,
            (std::vector<std::string>{"Bottom enter Die", "Bottom enter Solo", "Die enter Bottom",
                                      "Shell enter Bottom", "Solo enter Bottom", "Solo enter Bottom"}));
  log_.clear();
  // Lifted clear of the floor: one exit each, and nothing while apart.
  solo->SetPosition({-3, 5, 0});
  solo->SetConstraints(RigidbodyConstraints::FreezeAll);
  dieBody->SetPosition({3, 5, 0});
  dieBody->SetConstraints(RigidbodyConstraints::FreezeAll);
  Steps(10);
  std::sort(log_.begin(), log_.end());
  EXPECT_EQ(log_, (std::vector<std::string>{"Bottom exit Die", "Bottom exit Solo", "Die exit Bottom",
                                            "Shell exit Bottom", "Solo exit Bottom", "Solo exit Bottom"}));
}

TEST_F(PhysicsTest, TriggersReportOverlapsAndStopNothing) {
  GameObject* zone = GameObject::Create("Zone");
  zone->transform()->SetPosition({0, 2, 0});
  zone->AddComponent<BoxCollider>()->SetIsTrigger(true);
  zone->AddComponent<Recorder>(&log_);
  Rigidbody* ball = Cube("Ball", {0, 4, 0});
  ball->gameObject()->AddComponent<Recorder>(&log_);
  Steps(60);  // falls through the zone
  EXPECT_LT(ball->position().y, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"Zone trigger-enter Ball", "Ball trigger-enter Zone",
                                            "Zone trigger-exit Ball", "Ball trigger-exit Zone"}));
}

TEST_F(PhysicsTest, FrozenBodyStaysPut) {
  Rigidbody* body = Cube("Frozen", {1, 3, 2});
  body->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
  Quaternion turned = body->rotation();
  body->SetConstraints(RigidbodyConstraints::FreezeAll);
  body->SetVelocity({5, 5, 5});
  body->SetAngularVelocity({1, 2, 3});
  body->AddForce({100, 100, 100});
  Steps(20);
  EXPECT_EQ(body->position(), (Vector3{1, 3, 2}));
  EXPECT_EQ(body->rotation(), turned);
  EXPECT_EQ(body->velocity(), Vector3::zero());
  // Freezing one axis leaves the others moving.
  body->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  body->SetVelocity({1, 4, 0});
  Steps(10);
  EXPECT_FLOAT_EQ(body->position().y, 3);
  EXPECT_NEAR(body->position().x, 1 + 10 * kStep, 1e-5);
}

TEST_F(PhysicsTest, DisabledColliderTouchesNothing) {
  GameObject* floor = Floor();
  floor->AddComponent<Recorder>(&log_);
  floor->GetComponent<BoxCollider>()->SetEnabled(false);
  Rigidbody* cube = Cube("Cube", {0, 1, 0});
  Steps(50);
  EXPECT_LT(cube->position().y, -1);
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down(), nullptr, 9));
  // Switched on again it holds bodies up.
  floor->GetComponent<BoxCollider>()->SetEnabled(true);
  cube->SetPosition({0, 1, 0});
  cube->SetVelocity(Vector3::zero());
  Steps(50);
  EXPECT_NEAR(cube->position().y, 0.5f, 0.02f);
  EXPECT_EQ(log_, std::vector<std::string>{"Bottom enter Cube"});
}

TEST_F(PhysicsTest, SwappedMeshChangesTheContacts) {
  GameObject* floor = Floor();
  floor->AddComponent<Recorder>(&log_);
  GameObject* die = GameObject::Create("Die");
  die->transform()->SetPosition({0, 1, 0});
  auto* hull = die->AddComponent<engine::MeshCollider>();
  auto* body = die->AddComponent<Rigidbody>();
  body->SetConstraints(RigidbodyConstraints::FreezeAll);
  auto small = engine::Mesh::Box({0.8f, 0.8f, 0.8f});
  auto large = engine::Mesh::Box({2.1f, 2.1f, 2.1f});
  hull->SetSharedMesh(small);  // 0.6 above the floor
  Steps(3);
  EXPECT_TRUE(log_.empty());
  hull->SetSharedMesh(large);  // reaches into it
  Steps(3);
  EXPECT_EQ(log_, std::vector<std::string>{"Bottom enter Die"});
  hull->SetSharedMesh(small);
  Steps(3);
  EXPECT_EQ(log_, (std::vector<std::string>{"Bottom enter Die", "Bottom exit Die"}));
  // Without a mesh the collider has no shape: the body falls through.
  hull->SetSharedMesh(nullptr);
  body->SetConstraints(RigidbodyConstraints::None);
  Steps(60);
  EXPECT_LT(body->position().y, -1);
}

TEST_F(PhysicsTest, TeleportStartsContactsAgain) {
  Floor()->AddComponent<Recorder>(&log_);
  Rigidbody* cube = Cube("Cube", {0, 0.5f, 0});
  engine_.RunFrames(100, kFrame);  // at rest, asleep
  ASSERT_TRUE(cube->IsSleeping());
  EXPECT_EQ(log_, std::vector<std::string>{"Bottom enter Cube"});
  cube->transform()->SetPosition({0, 3, 0});  // the transform moves the body
  engine_.Tick(kFrame);
  EXPECT_FALSE(cube->IsSleeping());
  EXPECT_EQ(log_.back(), "Bottom exit Cube");
  EXPECT_LT(cube->position().y, 3);  // awake and falling again
}

TEST_F(PhysicsTest, RaycastSkipsMaskedLayers) {
  GameObject* near = GameObject::Create("Near");
  near->transform()->SetPosition({0, 0, 5});
  near->AddComponent<BoxCollider>();
  near->SetLayer(8);
  GameObject* far = GameObject::Create("Far");
  far->transform()->SetPosition({0, 0, 10});
  far->AddComponent<BoxCollider>();
  // A body made of two boxes: the hit names the child box it met.
  GameObject* pair = GameObject::Create("Pair");
  pair->transform()->SetPosition({5, 0, 0});
  pair->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeAll);
  for (float x : {-1.5f, 1.5f}) {
    GameObject* part = GameObject::Create(x < 0 ? "Left" : "Right");
    part->transform()->SetParent(pair->transform(), false);
    part->transform()->SetLocalPosition({x, 0, 0});
    part->AddComponent<BoxCollider>();
  }

  struct Case {
    Vector3 origin, direction;
    float maxDistance;
    int mask;
    const char* hit;  // null: no hit
    float distance;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, Physics::kInfinity, Physics::kAllLayers, "Near", 4.5f},
      {{0, 0, 0}, {0, 0, 1}, Physics::kInfinity, ~(1 << 8), "Far", 9.5f},
      {{0, 0, 0}, {0, 0, 1}, 9, ~(1 << 8), nullptr, 0},
      {{0, 0, 0}, {0, 0, 1}, Physics::kInfinity, 0, nullptr, 0},
      {{6.5f, 0, -5}, {0, 0, 1}, Physics::kInfinity, Physics::kAllLayers, "Right", 4.5f},
      {{3.5f, 0, -5}, {0, 0, 1}, Physics::kInfinity, Physics::kAllLayers, "Left", 4.5f},
      {{0, 0, 0}, {0, 1, 0}, Physics::kInfinity, Physics::kAllLayers, nullptr, 0},
  };
  for (const Case& c : cases) {
    engine::RaycastHit hit;
    bool found = Physics::Raycast(c.origin, c.direction, &hit, c.maxDistance, c.mask);
    ASSERT_EQ(found, c.hit != nullptr) << (c.hit ? c.hit : "none");
    if (!found) continue;
    EXPECT_EQ(hit.collider->gameObject()->name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3);
    EXPECT_TRUE(Vector3::Approximately(hit.normal, {0, 0, -1}, 1e-4f));
    EXPECT_EQ(hit.transform->gameObject()->name(), hit.rigidbody ? "Pair" : c.hit);
  }
  EXPECT_THROW(Physics::Raycast({0, NAN, 0}, {0, 0, 1}, nullptr), std::invalid_argument);
}

// Records where a body is at each point of the fixed step.
struct StepProbe : engine::Component {
  Rigidbody* body = nullptr;
  std::vector<float> atFixedUpdate, afterWait;
  void FixedUpdate() override { atFixedUpdate.push_back(body->position().y); }
  engine::Routine Watch() {
    for (;;) {
      co_await engine::WaitForFixedUpdate{};
      afterWait.push_back(body->position().y);
    }
  }
};

TEST_F(PhysicsTest, FixedStepsAdvanceTheWorldBetweenFixedUpdateAndItsWaits) {
  Rigidbody* body = Cube("Falling", {0, 10, 0});
  auto* probe = GameObject::Create("Probe")->AddComponent<StepProbe>();
  probe->body = body;
  probe->StartRoutine(probe->Watch());
  engine_.Tick(kFrame);  // Start runs; then one fixed step
  engine_.Tick(kFrame);
  ASSERT_EQ(probe->atFixedUpdate.size(), 2u);
  ASSERT_EQ(probe->afterWait.size(), 2u);
  EXPECT_LT(probe->afterWait[1], probe->atFixedUpdate[1]);  // moved in between
  EXPECT_EQ(probe->atFixedUpdate[1], probe->afterWait[0]);

  Physics::SetAutoSimulation(false);  // callbacks and waits go on; the world stands
  float y = body->position().y;
  engine_.RunFrames(5, kFrame);
  EXPECT_EQ(probe->atFixedUpdate.size(), 7u);
  EXPECT_EQ(probe->afterWait.size(), 7u);
  EXPECT_EQ(body->position().y, y);
  Physics::Simulate(kStep);  // by hand: exactly one step
  EXPECT_LT(body->position().y, y);
}

// Simulate from inside a contact event fails; the event's error is logged.
struct Reentrant : engine::Component, engine::CollisionListener {
  void OnCollisionEnter(const engine::Collision&) override { Physics::Simulate(kStep); }
};

TEST_F(PhysicsTest, BadStepsAreRefused) {
  for (float step : {0.0f, -0.02f, NAN, INFINITY})
    EXPECT_THROW(Physics::Simulate(step), std::invalid_argument);
  EXPECT_THROW(Physics::SetGravity({0, NAN, 0}), std::invalid_argument);
  Floor()->AddComponent<Reentrant>();
  Cube("Cube", {0, 0.5f, 0});
  Steps(5);
  EXPECT_TRUE(console_.Contains(engine::LogType::Exception, "inside a contact event"));
}

TEST_F(PhysicsTest, InjectedTwoDimensionalEventsReachTheObjectsListeners) {
  GameObject* coin = GameObject::Create("Coin");
  auto* coinCollider = coin->AddComponent<engine::Collider2D>();
  coin->AddComponent<Recorder>(&log_);
  GameObject* player = GameObject::Create("Player");
  auto* playerCollider = player->AddComponent<engine::Collider2D>();
  EXPECT_EQ(engine::Physics2D::InjectTrigger(ContactPhase::Enter, *coinCollider, *playerCollider), 1);
  EXPECT_EQ(engine::Physics2D::InjectCollision(ContactPhase::Exit, *coinCollider, *playerCollider), 1);
  EXPECT_EQ(engine::Physics2D::InjectTrigger(ContactPhase::Enter, *playerCollider, *coinCollider), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"Coin trigger-enter-2d Player", "Coin exit-2d Player"}));
}

// Two dice thrown onto a floor; the poses after every step, as raw bits.
std::vector<float> RunDiceScene(engine::Engine& engine, int steps) {
  engine.LoadScene("Dice");
  std::vector<Rigidbody*> dice;
  for (GameObject* root : engine.RootObjects())
    if (auto* rb = root->GetComponent<Rigidbody>()) dice.push_back(rb);
  std::vector<float> poses;
  for (int i = 0; i < steps; ++i) {
    Physics::Simulate(kStep);
    for (Rigidbody* d : dice) {
      Vector3 p = d->position();
      Quaternion q = d->rotation();
      poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
  }
  return poses;
}

TEST_F(PhysicsTest, OneSceneSteppedTwiceGivesBitIdenticalPoses) {
  engine_.RegisterScene("Dice", [this] {
    Floor();
    float x = -1;
    for (const char* name : {"Dice_0", "Dice_1"}) {
      Rigidbody* d = Cube(name, {x, 3, 0});
      d->gameObject()->GetComponent<BoxCollider>()->SetEnabled(false);
      d->gameObject()->AddComponent<engine::MeshCollider>()->SetSharedMesh(engine::Mesh::Box({1, 1, 1}));
      d->transform()->SetRotation(Quaternion::Euler(10 * x, 20, 30));
      d->AddForce({-700 * x, 0, 300});
      d->SetAngularVelocity(Vector3{90, 150, 0}.normalized() * 500);
      x = -x;
    }
  });
  std::vector<float> first = RunDiceScene(engine_, 300);
  std::vector<float> second = RunDiceScene(engine_, 300);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  EXPECT_NE(first[0], first[first.size() - 14]);  // the dice did move
}

// Bullet with the stand-in's angular clamp, for the comparison below.
class ClampedWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void integrateTransforms(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      btVector3 w = body->getAngularVelocity();
      if (w.length() > Rigidbody::kDefaultMaxAngularVelocity)
        body->setAngularVelocity(w * (Rigidbody::kDefaultMaxAngularVelocity / w.length()));
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  }
};

// Anything the stand-in did to a turning body beyond Bullet's own step (a
// shape rebuilt, contacts dropped, a pose written back into Bullet) would
// change the path.
TEST_F(PhysicsTest, ThrownDieMovesExactlyAsInPlainBullet) {
  auto cube = engine::Mesh::Box({1, 1, 1});
  const Vector3 start{0, 2, 0}, force{150, 0, 60}, spin{3, 5, 1};
  GameObject* die = GameObject::Create("Die");
  die->transform()->SetPosition(start);
  die->AddComponent<engine::MeshCollider>()->SetSharedMesh(cube);
  auto* body = die->AddComponent<Rigidbody>();
  body->AddForce(force);
  body->SetAngularVelocity(spin);
  Floor();

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  ClampedWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.getDispatchInfo().m_deterministicOverlappingPairs = true;
  btConvexHullShape hull;
  for (Vector3 v : cube->UsedVertices()) hull.addPoint(btVector3(v.x, v.y, v.z), false);
  hull.recalcLocalAabb();
  hull.setMargin(0.01f);
  btVector3 inertia;
  hull.calculateLocalInertia(1, inertia);
  btRigidBody plain(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &hull, inertia));
  plain.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(start.x, start.y, start.z)));
  plain.setSleepingThresholds(0.1f, 0.15f);
  world.addRigidBody(&plain);
  plain.applyCentralForce(btVector3(force.x, force.y, force.z));
  plain.setAngularVelocity(btVector3(spin.x, spin.y, spin.z));
  btBoxShape floorShape(btVector3(10, 0.5f, 10));
  btCollisionObject floor;
  floor.setCollisionShape(&floorShape);
  floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  floor.setActivationState(ISLAND_SLEEPING);
  world.addCollisionObject(&floor, btBroadphaseProxy::StaticFilter,
                           btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);

  for (int i = 0; i < 200; ++i) {
    Physics::Simulate(kStep);
    world.stepSimulation(kStep, 0);
    const btVector3& p = plain.getWorldTransform().getOrigin();
    ASSERT_EQ(body->position(), (Vector3{p.x(), p.y(), p.z()})) << "step " << i;
    ASSERT_EQ(body->velocity(), (Vector3{plain.getLinearVelocity().x(), plain.getLinearVelocity().y(),
                                         plain.getLinearVelocity().z()}))
        << "step " << i;
  }
  EXPECT_TRUE(body->IsSleeping());
  world.removeRigidBody(&plain);
  world.removeCollisionObject(&floor);
}

}  // namespace
