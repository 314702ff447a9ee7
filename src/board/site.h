// The web release served from the board's own origin: every file read once
// at start, with the .gz and .br copies the release made beside it, and
// the copy a request takes chosen by its Accept-Encoding.
#pragma once

#include "platform/net/byte_range.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace board {

// One coding of a file, with its own ETag: a cache that kept the gzip copy
// must never be told it holds the brotli one.
struct SiteBody {
  std::string bytes;
  std::string etag; // quoted
};

struct SiteFile {
  std::string type; // Content-Type
  SiteBody plain;
  std::optional<SiteBody> gzip;
  std::optional<SiteBody> brotli;
};

struct Chosen {
  const SiteBody *body;
  const char *encoding; // nullptr for none
};

class Site {
public:
  // Reads every file under `dir`; false with `error` when it cannot. A link
  // whose file is outside `dir` is left out, and named in skipped().
  bool load(const std::string &dir, std::string &error);
  // The file a URL path names ("/" is index.html), or nullptr.
  const SiteFile *find(std::string_view path) const;
  static Chosen choose(const SiteFile &file, std::string_view acceptEncoding);
  bool empty() const { return files_.empty(); }
  const std::vector<std::string> &skipped() const { return skipped_; }
  // Whether [bytes, bytes + size) lies in one of the files' bodies, which
  // live as long as the Site.
  bool holds(const char *bytes, std::size_t size) const;

private:
  std::map<std::string, SiteFile, std::less<>> files_;
  std::vector<std::string> skipped_;
};

std::string contentTypeOf(std::string_view name);

// If-None-Match: "*", or a list of entity tags compared weakly (W/"x" is
// "x").
bool noneMatchHits(std::string_view ifNoneMatch, std::string_view etag);

} // namespace board
