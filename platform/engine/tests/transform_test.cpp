// Transforms: the world pose through parents with rotation and scale,
// re-parenting with and without keeping the world pose, sibling order, the
// point and direction conversions, refused poses; layers, tags and the
// component look-ups through children and parents.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class Transforms : public testing::Test {
 protected:
  // a (1,0,0) turned 90 about Y, scale 2 > b (0,0,1) turned 90 about Z, scale (1,3,1) > c (1,0,0) > d
  // (0,1,0).
  void SetUp() override {
    a = GameObject::Create("a")->transform();
    b = GameObject::Create("b")->transform();
    c = GameObject::Create("c")->transform();
    d = GameObject::Create("d")->transform();
    b->SetParent(a);
    c->SetParent(b);
    d->SetParent(c);
    a->SetLocalPosition({1, 0, 0});
    a->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    a->SetLocalScale({2, 2, 2});
    b->SetLocalPosition({0, 0, 1});
    b->SetLocalEulerAngles({0, 0, 90});
    b->SetLocalScale({1, 3, 1});
    c->SetLocalPosition({1, 0, 0});
    d->SetLocalPosition({0, 1, 0});
  }

  Engine engine_;
  Transform *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(Transforms, WorldPoseThroughThreeParentsWithRotationAndScale) {
  // Worked by hand: (0,1,0) -> c (1,1,0) -> b scaled (1,3,0), turned (-3,1,0), moved (-3,1,1)
  // -> a scaled (-6,2,2), turned (2,2,6), moved (3,2,6).
  ExpectNear(d->position(), {3, 2, 6});
  ExpectNear(d->forward(), {1, 0, 0});
  ExpectNear(d->up(), {0, 0, 1});
  ExpectNear(d->right(), {0, 1, 0});
  ExpectNear(d->lossyScale(), {2, 6, 2});
  ExpectNear(d->eulerAngles(), {0, 90, 90}, 1e-3f);
  // The matrix says the same, and its inverse brings the point back.
  ExpectNear(d->localToWorldMatrix().MultiplyPoint3x4(Vector3::zero()), {3, 2, 6});
  ExpectNear(d->worldToLocalMatrix().MultiplyPoint3x4({3, 2, 6}), Vector3::zero());
  ExpectNear(c->TransformPoint({0, 1, 0}), {3, 2, 6});
  ExpectNear(c->InverseTransformPoint({3, 2, 6}), {0, 1, 0});
  ExpectNear(c->TransformVector({0, 1, 0}), {0, 0, 6});  // rotation and scale, no translation
  ExpectNear(c->InverseTransformVector({0, 0, 6}), {0, 1, 0});
  ExpectNear(c->TransformDirection({0, 1, 0}), {0, 0, 1});  // rotation only
  ExpectNear(c->InverseTransformDirection({0, 0, 1}), {0, 1, 0});
  // Moving the top parent moves everything under it.
  a->SetLocalPosition({0, 0, 0});
  ExpectNear(d->position(), {2, 2, 6});
}

TEST_F(Transforms, WorldSettersGoThroughTheParents) {
  d->SetPosition({0, 0, 0});
  ExpectNear(d->position(), {0, 0, 0});
  ExpectNear(d->localPosition(), c->InverseTransformPoint({0, 0, 0}));
  d->SetRotation(Quaternion::identity());
  ExpectNear(d->forward(), Vector3::forward());
  ExpectNear(d->up(), Vector3::up());
  d->SetPositionAndRotation({1, 1, 1}, Quaternion::Euler(0, 180, 0));
  ExpectNear(d->position(), {1, 1, 1});
  ExpectNear(d->forward(), Vector3::back());
}

TEST_F(Transforms, SetParentKeepsTheWorldPoseOrTheLocalOne) {
  Quaternion before = d->rotation();
  d->SetParent(a);  // keeps the world pose
  EXPECT_EQ(d->parent(), a);
  ExpectNear(d->position(), {3, 2, 6});
  EXPECT_TRUE(Quaternion::Approximately(d->rotation(), before));
  ExpectNear(d->lossyScale(), {2, 6, 2});
  ExpectNear(d->localScale(), {1, 3, 1});  // a's uniform 2 taken out

  d->SetParent(nullptr);
  ExpectNear(d->localPosition(), {3, 2, 6});
  ExpectNear(d->localScale(), {2, 6, 2});

  d->SetParent(c, /*worldPositionStays=*/false);  // keeps the local pose
  ExpectNear(d->localPosition(), {3, 2, 6});
  ExpectNear(d->position(), c->TransformPoint({3, 2, 6}));

  // Keeping the pose under a parent scaled to zero is impossible: refused, nothing changes.
  Transform* flat = GameObject::Create("flat")->transform();
  flat->SetLocalScale({0, 1, 1});
  EXPECT_THROW(d->SetParent(flat), std::invalid_argument);
  EXPECT_EQ(d->parent(), c);
  d->SetParent(flat, false);
  EXPECT_EQ(d->parent(), flat);
}

TEST_F(Transforms, PosesThatAreNotFiniteAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_THROW(d->SetLocalPosition({nan, 0, 0}), std::invalid_argument);
  EXPECT_THROW(d->SetPosition({0, inf, 0}), std::invalid_argument);
  EXPECT_THROW(d->SetLocalScale({1, 1, nan}), std::invalid_argument);
  EXPECT_THROW(d->SetLocalRotation({0, 0, 0, 0}), std::invalid_argument);
  EXPECT_THROW(d->SetRotation({nan, 0, 0, 1}), std::invalid_argument);
  ExpectNear(d->localPosition(), {0, 1, 0});
  // A world position under a parent scaled to zero has no local position.
  c->SetLocalScale({0, 0, 0});
  EXPECT_THROW(d->SetPosition({1, 2, 3}), std::invalid_argument);
  ExpectNear(d->localPosition(), {0, 1, 0});
  // A rotation is normalised on the way in.
  d->SetLocalRotation({0, 0, 0, 2});
  EXPECT_EQ(d->localRotation(), Quaternion::identity());
}

TEST_F(Transforms, SiblingOrderAndFindByPath) {
  Transform* p = GameObject::Create("p")->transform();
  Transform* x = GameObject::Create("x")->transform();
  Transform* y = GameObject::Create("y")->transform();
  Transform* z = GameObject::Create("z")->transform();
  for (Transform* t : {x, y, z}) t->SetParent(p);
  auto order = [&] {
    std::string names;
    for (Transform* t : p->children()) names += t->gameObject()->name();
    return names;
  };
  EXPECT_EQ(order(), "xyz");
  z->SetSiblingIndex(0);
  EXPECT_EQ(order(), "zxy");
  x->SetAsLastSibling();
  EXPECT_EQ(order(), "zyx");
  y->SetSiblingIndex(99);  // clamped
  EXPECT_EQ(order(), "zxy");
  z->SetAsLastSibling();
  x->SetAsFirstSibling();
  EXPECT_EQ(order(), "xyz");
  EXPECT_EQ(z->GetSiblingIndex(), 2);
  EXPECT_EQ(p->GetChild(1), y);
  // Root objects count in order of creation and are not moved.
  EXPECT_EQ(a->GetSiblingIndex(), 0);
  EXPECT_EQ(p->GetSiblingIndex(), 1);
  p->SetSiblingIndex(0);
  EXPECT_EQ(p->GetSiblingIndex(), 1);

  EXPECT_EQ(a->Find("b/c/d"), d);
  EXPECT_EQ(a->Find("b/x"), nullptr);
  d->gameObject()->SetActive(false);
  EXPECT_EQ(a->Find("b/c/d"), d);  // inactive children count
}

TEST_F(Transforms, InstantiateKeepsLocalPlacementLayerAndTag) {
  b->gameObject()->SetLayer(5);
  b->gameObject()->SetTag("Dice");
  EXPECT_THROW(b->gameObject()->SetLayer(32), std::invalid_argument);
  EXPECT_THROW(b->gameObject()->SetLayer(-1), std::invalid_argument);
  Transform* holder = GameObject::Create("holder")->transform();
  holder->SetLocalPosition({100, 0, 0});
  GameObject* copy = engine::Instantiate(b->gameObject(), holder);
  EXPECT_EQ(copy->name(), "b(Clone)");
  EXPECT_EQ(copy->layer(), 5);
  EXPECT_TRUE(copy->CompareTag("Dice"));
  ExpectNear(copy->transform()->localPosition(), {0, 0, 1});
  ExpectNear(copy->transform()->localScale(), {1, 3, 1});
  ExpectNear(copy->transform()->position(), {100, 0, 1});
  ExpectNear(copy->transform()->Find("c/d")->localPosition(), {0, 1, 0});
}

struct Marker : Component {};
struct SpecialMarker : Marker {};

TEST_F(Transforms, ComponentLookUpsThroughChildrenAndParentsWithAndWithoutInactive) {
  auto* top = a->gameObject()->AddComponent<Marker>();
  auto* middle = c->gameObject()->AddComponent<SpecialMarker>();
  auto* bottom = d->gameObject()->AddComponent<Marker>();
  GameObject* ao = a->gameObject();
  EXPECT_EQ(ao->GetComponentInChildren<Marker>(), top);  // the object itself first
  EXPECT_EQ(ao->GetComponentInChildren<SpecialMarker>(), middle);
  EXPECT_EQ(ao->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{top, middle, bottom}));
  EXPECT_EQ(d->gameObject()->GetComponentInParent<SpecialMarker>(), middle);
  EXPECT_EQ(d->gameObject()->GetComponentsInParent<Marker>(), (std::vector<Marker*>{bottom, middle, top}));

  c->gameObject()->SetActive(false);  // c and d are now inactive in the hierarchy
  EXPECT_EQ(ao->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{top}));
  EXPECT_EQ(ao->GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{top, middle, bottom}));
  EXPECT_EQ(d->gameObject()->GetComponentInParent<SpecialMarker>(), nullptr);
  EXPECT_EQ(d->gameObject()->GetComponentInParent<SpecialMarker>(true), middle);
  EXPECT_EQ(d->gameObject()->GetComponentsInParent<Marker>(), (std::vector<Marker*>{top}));
}

struct ParentWatcher : Component {
  explicit ParentWatcher(std::vector<std::string>* seen) : seen_(seen) {}
  void OnTransformParentChanged() override { seen_->push_back(gameObject()->name()); }
  std::vector<std::string>* seen_;
};

TEST_F(Transforms, ParentChangeIsAnnouncedDownTheMovedSubtreeToWokenComponents) {
  std::vector<std::string> seen;
  for (Transform* t : {a, b, c, d}) t->gameObject()->AddComponent<ParentWatcher>(&seen);
  GameObject* asleep = GameObject::Create("asleep");
  asleep->SetActive(false);
  asleep->transform()->SetParent(c);
  asleep->AddComponent<ParentWatcher>(&seen);  // never woke: not told
  seen.clear();

  c->SetParent(a, false);
  EXPECT_EQ(seen, (std::vector<std::string>{"c", "d"}));
  seen.clear();
  c->SetParent(a);  // the same parent: no change, nothing told
  EXPECT_TRUE(seen.empty());
}

}  // namespace
