// Percent-encoding of a value placed in a URL query, such as an access token
// after "AccessToken=".
//
//   std::string url = root + "/pull?AccessToken=" + netio::EncodeQueryValue(token);
#pragma once

#include <string>
#include <string_view>

namespace netio {

// Keeps the unreserved characters (A-Z a-z 0-9 - . _ ~) and writes every other
// byte as "%" and two upper-case hexadecimal digits, so that "&", "=", "#",
// "+", "%", spaces and bytes of UTF-8 sequences cannot change the query.
std::string EncodeQueryValue(std::string_view value);

}  // namespace netio
