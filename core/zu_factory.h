// Object factories: IZuFactory<T> makes objects; ZuConstructorFactory<T>
// calls a constructor of T, or of a type derived from T, with preset
// arguments.
//
//   auto factory = std::make_shared<ZuConstructorFactory<std::string>>();
//   factory->WithArgs(std::size_t{8192}, 'x');   // replaces earlier arguments
//   std::unique_ptr<std::string> s = factory->Create();
//   ZuConstructorFactory<Shape, Circle> circles;  // makes Circles, hands out Shapes
//
// A factory is configured once and then only used to create; it is not locked.
#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace ZuFramework {

template <class T>
class IZuFactory {
 public:
  virtual ~IZuFactory() = default;
  virtual std::unique_ptr<T> Create() = 0;
};

// D is the type constructed (T unless given); it must be T or derived from
// it. The constructor is chosen at compile time from the declared types of
// the WithArgs arguments, so a missing constructor is a build error rather
// than a run-time one.
template <class T, class D = T>
class ZuConstructorFactory : public IZuFactory<T> {
  static_assert(std::is_base_of_v<T, D>, "ZuConstructorFactory<T, D>: D must be T or derived from T");

 public:
  // The constructor without arguments of D (a D without one needs WithArgs
  // before Create).
  ZuConstructorFactory() {
    if constexpr (std::is_default_constructible_v<D>) create_ = [] { return std::make_unique<D>(); };
  }

  // The constructor of D whose parameters take exactly these arguments.
  // A later call replaces the earlier arguments.
  template <class... Args>
  ZuConstructorFactory& WithArgs(Args... args) {
    create_ = [tuple = std::make_tuple(std::move(args)...)]() {
      return std::apply([](const auto&... a) { return std::make_unique<D>(a...); }, tuple);
    };
    return *this;
  }

  // Null when no constructor has been chosen.
  std::unique_ptr<T> Create() override { return create_ ? std::unique_ptr<T>(create_()) : nullptr; }

  // The type constructed.
  std::type_index type() const { return typeid(D); }

 private:
  std::function<std::unique_ptr<D>()> create_;
};

}  // namespace ZuFramework
