/*
 * Measures the message first, then serializes it into a string of that length, reporting either
 * failure as an exception.
 */
#include "tessel/zu_proto_utils.h"

#include <climits>
#include <stdexcept>

namespace Zuvanti::Tessel::Core {

std::string ZuProtoUtils::EncodeMessage(const google::protobuf::MessageLite& pbInstance) {
  const std::size_t size = pbInstance.ByteSizeLong();
  // SerializeToArray takes its size as an int, so this test must come before the cast below.
  if (size > static_cast<std::size_t>(INT_MAX))
    throw std::length_error(pbInstance.GetTypeName() + " is too large to encode: " + std::to_string(size) +
                            " bytes");
  std::string bytes(size, '\0');
  if (!pbInstance.SerializeToArray(bytes.data(), static_cast<int>(size)))
    throw std::runtime_error("cannot encode " + pbInstance.GetTypeName());
  return bytes;
}

}  // namespace Zuvanti::Tessel::Core
