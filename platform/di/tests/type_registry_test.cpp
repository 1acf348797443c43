#include "di/type_registry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Marker {
  int order = 0;
};
struct OtherMarker {
  std::string id;
};

class IFirst {
 public:
  virtual ~IFirst() = default;
  int first = 1;
};
class ISecond {
 public:
  virtual ~ISecond() = default;
  int second = 2;
};
class IThird : public ISecond {
 public:
  int third = 3;
};

class MarkedBase : public IFirst {
 public:
  virtual void Run() = 0;
};
class Derived : public MarkedBase, public IThird {
 public:
  void Run() override {}
};
class Plain {};
class NoteType {};

std::vector<std::string> Names(const std::vector<const di::TypeInfo*>& types) {
  std::vector<std::string> out;
  for (const auto* t : types) out.push_back(t->name());
  return out;
}

std::vector<std::string> Names(const di::TypeRegistry& r, const std::vector<di::TypeKey>& keys) {
  std::vector<std::string> out;
  for (auto k : keys) out.push_back(r.NameOf(k));
  return out;
}

void RegisterSample(di::TypeRegistry& r) {
  auto& framework = r.Module("com.zuvanti.framework");
  framework.Interface<IFirst>("IFirst", "ZuFramework");
  framework.Interface<ISecond>("ISecond", "ZuFramework");
  framework.Interface<IThird>("IThird", "ZuFramework").Implements<ISecond>();
  framework.Class<MarkedBase>("MarkedBase", "ZuFramework").Implements<IFirst>().Attribute(Marker{7});
  auto& game = r.Module("Game");
  game.Class<Derived>("Derived", "Game").Base<MarkedBase>().Implements<IThird>();
  game.Class<Plain>("Plain");
}

TEST(TypeRegistry, KeepsDeclarationOrderAcrossModules) {
  di::TypeRegistry r;
  RegisterSample(r);
  // A later library adds to an existing module: the module keeps its place.
  r.Module("com.zuvanti.framework").Class<NoteType>("NoteType", "ZuFramework");

  ASSERT_EQ(r.modules().size(), 2u);
  EXPECT_EQ(r.modules()[0]->name(), "com.zuvanti.framework");
  EXPECT_EQ(r.modules()[1]->name(), "Game");
  EXPECT_EQ(Names(r.AllTypes()), (std::vector<std::string>{"IFirst", "ISecond", "IThird", "MarkedBase",
                                                           "NoteType", "Derived", "Plain"}));
  EXPECT_EQ(r.Find<Derived>()->moduleName(), "Game");
}

TEST(TypeRegistry, InheritedAttributeIsFoundOnSubclass) {
  di::TypeRegistry r;
  RegisterSample(r);
  const di::TypeInfo* derived = r.Find<Derived>();
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->FindOwnAttribute<Marker>(), nullptr);
  ASSERT_NE(derived->FindAttribute<Marker>(), nullptr);
  EXPECT_EQ(derived->FindAttribute<Marker>()->order, 7);
  EXPECT_EQ(derived->FindAttribute<OtherMarker>(), nullptr);
}

TEST(TypeRegistry, OwnAttributeHidesTheBasesOne) {
  di::TypeRegistry r;
  auto& m = r.Module("m");
  m.Class<MarkedBase>("MarkedBase").Attribute(Marker{1});
  m.Class<Derived>("Derived").Base<MarkedBase>().Attribute(Marker{2});
  EXPECT_EQ(r.Find<Derived>()->FindAttribute<Marker>()->order, 2);
}

TEST(TypeRegistry, ReportsAbstractMarkedClassAsAbstract) {
  di::TypeRegistry r;
  RegisterSample(r);
  auto& m = r.Module("m");
  m.Class<NoteType>("NoteType").Abstract();

  const di::TypeInfo* base = r.Find<MarkedBase>();
  EXPECT_TRUE(base->isClass());
  EXPECT_TRUE(base->isAbstract());
  EXPECT_NE(base->FindAttribute<Marker>(), nullptr);
  EXPECT_FALSE(base->canCreate());
  EXPECT_TRUE(r.Find<NoteType>()->isAbstract());
  EXPECT_FALSE(r.Find<Derived>()->isAbstract());
  EXPECT_TRUE(r.Find<IFirst>()->isInterface());
  EXPECT_FALSE(r.Find<IFirst>()->isClass());
}

TEST(TypeRegistry, ListsOwnThenInheritedInterfacesOnce) {
  di::TypeRegistry r;
  RegisterSample(r);
  EXPECT_EQ(Names(r, r.Find<Derived>()->interfaces()),
            (std::vector<std::string>{"IThird", "ISecond", "IFirst"}));
  EXPECT_TRUE(r.Find<Derived>()->IsAssignableTo(di::KeyOf<MarkedBase>()));
  EXPECT_TRUE(r.Find<Derived>()->IsAssignableTo(di::KeyOf<ISecond>()));
  EXPECT_FALSE(r.Find<Derived>()->IsAssignableTo(di::KeyOf<Plain>()));
}

TEST(TypeRegistry, CastsMovePointersAcrossMultipleBases) {
  di::TypeRegistry r;
  RegisterSample(r);
  Derived d;
  const di::TypeInfo* info = r.Find<Derived>();
  EXPECT_EQ(info->CastTo(di::KeyOf<IFirst>(), &d), static_cast<IFirst*>(&d));
  EXPECT_EQ(info->CastTo(di::KeyOf<ISecond>(), &d), static_cast<ISecond*>(&d));
  EXPECT_EQ(info->CastTo(di::KeyOf<IThird>(), &d), static_cast<IThird*>(&d));
  EXPECT_EQ(info->CastTo(di::KeyOf<MarkedBase>(), &d), static_cast<MarkedBase*>(&d));
  EXPECT_NE(static_cast<void*>(static_cast<ISecond*>(&d)), static_cast<void*>(&d));
  EXPECT_EQ(static_cast<ISecond*>(info->CastTo(di::KeyOf<ISecond>(), &d))->second, 2);
  EXPECT_EQ(info->CastTo(di::KeyOf<Plain>(), &d), nullptr);
}

int g_calls = 0;
void Startup() {
  ++g_calls;
}
void WithArgument(int) {}

TEST(TypeRegistry, MethodsAreListedWithAttributesAndOnlyStaticOnesWithoutParametersRun) {
  di::TypeRegistry r;
  auto& m = r.Module("m");
  m.Class<MarkedBase>("MarkedBase")
      .StaticMethod("BaseStatic", &Startup, Marker{9})
      .InstanceMethod("BaseInstance", 0, Marker{3});
  m.Class<Derived>("Derived")
      .Base<MarkedBase>()
      .StaticMethod("Startup", &Startup, Marker{-1}, OtherMarker{"both"})
      .StaticMethod("WithArgument", &WithArgument, Marker{2});

  std::vector<std::string> names;
  for (const auto* method : r.Find<Derived>()->publicMethods()) names.push_back(method->name());
  // Static methods of the base are not inherited; its instance methods are.
  EXPECT_EQ(names, (std::vector<std::string>{"Startup", "WithArgument", "BaseInstance"}));

  const auto methods = r.Find<Derived>()->publicMethods();
  ASSERT_NE(methods[0]->FindAttribute<Marker>(), nullptr);
  EXPECT_EQ(methods[0]->FindAttribute<Marker>()->order, -1);
  EXPECT_EQ(methods[0]->FindAttribute<OtherMarker>()->id, "both");
  g_calls = 0;
  methods[0]->Invoke();
  EXPECT_EQ(g_calls, 1);
  EXPECT_THROW(methods[1]->Invoke(), std::logic_error);
  EXPECT_THROW(methods[2]->Invoke(), std::logic_error);
  EXPECT_EQ(methods[2]->declaringType().name(), "MarkedBase");
}

TEST(TypeRegistry, FindsByFullNameOnlyWithTheSameNamespace) {
  di::TypeRegistry r;
  auto& m = r.Module("Game");
  m.Class<Plain>("LuaBinder", "Some.Namespace");
  m.Class<NoteType>("LuaBinder");
  EXPECT_EQ(r.FindByFullName("LuaBinder"), r.Find<NoteType>());
  EXPECT_EQ(r.FindByFullName("Some.Namespace.LuaBinder"), r.Find<Plain>());
  EXPECT_EQ(r.Find<Plain>()->fullName(), "Some.Namespace.LuaBinder");
  EXPECT_EQ(r.FindByFullName("Missing"), nullptr);
}

TEST(TypeRegistry, RefusesTheSameTypeTwice) {
  di::TypeRegistry r;
  r.Module("a").Class<Plain>("Plain");
  EXPECT_THROW(r.Module("b").Class<Plain>("Plain"), std::logic_error);
}

TEST(TypeRegistry, ConventionListIsConcreteImplementersInRegistryOrder) {
  di::TypeRegistry r;
  RegisterSample(r);
  EXPECT_EQ(Names(r.ClassesAssignableTo(di::KeyOf<IFirst>())), (std::vector<std::string>{"Derived"}));
  EXPECT_EQ(Names(r.ClassesAssignableTo(di::KeyOf<IFirst>(), false)),
            (std::vector<std::string>{"MarkedBase", "Derived"}));
}

TEST(TypeRegistry, UnregisteredTypesAreNamedByTheirCxxName) {
  di::TypeRegistry r;
  EXPECT_NE(r.NameOf(di::KeyOf<Plain>()).find("Plain"), std::string::npos);
}

}  // namespace
