// The web release served from the board's own origin: every file read once
// at start, with the .gz and .br copies the release made beside it, and
// the copy a request takes chosen by its Accept-Encoding.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace board {

struct SiteFile {
  std::string type; // Content-Type
  std::string plain;
  std::optional<std::string> gzip;
  std::optional<std::string> brotli;
  std::string etag;
};

struct Chosen {
  const std::string *body;
  const char *encoding; // nullptr for none
};

class Site {
public:
  // Reads every file under `dir`; false with `error` when it cannot.
  bool load(const std::string &dir, std::string &error);
  // The file a URL path names ("/" is index.html), or nullptr.
  const SiteFile *find(std::string_view path) const;
  static Chosen choose(const SiteFile &file, std::string_view acceptEncoding);
  bool empty() const { return files_.empty(); }

private:
  std::map<std::string, SiteFile, std::less<>> files_;
};

std::string contentTypeOf(std::string_view name);

} // namespace board
