// Percent-encoding of query values.
#include "netio/query_encoding.h"

#include <gtest/gtest.h>

namespace netio {
namespace {

TEST(QueryEncoding, KeepsUnreservedCharactersAndEncodesEveryOtherByte) {
  struct Case {
    std::string value;
    const char* encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a&b=c", "a%26b%3Dc"},
      {"a b+c%d#e?f/g", "a%20b%2Bc%25d%23e%3Ff%2Fg"},
      {"é", "%C3%A9"},
      {std::string("\0\xff", 2), "%00%FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeQueryValue(c.value), c.encoded) << c.value;
}

}  // namespace
}  // namespace netio
