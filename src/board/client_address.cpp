/*
 * Brings address texts to one spelling and picks the address a request is counted under.
 * clientAddress puts both the peer and the last forwarded address through canonicalAddress, so
 * that its search of the proxy list compares like with like.
 */
#include "board/client_address.h"

#include <arpa/inet.h>

#include <algorithm>

namespace board {

std::optional<std::string> canonicalAddress(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  // INET6_ADDRSTRLEN is 46 and counts the closing zero, so an address has at most 45 characters.
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN)
    return std::nullopt;
  const std::string spelled(text);
  char out[INET6_ADDRSTRLEN] = "";
  in_addr v4{};
  if (inet_pton(AF_INET, spelled.c_str(), &v4) == 1) {
    inet_ntop(AF_INET, &v4, out, sizeof out);
    return std::string(out);
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, spelled.c_str(), &v6) != 1)
    return std::nullopt;
  // A mapped address carries the IPv4 one in the last 4 of its 16 bytes.
  if (IN6_IS_ADDR_V4MAPPED(&v6))
    inet_ntop(AF_INET, &v6.s6_addr[12], out, sizeof out);
  else
    inet_ntop(AF_INET6, &v6, out, sizeof out);
  return std::string(out);
}

std::string clientAddress(const std::string &peer,
                          const std::vector<std::string> &forwardedFor,
                          const std::vector<std::string> &proxies) {
  const std::optional<std::string> from = canonicalAddress(peer);
  // A peer that is no IP address is returned as it came.
  if (!from || forwardedFor.empty() ||
      std::find(proxies.begin(), proxies.end(), *from) == proxies.end())
    return from.value_or(peer);
  const std::string &line = forwardedFor.back();
  const std::size_t comma = line.rfind(',');
  const std::optional<std::string> last = canonicalAddress(
      comma == std::string::npos ? line : line.substr(comma + 1));
  // A proxy that sent no address it can stand by: the proxy's own bucket.
  return last.value_or(*from);
}

} // namespace board
