// Object factories: IZuFactory<T> makes objects; ZuConstructorFactory<T>
// calls a constructor of T with preset arguments.
//
//   auto factory = std::make_shared<ZuConstructorFactory<std::string>>();
//   factory->WithArgs(std::size_t{8192}, 'x');   // replaces earlier arguments
//   std::unique_ptr<std::string> s = factory->Create();
//
// A factory is configured once and then only used to create; it is not locked.
#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ZuFramework {

template <class T>
class IZuFactory {
 public:
  virtual ~IZuFactory() = default;
  virtual std::unique_ptr<T> Create() = 0;
};

template <class T>
class ZuConstructorFactory : public IZuFactory<T> {
 public:
  // The constructor without arguments of T.
  // The constructor without arguments of T (a T without one needs WithArgs
  // before Create).
  ZuConstructorFactory() {
    if constexpr (std::is_default_constructible_v<T>) _create = [] { return std::make_unique<T>(); };
  }

  // The constructor of T whose parameters take exactly these arguments; the
  // declared argument types pick it at compile time.
  template <class... Args>
  ZuConstructorFactory& WithArgs(Args... args) {
    _create = [tuple = std::make_tuple(std::move(args)...)]() {
      return std::apply([](const auto&... a) { return std::make_unique<T>(a...); }, tuple);
    };
    return *this;
  }

  // Null when no constructor has been chosen.
  std::unique_ptr<T> Create() override { return _create ? _create() : nullptr; }

 private:
  std::function<std::unique_ptr<T>()> _create;
};

}  // namespace ZuFramework
