// Who a request is from, for the rate limits: the connection's address,
// unless that is a proxy the operator named, whose X-Forwarded-For then says.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace board {

// An IP address written one way ("::ffff:10.0.0.1" is "10.0.0.1"), or
// nullopt when the text is none.
std::optional<std::string> canonicalAddress(std::string_view text);

// `peer` is the connection's address; `forwardedFor` the X-Forwarded-For
// lines in the order they came; `proxies` canonical addresses. Only a proxy
// is believed, and only in the last address it appended: what comes before
// it is the client's to make up.
std::string clientAddress(const std::string &peer,
                          const std::vector<std::string> &forwardedFor,
                          const std::vector<std::string> &proxies);

} // namespace board
