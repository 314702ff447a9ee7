#include "board/site.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace board {

namespace {

bool readWhole(const std::filesystem::path &path, std::string &bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return static_cast<bool>(in) || in.eof();
}

// Whether an Accept-Encoding list takes this coding (q=0 refuses it).
bool accepts(std::string_view list, std::string_view coding) {
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string_view::npos)
      end = list.size();
    std::string_view item = list.substr(at, end - at);
    const std::size_t semi = item.find(';');
    std::string_view name = item.substr(0, semi);
    while (!name.empty() && name.front() == ' ')
      name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
      name.remove_suffix(1);
    if (name == coding) {
      if (semi == std::string_view::npos)
        return true;
      std::string_view q = item.substr(semi + 1);
      while (!q.empty() && q.front() == ' ')
        q.remove_prefix(1);
      return !(q.starts_with("q=0") &&
               q.find_first_of("123456789") == std::string_view::npos);
    }
    at = end + 1;
  }
  return false;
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
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec))
      continue;
    const fs::path &path = it->path();
    const std::string ext = path.extension().string();
    if (ext == ".gz" || ext == ".br")
      continue;
    SiteFile file;
    if (!readWhole(path, file.plain)) {
      error = "cannot read " + path.string();
      return false;
    }
    file.type = contentTypeOf(path.filename().string());
    std::string packed;
    if (readWhole(path.string() + ".gz", packed))
      file.gzip = packed;
    if (readWhole(path.string() + ".br", packed))
      file.brotli = packed;
    file.etag = "\"" +
                std::to_string(std::hash<std::string>{}(file.plain) ^
                               file.plain.size()) +
                "\"";
    files_["/" + fs::relative(path, dir).generic_string()] = std::move(file);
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

const SiteFile *Site::find(std::string_view path) const {
  if (path == "/")
    path = "/index.html";
  const auto at = files_.find(path);
  return at == files_.end() ? nullptr : &at->second;
}

Chosen Site::choose(const SiteFile &file, std::string_view acceptEncoding) {
  if (file.brotli && accepts(acceptEncoding, "br"))
    return {&*file.brotli, "br"};
  if (file.gzip && accepts(acceptEncoding, "gzip"))
    return {&*file.gzip, "gzip"};
  return {&file.plain, nullptr};
}

} // namespace board
