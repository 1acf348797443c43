// ZuComponent: base of every engine-attached manager and service component.
// Right after construction (the engine's post-construction hook) it gets its
// own logger, tagged with the concrete class's simple name, and OnInitialize
// runs on the concrete class. Restart runs on a game restart.
//
//   class AudioPlayer : public ZuComponent {
//    public:
//     static AudioPlayer* Instance() { return s_instance; }   // set in Awake, never cleared
//     void Awake() override { s_instance = this; }
//     void Restart() override { StopAll(); }
//    private:
//     static inline AudioPlayer* s_instance = nullptr;
//   };
#pragma once

#include <memory>

#include "core/zu_logger.h"
#include "engine/component.h"

namespace ZuFramework {

class IZuComponent {
 public:
  virtual ~IZuComponent() = default;
  virtual void Restart() = 0;
};

class ZuComponent : public engine::Component, public IZuComponent {
 public:
  // The component's own logger; no prefix tag. Set before OnInitialize.
  const std::shared_ptr<IZuLogger>& Logger() const { return logger_; }

  // Game restart hook; the base does nothing. Not exposed to the scripts.
  void Restart() override {}

  // Sets Logger, then calls OnInitialize; the engine runs it once, after the
  // concrete class's constructor and before Awake.
  void PostConstruct() final;

 protected:
  // Start hook for subclasses; the base does nothing.
  virtual void OnInitialize() {}

 private:
  std::shared_ptr<IZuLogger> logger_;
};

}  // namespace ZuFramework
