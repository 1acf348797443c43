/*
 * Prepares text for log lines without secrets: one function clears named fields of a protobuf
 * message through reflection, the other cuts token values out of a URL.
 */
#include "tessel/tessel_request.h"

#include <google/protobuf/descriptor.h>

#include "proto/message_helpers.h"

namespace Zuvanti::Tessel::Core::detail {

namespace {

constexpr const char* kSecretFields[] = {"AppSecret", "AccessToken"};
constexpr std::string_view kTokenKey = "AccessToken=";

}  // namespace

std::string TextWithoutSecrets(const google::protobuf::Message& message) {
  const google::protobuf::Descriptor* descriptor = message.GetDescriptor();
  std::unique_ptr<google::protobuf::Message> copy;
  for (const char* name : kSecretFields) {
    const google::protobuf::FieldDescriptor* field = descriptor->FindFieldByName(name);
    if (!field) continue;
    // Copied only when a listed field exists in the type, so other messages are printed without a
    // copy and the caller's message is never changed.
    if (!copy) {
      copy.reset(message.New());
      copy->CopyFrom(message);
    }
    copy->GetReflection()->ClearField(copy.get(), field);
  }
  return zuvanti::tessel::proto::ToString(copy ? *copy : message);
}

std::string UrlWithoutToken(std::string_view url) {
  std::string shown;
  shown.reserve(url.size());
  for (;;) {
    const std::size_t key = url.find(kTokenKey);
    if (key == std::string_view::npos) break;
    shown.append(url.substr(0, key + kTokenKey.size()));
    const std::size_t next = url.find('&', key + kTokenKey.size());
    // The rest keeps its "&", so "AccessToken=abc&x=1" is shown as "AccessToken=&x=1"; a token at
    // the end leaves nothing to append.
    url = next == std::string_view::npos ? std::string_view() : url.substr(next);
  }
  shown.append(url);
  return shown;
}

}  // namespace Zuvanti::Tessel::Core::detail
