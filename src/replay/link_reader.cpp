/*
 * Turns a share link into a header and events, and back again, with zlib doing the compression.
 * Reading goes through base64url text, raw deflate data and packed bytes in that order, and the
 * first stage that fails ends it with a reason. linkFragment runs the same stages backwards. The
 * two public readers share readFragment and differ in how they word a failure. Nothing is kept
 * between calls.
 */
#include "replay/link_reader.h"

#include "replay/share_link.h"

#include <zlib.h>

namespace replay {

namespace {

// What is wrong with a link: with the link itself (its text, its deflate
// data), or with the packed recording it unpacks to, which words its own
// refusal.
enum class Fault { None, Link, Recording };

Fault linkFault(std::string &why, const std::string &what) {
  why = what;
  return Fault::Link;
}

// Inflates raw deflate data, never past `most` bytes of output.
Fault inflateAtMost(std::string_view in, std::size_t most, std::string &out,
                    std::string &why) {
  z_stream stream{};
  // -15: raw deflate, no zlib or gzip wrapper, the largest window.
  if (inflateInit2(&stream, -15) != Z_OK)
    return linkFault(why, "cannot start inflating");
  // One byte of room beyond the cap tells output of exactly `most` bytes, which is accepted, from
  // output that would go on past it.
  out.assign(most + 1, '\0');
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  const std::size_t made = out.size() - stream.avail_out;
  const bool used = stream.avail_in == 0;
  inflateEnd(&stream);
  // Comes before the look at `result`: inflate stops short of the stream's end when its output
  // room runs out, and that must be reported as too long, not as damaged.
  if (made > most)
    return linkFault(why, "it unpacks to more than " + std::to_string(most) +
                              " bytes");
  if (result != Z_STREAM_END)
    return linkFault(why, "its data does not inflate (cut short or damaged)");
  if (!used)
    return linkFault(why, "it has data past its end");
  out.resize(made);
  return Fault::None;
}

// Each step's cap is checked before the step decodes anything.
Fault readFragment(std::string_view fragment, ScriptHeader &header,
                   std::vector<Event> &events, std::string &why) {
  if (fragment.size() > kMostLinkChars)
    return linkFault(why, "its recording is longer than " +
                              std::to_string(kMostLinkChars) + " characters");
  std::string deflated;
  // Empty text would decode without complaint to no bytes, so it is refused here.
  if (fragment.empty() || !fromBase64Url(fragment, deflated))
    return linkFault(why, "its recording is not base64url text");
  std::string packed;
  if (const Fault fault =
          inflateAtMost(deflated, kMostPackedBytes, packed, why);
      fault != Fault::None)
    return fault;
  if (!unpackRecording(packed, header, events, why))
    return Fault::Recording;
  return Fault::None;
}

} // namespace

bool readShareLink(std::string_view link, ScriptHeader &header,
                   std::vector<Event> &events, std::string &error) {
  std::string_view fragment;
  std::string why = "it has no \"#watch=\" part";
  const Fault fault = watchFragment(link, fragment)
                          ? readFragment(fragment, header, events, why)
                          : Fault::Link;
  // The recording's own refusal is already worded in full, so only a link fault gets the prefix.
  // On success `error` is left as it was.
  if (fault == Fault::Link)
    error = "the link holds no recording: " + why;
  else if (fault == Fault::Recording)
    error = why;
  return fault == Fault::None;
}

bool readLinkFragment(std::string_view fragment, ScriptHeader &header,
                      std::vector<Event> &events, std::string &why) {
  return readFragment(fragment, header, events, why) == Fault::None;
}

std::string linkFragment(const ScriptHeader &header,
                         const std::vector<Event> &events) {
  return toBase64Url(deflateForLink(packRecording(header, events)));
}

std::string deflateForLink(std::string_view bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8,
               Z_DEFAULT_STRATEGY);
  // deflateBound gives the largest size this stream's settings can produce, so one deflate call
  // with Z_FINISH has room to end the stream; the slack is cut off afterwards.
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
