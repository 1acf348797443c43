// A message as the bytes of a request body, written through the message
// base class into a buffer of exactly its encoded size.
//
//   std::string body = ZuProtoUtils::EncodeMessage(loginReq);
//   netio::HttpClient::Send(netio::HttpRequest::Post(url, std::move(body)));
//
// Any thread.
#pragma once

#include <google/protobuf/message_lite.h>

#include <string>

namespace Zuvanti::Tessel::Core {

class ZuProtoUtils {
 public:
  // The message's standard wire encoding. A message too large to encode (2 GiB
  // or more) is std::length_error.
  static std::string EncodeMessage(const google::protobuf::MessageLite& pbInstance);
};

}  // namespace Zuvanti::Tessel::Core
