// The container's three lifecycle contracts. A class implements them to say
// it wants to be initialized once, disposed, or ticked once a frame by
// whoever drives those passes; the container itself only binds them like any
// other interface.
//
//   class ZuContext : public di::IInitializable, public di::IDisposable, public di::ITickable { ... };
#pragma once

namespace di {

class IInitializable {
 public:
  virtual ~IInitializable() = default;
  virtual void Initialize() = 0;
};

class IDisposable {
 public:
  virtual ~IDisposable() = default;
  virtual void Dispose() = 0;
};

class ITickable {
 public:
  virtual ~ITickable() = default;
  virtual void Tick() = 0;
};

}  // namespace di
