#include "launch/native_receiver.h"

#include "engine/object.h"

namespace ZuFramework {

void NativeReceiver::Awake() {
  engine::DontDestroyOnLoad(gameObject());
}

}  // namespace ZuFramework
