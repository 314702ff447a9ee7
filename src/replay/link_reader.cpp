#include "replay/link_reader.h"

#include "replay/share_link.h"

#include <zlib.h>

namespace replay {

namespace {

bool refuse(std::string &error, const std::string &what) {
  error = "the link holds no recording: " + what;
  return false;
}

// Inflates raw deflate data, never past `most` bytes of output.
bool inflateAtMost(std::string_view in, std::size_t most, std::string &out,
                   std::string &error) {
  z_stream stream{};
  // -15: raw deflate, no zlib or gzip wrapper, the largest window.
  if (inflateInit2(&stream, -15) != Z_OK)
    return refuse(error, "cannot start inflating");
  out.assign(most + 1, '\0');
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  const std::size_t made = out.size() - stream.avail_out;
  const bool used = stream.avail_in == 0;
  inflateEnd(&stream);
  if (made > most)
    return refuse(error,
                  "it unpacks to more than " + std::to_string(most) + " bytes");
  if (result != Z_STREAM_END)
    return refuse(error, "its data does not inflate (cut short or damaged)");
  if (!used)
    return refuse(error, "it has data past its end");
  out.resize(made);
  return true;
}

} // namespace

bool readShareLink(std::string_view link, ScriptHeader &header,
                   std::vector<Event> &events, std::string &error) {
  std::string_view fragment;
  if (!watchFragment(link, fragment))
    return refuse(error, "it has no \"#watch=\" part");
  if (fragment.size() > kMostLinkChars)
    return refuse(error, "its recording is longer than " +
                             std::to_string(kMostLinkChars) + " characters");
  std::string deflated;
  if (fragment.empty() || !fromBase64Url(fragment, deflated))
    return refuse(error, "its recording is not base64url text");
  std::string packed;
  if (!inflateAtMost(deflated, kMostPackedBytes, packed, error))
    return false;
  return unpackRecording(packed, header, events, error);
}

std::string deflateForLink(std::string_view bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8,
               Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())),
                  '\0');
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  return out;
}

} // namespace replay
