/*
 * Holds a web release in memory and answers, without touching the disk again, which bytes suit a
 * request. load walks the folder and fills files_, keyed by URL path, and hashes each body for its
 * ETag; find looks a path up there, and choose picks one of that file's bodies. noneMatchHits then
 * tells whether the client already has the body with a given ETag. The pointers from find and
 * choose lead into files_, so load comes first and the Site must outlive their use.
 */
#include "board/site.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace board {

namespace {

// An empty file reads as success with no bytes: inserting an empty buffer sets the fail bit on
// `all`, not on `in`.
bool readWhole(const std::filesystem::path &path, std::string &bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return static_cast<bool>(in) || in.eof();
}

// Whether a q-value is above zero: "0", "0.", "0.000" are not; neither is
// a value that is no q-value, so that a garbled list gets the plain file.
bool qAboveZero(std::string_view q) {
  // Five characters are the longest form, as in "0.125" or "1.000"; a sixth makes the value count
  // as refused.
  if (q.empty() || q.size() > 5 || (q[0] != '0' && q[0] != '1'))
    return false;
  if (q.size() > 1 && q[1] != '.')
    return false;
  // After a leading 1 only zeros may follow, so "1.000" passes and "1.5" does not.
  for (std::size_t i = 2; i < q.size(); ++i)
    if (q[i] < '0' || q[i] > '9' || (q[0] == '1' && q[i] != '0'))
      return false;
  return q[0] == '1' || q.find_first_of("123456789") != std::string_view::npos;
}

// Whether an Accept-Encoding list takes this coding: its own item if it has
// one, else "*"; names and the q parameter in any case, q=0 refusing.
bool accepts(std::string_view list, std::string_view coding) {
  // Kept apart because an item naming the coding outweighs "*" wherever it stands: "gzip;q=0, *"
  // refuses gzip yet takes br.
  std::optional<bool> named;
  std::optional<bool> any;
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string_view::npos)
      end = list.size();
    const std::string_view item = list.substr(at, end - at);
    at = end + 1;
    const std::size_t semi = item.find(';');
    const std::string_view name = trimmed(item.substr(0, semi));
    bool taken = true;
    // For "gzip;q=0", semi is 4, the parameter is "q=0" and taken turns false. An item without a
    // semicolon skips the loop and stays taken.
    for (std::size_t p = semi; p != std::string_view::npos;) {
      const std::size_t next = item.find(';', p + 1);
      const std::string_view param = item.substr(
          p + 1, next == std::string_view::npos ? next : next - p - 1);
      const std::size_t eq = param.find('=');
      if (eq != std::string_view::npos &&
          sameWord(trimmed(param.substr(0, eq)), "q"))
        taken = qAboveZero(trimmed(param.substr(eq + 1)));
      p = next;
    }
    // Of several items for one coding, a single accepting one is enough, so "x-gzip;q=0, gzip"
    // takes gzip.
    if (sameWord(name, coding) ||
        (coding == "gzip" && sameWord(name, "x-gzip")))
      named = named.value_or(false) || taken;
    else if (name == "*")
      any = taken;
  }
  return named ? *named : any.value_or(false);
}

// The tag depends on the bytes alone, so an unchanged file keeps it across restarts. Half the
// digest is used: 16 bytes give 32 hex digits, 34 characters with the quotes.
std::string etagOf(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(),
                 nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tag = "\"";
  for (unsigned int i = 0; i < 16 && i < size; ++i) {
    tag += kHex[digest[i] >> 4];
    tag += kHex[digest[i] & 15];
  }
  return tag + "\"";
}

// Compares whole path components, not characters: /srv/site2/a is not inside /srv/site. Both paths
// must be canonical, since a ".." or a link would not be resolved here.
bool inside(const std::filesystem::path &root,
            const std::filesystem::path &path) {
  return std::mismatch(root.begin(), root.end(), path.begin(), path.end())
             .first == root.end();
}

// Reads a file of the site, unless it is a link to somewhere outside it.
bool readInside(const std::filesystem::path &root,
                const std::filesystem::path &path, std::string &bytes,
                bool &outside) {
  std::error_code ec;
  // A path that does not exist fails here with `outside` false, which lets load tell a missing
  // packed copy from a link that leads out.
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  outside = !ec && !inside(root, real);
  return !ec && !outside && readWhole(real, bytes);
}

} // namespace

std::string contentTypeOf(std::string_view name) {
  struct Type {
    std::string_view ending;
    const char *type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".replay", "text/plain; charset=utf-8"},
  };
  // Endings match by exact case, so "A.PNG" falls through to the general binary type.
  for (const Type &t : kTypes)
    if (name.ends_with(t.ending))
      return t.type;
  return "application/octet-stream";
}

bool Site::load(const std::string &dir, std::string &error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    error = "the site " + dir + " is no folder";
    return false;
  }
  // Walked from its real path, so that a file's name in the site is its
  // path below the root as spelled there; links to folders are not
  // followed, links to files only to files inside.
  const fs::path root = fs::canonical(dir, ec);
  // increment(ec) sets ec afresh each turn, so an error from a file query in the body does not end
  // the walk, while one from the walk itself does and is reported after the loop.
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // A hidden file or folder (.git, .env) is no page of the release: an
    // operator who unpacked the site into a checkout or beside its secrets
    // would serve them.
    if (it->path().filename().string().front() == '.') {
      // Without this the walk would still go down into the hidden folder and serve the files in it
      // that have ordinary names.
      if (it->is_directory(ec))
        it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec))
      continue;
    const fs::path &path = it->path();
    const std::string ext = path.extension().string();
    // Packed copies get no URL of their own; they are picked up below with their plain file, and
    // one without a plain file is not served.
    if (ext == ".gz" || ext == ".br")
      continue;
    // With the root /srv/site, the file /srv/site/js/app.js becomes "/js/app.js", the form find
    // expects.
    const std::string name =
        "/" + path.lexically_relative(root).generic_string();
    SiteFile file;
    bool outside = false;
    // A link leading outside costs only that file; any other failed read stops the load, so a
    // release with an unreadable file is not accepted.
    if (!readInside(root, path, file.plain.bytes, outside)) {
      if (outside) {
        skipped_.push_back(name);
        continue;
      }
      error = "cannot read " + path.string();
      return false;
    }
    file.type = contentTypeOf(path.filename().string());
    file.plain.etag = etagOf(file.plain.bytes);
    std::string packed;
    // A copy that is absent or unreadable is no error: the optional stays empty and choose passes
    // over it.
    if (readInside(root, path.string() + ".gz", packed, outside))
      file.gzip = SiteBody{packed, etagOf(packed)};
    if (outside)
      skipped_.push_back(name + ".gz");
    if (readInside(root, path.string() + ".br", packed, outside))
      file.brotli = SiteBody{packed, etagOf(packed)};
    if (outside)
      skipped_.push_back(name + ".br");
    files_[name] = std::move(file);
  }
  if (ec) {
    error = "cannot read the site " + dir + ": " + ec.message();
    return false;
  }
  if (!files_.contains("/index.html")) {
    error = "the site " + dir + " has no index.html";
    return false;
  }
  return true;
}

// The path is compared whole and never reaches the file system, so one with ".." or a query string
// left on simply matches only a key spelled that way.
const SiteFile *Site::find(std::string_view path) const {
  if (path == "/")
    path = "/index.html";
  const auto at = files_.find(path);
  return at == files_.end() ? nullptr : &at->second;
}

// Brotli wins whenever it is accepted at all; the q-values are not ranked, so "gzip;q=1, br;q=0.1"
// still gets br.
Chosen Site::choose(const SiteFile &file, std::string_view acceptEncoding) {
  if (file.brotli && accepts(acceptEncoding, "br"))
    return {&*file.brotli, "br"};
  if (file.gzip && accepts(acceptEncoding, "gzip"))
    return {&*file.gzip, "gzip"};
  return {&file.plain, nullptr};
}

bool Site::holds(const char *bytes, std::size_t size) const {
  // std::less_equal orders pointers into unrelated buffers consistently, which the built-in <=
  // does not promise.
  const std::less_equal<const char *> notAfter;
  auto within = [&](const SiteBody *body) {
    return body != nullptr && notAfter(body->bytes.data(), bytes) &&
           notAfter(bytes + size, body->bytes.data() + body->bytes.size());
  };
  for (const auto &[name, file] : files_)
    if (within(&file.plain) || within(file.gzip ? &*file.gzip : nullptr) ||
        within(file.brotli ? &*file.brotli : nullptr))
      return true;
  return false;
}

bool noneMatchHits(std::string_view ifNoneMatch, std::string_view etag) {
  ifNoneMatch = trimmed(ifNoneMatch);
  if (ifNoneMatch == "*")
    return true;
  std::string_view opaque = etag;
  // The quotes come off so that the tag compares equal to list items, which are also taken without
  // theirs.
  if (opaque.size() >= 2 && opaque.front() == '"' && opaque.back() == '"')
    opaque = opaque.substr(1, opaque.size() - 2);
  std::size_t at = 0;
  while (at < ifNoneMatch.size()) {
    const char c = ifNoneMatch[at];
    if (c == ' ' || c == '\t' || c == ',') {
      ++at;
      continue;
    }
    if (ifNoneMatch.substr(at, 2) == "W/")
      at += 2;
    std::string_view tag;
    // A quoted tag is read up to its closing quote, since a comma may be part of it; an unclosed
    // one ends the search without a match.
    if (at < ifNoneMatch.size() && ifNoneMatch[at] == '"') {
      const std::size_t close = ifNoneMatch.find('"', at + 1);
      if (close == std::string_view::npos)
        return false;
      tag = ifNoneMatch.substr(at + 1, close - at - 1);
      at = close + 1;
    } else {
      // Unquoted tags are accepted too and run to the next comma; min turns "no comma found" into
      // the end of the list.
      const std::size_t comma =
          std::min(ifNoneMatch.find(',', at), ifNoneMatch.size());
      tag = trimmed(ifNoneMatch.substr(at, comma - at));
      at = comma;
    }
    // For the list W/"a", "b" and the ETag "b", the first turn compares a and goes on, the second
    // compares b and hits.
    if (tag == opaque)
      return true;
  }
  return false;
}

} // namespace board
