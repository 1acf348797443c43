#include "launch/http_request_sender.h"

namespace ZuFramework {

void HTTPRequestSender::Awake() {
  s_instance = this;
}

void HTTPRequestSender::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
