// 500 physics steps of the dice scene's world: a floor and two dice (convex
// hulls of a unit cube) thrown at each other with a force and a spin. Through
// the engine's stand-in (Physics::Simulate: sync of transforms, the Bullet
// step, poses written back, contact events) beside the same world built and
// stepped with Bullet directly (the same settings, the same angular clamp). The
// worlds are built outside the timing.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/rigidbody.h"

namespace {

using engine::Vector3;

constexpr int kSteps = 500;
constexpr float kStep = 0.02f;

struct Throw {
  Vector3 position;
  Vector3 force;
};
const Throw kThrows[] = {{{-1, 3, 0}, {700, 0, 300}}, {{1, 3, 0}, {-700, 0, 300}}};
const Vector3 kSpin = Vector3{90, 150, 0}.normalized() * 7;  // at the default clamp

void BM_StandInDiceSteps(benchmark::State& state) {
  engine::Engine engine;
  auto cube = engine::Mesh::Box({1, 1, 1});
  for (auto _ : state) {
    state.PauseTiming();
    engine::GameObject* floor = engine::GameObject::Create("Bottom");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
    std::vector<engine::GameObject*> made{floor};
    for (const Throw& t : kThrows) {
      engine::GameObject* die = engine::GameObject::Create("Dice");
      die->transform()->SetPosition(t.position);
      die->AddComponent<engine::MeshCollider>()->SetSharedMesh(cube);
      auto* body = die->AddComponent<engine::Rigidbody>();
      body->AddForce(t.force);
      body->SetAngularVelocity(kSpin);
      made.push_back(die);
    }
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) engine::Physics::Simulate(kStep);
    state.PauseTiming();
    for (engine::GameObject* o : made) engine::DestroyImmediate(o);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_StandInDiceSteps)->Unit(benchmark::kMillisecond);

// Bullet's world with the stand-in's one addition: the angular speed clamped
// to 7 rad/s before the poses are integrated, so both worlds move alike.
class ClampedWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void integrateTransforms(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      btVector3 w = body->getAngularVelocity();
      if (w.length() > 7) body->setAngularVelocity(w * (7 / w.length()));
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  }
};

// The same world in plain Bullet, set up as the stand-in sets it up.
struct BulletWorld {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  ClampedWorld world{&dispatcher, &broadphase, &solver, &configuration};
  btBoxShape floorShape{btVector3(10, 0.5f, 10)};
  btCollisionObject floor;
  btConvexHullShape hull;
  std::vector<std::unique_ptr<btRigidBody>> dice;

  BulletWorld() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getDispatchInfo().m_deterministicOverlappingPairs = true;
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    floor.setActivationState(ISLAND_SLEEPING);
    // The points in the order the stand-in hands them over.
    for (Vector3 v : engine::Mesh::Box({1, 1, 1})->UsedVertices())
      hull.addPoint(btVector3(v.x, v.y, v.z), false);
    hull.recalcLocalAabb();
    hull.setMargin(0.01f);
    for (const Throw& t : kThrows) {
      btVector3 inertia;
      hull.calculateLocalInertia(1, inertia);
      auto body =
          std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &hull, inertia));
      body->setWorldTransform(
          btTransform(btQuaternion::getIdentity(), btVector3(t.position.x, t.position.y, t.position.z)));
      body->setSleepingThresholds(0.1f, 0.15f);
      world.addRigidBody(body.get());
      body->applyCentralForce(btVector3(t.force.x, t.force.y, t.force.z));
      body->setAngularVelocity(btVector3(kSpin.x, kSpin.y, kSpin.z));
      dice.push_back(std::move(body));
    }
    // Last, as in the stand-in, which adds static colliders at the first
    // step: the same order gives the same contacts and the same work.
    world.addCollisionObject(&floor, btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  }
  ~BulletWorld() {
    for (auto& d : dice) world.removeRigidBody(d.get());
    world.removeCollisionObject(&floor);
  }
};

void BM_BulletDirectDiceSteps(benchmark::State& state) {
  gDeactivationTime = 0.5f;  // as the stand-in sets it
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<BulletWorld>();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) world->world.stepSimulation(kStep, 0);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_BulletDirectDiceSteps)->Unit(benchmark::kMillisecond);

}  // namespace
