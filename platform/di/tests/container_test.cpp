#include "di/container.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "di/lifecycle.h"
#include "di/register.h"
#include "di/signal_bus.h"

namespace {

class IService {
 public:
  virtual ~IService() = default;
  virtual std::string Name() const = 0;
};
class IOther {
 public:
  virtual ~IOther() = default;
  int otherValue = 5;
};

// Two bases, so the IOther view of an object sits at another address.
class Service : public IService, public IOther {
 public:
  std::string Name() const override { return "service"; }
};
class SecondService : public IService {
 public:
  std::string Name() const override { return "second"; }
};

class IPlugin {
 public:
  virtual ~IPlugin() = default;
  virtual std::string Id() const = 0;
};
class PluginA : public IPlugin {
 public:
  std::string Id() const override { return "A"; }
};
class PluginWox : public IPlugin, public IOther {
 public:
  std::string Id() const override { return "Wox"; }
};
class PluginC : public IPlugin {
 public:
  std::string Id() const override { return "C"; }
};

class ISetting {
 public:
  virtual ~ISetting() = default;
};
class AbstractSetting : public ISetting {
 public:
  virtual void Touch() = 0;
};
class FrameSetting : public ISetting {};
class AssetSetting : public ISetting {};

struct Logger {
  std::string tag;
};

class Consumer {
 public:
  std::shared_ptr<IService> service;
  std::shared_ptr<IService> named;
  std::shared_ptr<Logger> logger;
  di::Container* container = nullptr;
};

class ConsumerBase {
 public:
  virtual ~ConsumerBase() = default;
  std::shared_ptr<IService> fromBase;
  std::vector<std::string>* trace = nullptr;
};
class ConsumerDerived : public ConsumerBase {
 public:
  std::shared_ptr<IOther> fromDerived;
};

class NeedsArgument {
 public:
  explicit NeedsArgument(std::shared_ptr<IService> s) : service(std::move(s)) {}
  std::shared_ptr<IService> service;
};

class Loop {
 public:
  std::shared_ptr<Loop> self;
};

class CtorLoop {
 public:
  explicit CtorLoop(std::shared_ptr<CtorLoop> other) : next(std::move(other)) {}
  std::shared_ptr<CtorLoop> next;
};

std::vector<std::string>* g_trace = nullptr;

class Context : public di::IInitializable, public di::IDisposable, public di::ITickable {
 public:
  void Initialize() override {}
  void Dispose() override {}
  void Tick() override {}
};

void RegisterAll(di::TypeRegistry& r) {
  di::RegisterTypes(r);
  auto& m = r.Module("com.zuvanti.test");
  m.Interface<IService>("IService", "Test");
  m.Interface<IOther>("IOther", "Test");
  m.Class<Service>("Service", "Test").Implements<IService>().Implements<IOther>();
  m.Class<SecondService>("SecondService", "Test").Implements<IService>();
  m.Interface<IPlugin>("IPlugin", "Test");
  m.Class<PluginA>("PluginA", "Test").Implements<IPlugin>();
  m.Class<PluginWox>("PluginWox", "Test").Implements<IPlugin>().Implements<IOther>();
  m.Class<PluginC>("PluginC", "Test").Implements<IPlugin>();
  m.Interface<ISetting>("ISetting", "Test");
  m.Class<FrameSetting>("FrameSetting", "Test").Implements<ISetting>();
  m.Class<AbstractSetting>("AbstractSetting", "Test").Implements<ISetting>();
  m.Class<AssetSetting>("AssetSetting", "Test").Implements<ISetting>();
  m.Class<Logger>("Logger", "Test");
  m.Class<Consumer>("Consumer", "Test").Members([](Consumer& self, di::Injector& in) {
    self.service = in.Get<IService>();
    self.named = in.Get<IService>("named");
    self.logger = in.TryGet<Logger>();
    self.container = in.Get<di::Container>().get();
  });
  m.Class<ConsumerBase>("ConsumerBase", "Test").Members([](ConsumerBase& self, di::Injector& in) {
    if (g_trace) g_trace->push_back("base");
    self.fromBase = in.Get<IService>();
  });
  m.Class<ConsumerDerived>("ConsumerDerived", "Test")
      .Base<ConsumerBase>()
      .Members([](ConsumerDerived& self, di::Injector& in) {
        if (g_trace) g_trace->push_back("derived");
        self.fromDerived = in.Get<IOther>();
      });
  m.Class<NeedsArgument>("NeedsArgument", "Test").Factory([](di::Injector& in) {
    return std::make_shared<NeedsArgument>(in.Get<IService>("named"));
  });
  m.Class<Loop>("Loop", "Test").Members([](Loop& self, di::Injector& in) { self.self = in.Get<Loop>(); });
  m.Class<CtorLoop>("CtorLoop", "Test").Factory([](di::Injector& in) {
    return std::make_shared<CtorLoop>(in.Get<CtorLoop>());
  });
  m.Class<Context>("Context", "Test")
      .Implements<di::IInitializable>()
      .Implements<di::IDisposable>()
      .Implements<di::ITickable>();
}

class ContainerTest : public ::testing::Test {
 protected:
  ContainerTest() { RegisterAll(registry); }
  di::TypeRegistry registry;
  di::Container c{registry};
};

TEST_F(ContainerTest, SingleSharesOneObjectAcrossStatementsWhileCachedDoesNot) {
  c.Bind<Service>().AsSingle();
  c.Bind<IService>().To<Service>().WithId("single").AsSingle();
  c.Bind<IOther>().To<Service>().AsCached();
  c.Bind<IService>().To<Service>().WithId("cached").AsCached();

  auto self = c.Resolve<Service>();
  EXPECT_EQ(c.Resolve<IService>("single").get(), static_cast<IService*>(self.get()));
  EXPECT_EQ(c.Resolve<Service>().get(), self.get());

  auto cachedOther = c.Resolve<IOther>();
  auto cachedService = c.Resolve<IService>("cached");
  EXPECT_NE(static_cast<Service*>(cachedOther.get()), self.get());
  EXPECT_NE(dynamic_cast<Service*>(cachedService.get()), dynamic_cast<Service*>(cachedOther.get()));
  EXPECT_EQ(c.Resolve<IOther>().get(), cachedOther.get());
}

TEST_F(ContainerTest, CachedStatementSharesItsObjectAcrossItsOwnContracts) {
  c.Bind<IService, IOther>().To<Service>().AsCached();
  auto service = c.Resolve<IService>();
  auto other = c.Resolve<IOther>();
  EXPECT_EQ(dynamic_cast<Service*>(service.get()), dynamic_cast<Service*>(other.get()));
  // The IOther view is a moved pointer, yet reads the right member.
  EXPECT_EQ(other->otherValue, 5);
}

TEST_F(ContainerTest, TransientMakesANewObjectPerRequest) {
  c.Bind<IService>().To<Service>().AsTransient();
  EXPECT_NE(c.Resolve<IService>().get(), c.Resolve<IService>().get());
}

TEST_F(ContainerTest, IdsSeparateBindingsAndInjectionByIdFindsTheNamedOne) {
  c.Bind<IService>().To<Service>().AsSingle();
  c.Bind<IService>().To<SecondService>().WithId("named").AsSingle();
  EXPECT_EQ(c.Resolve<IService>()->Name(), "service");
  EXPECT_EQ(c.Resolve<IService>("named")->Name(), "second");
  EXPECT_EQ(c.ResolveAll<IService>().size(), 1u);

  c.Bind<NeedsArgument>().AsTransient();
  EXPECT_EQ(c.Resolve<NeedsArgument>()->service->Name(), "second");

  c.Bind<Consumer>().AsTransient();
  auto consumer = c.Resolve<Consumer>();
  EXPECT_EQ(consumer->service->Name(), "service");
  EXPECT_EQ(consumer->named->Name(), "second");
  EXPECT_EQ(consumer->logger, nullptr);
  EXPECT_EQ(consumer->container, &c);
}

TEST_F(ContainerTest, ConcreteIdObjectIsFoundByResolveAllOfItsContract) {
  c.BindInterfacesAndSelfTo<PluginA>().AsSingle();
  c.BindInterfacesAndSelfTo<PluginWox>().AsSingle().WithConcreteId("Wox");
  auto plugins = c.ResolveAll<IPlugin>();
  ASSERT_EQ(plugins.size(), 2u);
  EXPECT_EQ(plugins[0]->Id(), "A");
  EXPECT_EQ(plugins[1]->Id(), "Wox");
  EXPECT_EQ(c.Resolve<PluginWox>().get(), dynamic_cast<PluginWox*>(plugins[1].get()));
  EXPECT_EQ(c.TryResolve<IPlugin>("Wox"), nullptr);
}

TEST_F(ContainerTest, ConcreteIdsKeepSingleObjectsApart) {
  c.Bind<IService>().To<Service>().WithId("a").AsSingle().WithConcreteId("one");
  c.Bind<IService>().To<Service>().WithId("b").AsSingle().WithConcreteId("two");
  c.Bind<IService>().To<Service>().WithId("c").AsSingle().WithConcreteId("one");
  EXPECT_NE(c.Resolve<IService>("a").get(), c.Resolve<IService>("b").get());
  EXPECT_EQ(c.Resolve<IService>("a").get(), c.Resolve<IService>("c").get());
}

TEST_F(ContainerTest, FactoryContextSeesRequestedTypeTargetAndId) {
  std::vector<std::string> seen;
  c.Bind<Logger>()
      .FromMethod([&seen](di::InjectContext& ctx) {
        std::string target = ctx.targetType ? ctx.targetType->name() : "none";
        seen.push_back(ctx.container->NameOf(ctx.requestedType) + "/" + target + "/" + ctx.id + "/" +
                       (ctx.targetObject ? "object" : "no object"));
        return std::make_shared<Logger>(Logger{target});
      })
      .AsTransient();
  c.Bind<IService>().To<Service>().AsSingle();
  c.Bind<IService>().To<SecondService>().WithId("named").AsSingle();
  c.Bind<Consumer>().AsTransient();

  auto consumer = c.Resolve<Consumer>();
  ASSERT_NE(consumer->logger, nullptr);
  EXPECT_EQ(consumer->logger->tag, "Consumer");
  EXPECT_EQ(c.Resolve<Logger>()->tag, "none");
  EXPECT_EQ(seen, (std::vector<std::string>{"Logger/Consumer//object", "Logger/none//no object"}));
}

TEST_F(ContainerTest, OnInstantiatedRunsOnceRightAfterTheObjectIsMadeAndFilled) {
  c.Bind<IService>().To<Service>().AsSingle();
  c.Bind<IService>().To<SecondService>().WithId("named").AsSingle();
  int calls = 0;
  c.Bind<Consumer>().AsSingle().OnInstantiated<Consumer>([&calls](di::InjectContext& ctx, Consumer& made) {
    ++calls;
    EXPECT_NE(made.service, nullptr);  // members are filled first
    EXPECT_EQ(ctx.container->NameOf(ctx.requestedType), "Consumer");
  });
  auto first = c.Resolve<Consumer>();
  auto second = c.Resolve<Consumer>();
  EXPECT_EQ(first, second);
  EXPECT_EQ(calls, 1);
}

TEST_F(ContainerTest, IfNotBoundKeepsTheFirstBinding) {
  c.Bind<IService>().To<Service>().AsSingle();
  c.Bind<IService>().To<SecondService>().AsSingle().IfNotBound();
  c.Bind<IService>().To<SecondService>().WithId("other").AsSingle().IfNotBound();
  EXPECT_EQ(c.Resolve<IService>()->Name(), "service");
  EXPECT_EQ(c.ResolveAll<IService>().size(), 1u);
  EXPECT_EQ(c.Resolve<IService>("other")->Name(), "second");
}

TEST_F(ContainerTest, IfNotBoundOnAFreshContractBinds) {
  int made = 0;
  c.Bind<Logger>().AsSingle().IfNotBound().OnInstantiated<Logger>(
      [&made](di::InjectContext&, Logger&) { ++made; });
  EXPECT_NE(c.Resolve<Logger>(), nullptr);
  EXPECT_EQ(made, 1);
}

TEST_F(ContainerTest, ConventionScanBindsConcreteImplementersInRegistryOrder) {
  std::vector<std::string> asked;
  auto scan = c.BindAllImplementing<ISetting>();
  scan.AsTransient().FromMethodRaw([&asked](di::InjectContext& ctx) -> std::shared_ptr<void> {
    asked.push_back(ctx.container->NameOf(ctx.requestedType));
    if (ctx.requestedType == di::KeyOf<FrameSetting>()) return std::make_shared<FrameSetting>();
    return std::make_shared<AssetSetting>();
  });
  std::vector<std::string> names;
  for (const auto* t : scan.types()) names.push_back(t->name());
  EXPECT_EQ(names, (std::vector<std::string>{"FrameSetting", "AssetSetting"}));

  EXPECT_NE(c.Resolve<AssetSetting>(), nullptr);
  EXPECT_NE(c.Resolve<FrameSetting>(), nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"AssetSetting", "FrameSetting"}));
  // Each class is bound to itself only.
  EXPECT_TRUE(c.ResolveAll<ISetting>().empty());
}

TEST_F(ContainerTest, ResolveAllFollowsBindingOrderAndIsEmptyWhenUnbound) {
  EXPECT_TRUE(c.ResolveAll<IPlugin>().empty());
  c.Bind<IPlugin>().To<PluginC>().AsSingle();
  c.Bind<IPlugin>().To<PluginA>().AsTransient();
  c.BindInterfacesTo<PluginWox>().AsCached();
  std::vector<std::string> ids;
  for (auto& p : c.ResolveAll<IPlugin>()) ids.push_back(p->Id());
  EXPECT_EQ(ids, (std::vector<std::string>{"C", "A", "Wox"}));
  EXPECT_FALSE(c.HasBinding<PluginWox>());  // interfaces only, not itself
}

TEST_F(ContainerTest, MemberInjectionFillsBaseMembersFirstAndServesExistingObjects) {
  std::vector<std::string> trace;
  g_trace = &trace;
  c.Bind<IService, IOther>().To<Service>().AsSingle();
  c.Bind<ConsumerDerived>().AsTransient();
  auto made = c.Resolve<ConsumerDerived>();
  EXPECT_EQ(trace, (std::vector<std::string>{"base", "derived"}));
  EXPECT_EQ(dynamic_cast<Service*>(made->fromBase.get()), dynamic_cast<Service*>(made->fromDerived.get()));

  // An object the container did not make, seen through its base type.
  trace.clear();
  ConsumerDerived outside;
  ConsumerBase& asBase = outside;
  c.Inject(asBase);
  EXPECT_EQ(trace, (std::vector<std::string>{"base", "derived"}));
  EXPECT_NE(outside.fromDerived, nullptr);
  g_trace = nullptr;
}

TEST_F(ContainerTest, MissingBindingErrorNamesContractIdAndTarget) {
  try {
    c.Resolve<IService>("nope");
    FAIL() << "no error";
  } catch (const di::ResolveError& e) {
    EXPECT_STREQ(e.what(), "Unable to resolve 'IService' with id 'nope': no binding matches");
    EXPECT_EQ(e.contract(), "IService");
    EXPECT_EQ(e.id(), "nope");
  }
  c.Bind<Consumer>().AsTransient();
  try {
    c.Resolve<Consumer>();
    FAIL() << "no error";
  } catch (const di::ResolveError& e) {
    EXPECT_STREQ(
        e.what(),
        "Unable to resolve 'IService' without id while injecting into 'Consumer': no binding matches");
  }
}

TEST_F(ContainerTest, AmbiguousSingleResolveIsAnError) {
  c.Bind<IService>().To<Service>().AsSingle();
  c.Bind<IService>().To<SecondService>().AsSingle();
  try {
    c.Resolve<IService>();
    FAIL() << "no error";
  } catch (const di::ResolveError& e) {
    EXPECT_STREQ(e.what(),
                 "Unable to resolve 'IService' without id: 2 bindings match where exactly one was expected");
  }
  EXPECT_THROW(c.TryResolve<IService>(), di::ResolveError);
  EXPECT_EQ(c.ResolveAll<IService>().size(), 2u);
}

TEST_F(ContainerTest, AbstractConcreteCannotBeMade) {
  c.Bind<IService>().AsSingle();
  EXPECT_THROW(
      {
        try {
          c.Resolve<IService>();
        } catch (const di::ResolveError& e) {
          EXPECT_STREQ(e.what(),
                       "Unable to resolve 'IService' without id: 'IService' cannot be made: it is abstract "
                       "or has no factory");
          throw;
        }
      },
      di::ResolveError);
}

TEST_F(ContainerTest, MemberCycleResolvesToTheSameSingleButConstructorCycleFails) {
  c.Bind<Loop>().AsSingle();
  auto loop = c.Resolve<Loop>();
  EXPECT_EQ(loop->self, loop);
  loop->self.reset();

  c.Bind<CtorLoop>().AsSingle();
  try {
    c.Resolve<CtorLoop>();
    FAIL() << "no error";
  } catch (const di::ResolveError& e) {
    EXPECT_NE(std::string(e.what()).find("circular dependency while making 'CtorLoop'"), std::string::npos);
  }
}

TEST_F(ContainerTest, FailedCreationIsNotKept) {
  int attempts = 0;
  c.Bind<Logger>()
      .FromMethod([&attempts](di::InjectContext&) {
        if (++attempts == 1) throw std::runtime_error("first try fails");
        return std::make_shared<Logger>(Logger{"ok"});
      })
      .AsSingle();
  EXPECT_THROW(c.Resolve<Logger>(), std::runtime_error);
  EXPECT_EQ(c.Resolve<Logger>()->tag, "ok");
  EXPECT_EQ(c.Resolve<Logger>()->tag, "ok");
  EXPECT_EQ(attempts, 2);
}

TEST_F(ContainerTest, BindingToAContractTheClassDoesNotImplementIsRefused) {
  c.BindType(*registry.Find<PluginA>(), {di::KeyOf<IService>()});
  EXPECT_THROW(c.ResolveAll<IService>(), std::logic_error);
  EXPECT_TRUE(c.ResolveAll<IService>().empty());
}

TEST_F(ContainerTest, NonLazyIsRecordedAndMadeOnlyWhenAsked) {
  int made = 0;
  c.Bind<Logger>().AsSingle().NonLazy().OnInstantiated<Logger>(
      [&made](di::InjectContext&, Logger&) { ++made; });
  c.Bind<Service>().AsSingle();
  EXPECT_EQ(made, 0);
  bool eagerSeen = false;
  for (const auto* b : c.Bindings())
    if (b->concrete == di::KeyOf<Logger>()) eagerSeen = b->eager;
  EXPECT_TRUE(eagerSeen);
  c.CreateEagerObjects();
  c.CreateEagerObjects();
  EXPECT_EQ(made, 1);
}

TEST_F(ContainerTest, LifecycleContractsBindAsNamedInterfaces) {
  c.BindInterfacesAndSelfTo<Context>().AsSingle();
  std::vector<std::string> names;
  for (auto k : c.Bindings().back()->contracts) names.push_back(c.NameOf(k));
  EXPECT_EQ(names, (std::vector<std::string>{"Context", "IInitializable", "IDisposable", "ITickable"}));
  EXPECT_EQ(dynamic_cast<Context*>(c.Resolve<di::ITickable>().get()), c.Resolve<Context>().get());
}

class PlainInstaller : public di::Installer {
 public:
  void InstallBindings() override { GetContainer().Bind<IService>().To<Service>().AsSingle(); }
};

class ArgumentInstaller : public di::Installer {
 public:
  explicit ArgumentInstaller(std::vector<std::string> ids) : ids_(std::move(ids)) {}
  void InstallBindings() override {
    for (const auto& id : ids_) GetContainer().Bind<IPlugin>().To<PluginA>().WithId(id).AsTransient();
  }

 private:
  std::vector<std::string> ids_;
};

class InjectedInstaller : public di::Installer {
 public:
  std::shared_ptr<IService> service;
  void InstallBindings() override {
    if (service->Name() == "service") GetContainer().Bind<IPlugin>().To<PluginWox>().AsSingle();
  }
};

TEST_F(ContainerTest, InstallersWithAndWithoutArgumentAndFoundByScan) {
  registry.Module("com.zuvanti.test")
      .Class<InjectedInstaller>("InjectedInstaller", "Test")
      .Base<di::Installer>()
      .Members([](InjectedInstaller& self, di::Injector& in) { self.service = in.Get<IService>(); });
  c.Install<PlainInstaller>();
  c.Install<ArgumentInstaller>(std::vector<std::string>{"x", "y"});
  EXPECT_EQ(c.Resolve<IService>()->Name(), "service");
  EXPECT_EQ(c.Resolve<IPlugin>("y")->Id(), "A");

  c.InstallType(*registry.Find<InjectedInstaller>());
  EXPECT_EQ(c.Resolve<IPlugin>()->Id(), "Wox");
  EXPECT_THROW(c.InstallType(*registry.Find<Service>()), std::logic_error);
}

TEST(ProjectContainer, IsMadeOnFirstUseAndResettable) {
  di::Container& first = di::Container::Project();
  EXPECT_EQ(&first, &di::Container::Project());
  EXPECT_EQ(&first.registry(), &di::TypeRegistry::Program());
  first.Bind<Logger>().AsSingle();
  di::Container::ResetProject();
  EXPECT_FALSE(di::Container::Project().HasBinding<Logger>());
  di::Container::ResetProject();
}

struct Ping {
  int value = 0;
};

TEST(SignalBus, DeliversDeclaredSignalsInSubscriptionOrder) {
  di::TypeRegistry r;
  di::Container c(r);
  di::InstallSignalBus(c);
  auto bus = c.Resolve<di::SignalBus>();
  EXPECT_EQ(bus, c.Resolve<di::SignalBus>());
  EXPECT_THROW(bus->Fire(Ping{1}), std::logic_error);
  bus->DeclareSignal<Ping>();
  std::vector<int> got;
  auto first = bus->Subscribe<Ping>([&got](const Ping& p) { got.push_back(p.value); });
  bus->Subscribe<Ping>([&got](const Ping& p) { got.push_back(p.value * 10); });
  bus->Fire(Ping{2});
  EXPECT_TRUE(bus->Unsubscribe<Ping>(first));
  EXPECT_FALSE(bus->Unsubscribe<Ping>(first));
  bus->Fire(Ping{3});
  EXPECT_EQ(got, (std::vector<int>{2, 20, 30}));
}

}  // namespace
