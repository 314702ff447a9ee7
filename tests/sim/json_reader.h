// A strict reader for the trace lines: any text that is not valid JSON (bad
// escapes, raw control characters, broken UTF-8, trailing bytes) is refused,
// so the tests also check that every line the simulator writes is JSON.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace simtest {

// A parsed value, where type tells which of the other fields count. A default one is Null, and the
// reader relies on being given such a fresh value to fill.
struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string text; // a string's value, or a number as written
  // Elements of an array or values of an object; for an object, items[i] belongs to keys[i].
  std::vector<Json> items;
  std::vector<std::string> keys; // an object's keys, one per item

  bool isNull() const { return type == Type::Null; }
  bool has(std::string_view key) const {
    for (const std::string &k : keys)
      if (k == key)
        return true;
    return false;
  }
  // A missing key fails the test but does not stop it: the caller gets a Null value, on which
  // further lookups fail in the same way without reading out of bounds.
  const Json &operator[](std::string_view key) const {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key)
        return items[i];
    ADD_FAILURE() << "no field " << key;
    return missing();
  }
  const Json &operator[](std::size_t index) const {
    if (index < items.size())
      return items[index];
    ADD_FAILURE() << "no element " << index << " of " << items.size();
    return missing();
  }
  std::size_t size() const { return items.size(); }
  // The value goes through a double, so whole numbers are exact up to 2^53 and a fraction is cut
  // off.
  std::int64_t integer() const {
    EXPECT_EQ(type, Type::Number);
    return static_cast<std::int64_t>(number);
  }
  const std::string &str() const {
    EXPECT_EQ(type, Type::String);
    return text;
  }

private:
  // Static, so the reference handed out stays valid after the lookup returns.
  static const Json &missing() {
    static const Json none;
    return none;
  }
};

// A recursive descent parser over one text. at_ only moves forward, and the first problem ends the
// whole read. It keeps a view, so the text must outlive the reader.
class JsonReader {
public:
  explicit JsonReader(std::string_view text) : s_(text) {}

  // Takes exactly one value with optional space around it. For "1 2" the value ends after the 1,
  // and the error is "trailing bytes at byte 2". After a failure, out may be partly filled.
  bool read(Json &out, std::string &error) {
    if (!value(out, 0))
      return fail(error);
    skipSpace();
    if (at_ != s_.size()) {
      problem_ = "trailing bytes";
      return fail(error);
    }
    return true;
  }

private:
  bool fail(std::string &error) {
    error = problem_ + " at byte " + std::to_string(at_);
    return false;
  }
  // Returns false so that a caller can record the problem and give up in one statement.
  bool bad(const char *what) {
    problem_ = what;
    return false;
  }
  void skipSpace() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' ||
                               s_[at_] == '\n' || s_[at_] == '\r'))
      ++at_;
  }
  bool literal(std::string_view word) {
    // substr() shortens at the end of the text, so a cut-off "nul" compares unequal instead of
    // reading past the end.
    if (s_.substr(at_, word.size()) != word)
      return bad("unknown word");
    at_ += word.size();
    return true;
  }
  bool digits() {
    const std::size_t start = at_;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9')
      ++at_;
    return at_ > start || bad("digit expected");
  }
  bool number(Json &out) {
    const std::size_t start = at_;
    if (s_[at_] == '-')
      ++at_;
    // A leading 0 stands alone: "01" ends after the 0, and the 1 left over is refused by whoever
    // reads on.
    if (at_ < s_.size() && s_[at_] == '0')
      ++at_;
    else if (!digits())
      return false;
    // The comma steps over the point before digits() runs, so "1." is refused for want of a digit.
    if (at_ < s_.size() && s_[at_] == '.' && (++at_, !digits()))
      return false;
    if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
      ++at_;
      if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-'))
        ++at_;
      if (!digits())
        return false;
    }
    out.type = Json::Type::Number;
    out.text = std::string(s_.substr(start, at_ - start));
    // strtod() needs a terminated string, which the view does not promise; hence the copy in text.
    out.number = std::strtod(out.text.c_str(), nullptr);
    return true;
  }
  // Reads exactly four digits, each shifting the earlier ones up by four bits: "00e9" gives 0xe9.
  bool hex4(std::uint32_t &v) {
    if (at_ + 4 > s_.size())
      return bad("short \\u escape");
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[at_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= std::uint32_t(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= std::uint32_t(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= std::uint32_t(c - 'A' + 10);
      else
        return bad("bad \\u escape");
    }
    return true;
  }
  // Encodes a code point in one to four bytes, e.g. 0xe9 becomes c3 a9. Surrogates must be ruled
  // out by the caller.
  static void putUtf8(std::string &out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xc0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
      out += char(0xe0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3f));
      out += char(0x80 | (cp & 0x3f));
    } else {
      out += char(0xf0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3f));
      out += char(0x80 | ((cp >> 6) & 0x3f));
      out += char(0x80 | (cp & 0x3f));
    }
  }
  // Copies one raw UTF-8 character, refusing anything malformed.
  bool rawCharacter(std::string &out) {
    const auto b = [&](std::size_t i) {
      return static_cast<unsigned char>(s_[at_ + i]);
    };
    const unsigned char lead = b(0);
    // The lead byte sets the length. 0x80 to 0xbf can only continue a character, 0xc0 and 0xc1
    // could only begin overlong forms, and 0xf5 upwards would pass 0x10ffff.
    std::size_t n = lead < 0x80   ? 1
                    : lead < 0xc2 ? 0
                    : lead < 0xe0 ? 2
                    : lead < 0xf0 ? 3
                    : lead < 0xf5 ? 4
                                  : 0;
    if (n == 0 || at_ + n > s_.size())
      return bad("bad UTF-8");
    // The mask keeps the payload bits of the lead byte: 0x1f for two bytes, 0x0f for three, 0x07
    // for four.
    std::uint32_t cp = n == 1 ? lead : lead & (0xff >> (n + 1));
    for (std::size_t i = 1; i < n; ++i) {
      if ((b(i) & 0xc0) != 0x80)
        return bad("bad UTF-8");
      cp = cp << 6 | (b(i) & 0x3f);
    }
    // Smallest code point that needs n bytes. e0 80 80 decodes to 0, below 0x800, and is refused
    // as overlong.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
      return bad("bad UTF-8");
    out.append(s_.substr(at_, n));
    at_ += n;
    return true;
  }
  // Starts on the opening quote and ends past the closing one, appending the decoded text to out.
  // Serves both string values and object keys.
  bool string(std::string &out) {
    ++at_; // the opening quote
    while (true) {
      if (at_ >= s_.size())
        return bad("unterminated string");
      // Unsigned, because a plain char may be negative for bytes from 0x80 up and would then pass
      // for a control character below.
      const auto c = static_cast<unsigned char>(s_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20)
        return bad("raw control character in a string");
      if (c != '\\') {
        if (!rawCharacter(out))
          return false;
        continue;
      }
      if (++at_ >= s_.size())
        return bad("unterminated escape");
      const char e = s_[at_++];
      switch (e) {
      case '"':
      case '\\':
      case '/':
        out += e;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        std::uint32_t cp;
        if (!hex4(cp))
          return false;
        if (cp >= 0xdc00 && cp <= 0xdfff)
          return bad("lone low surrogate");
        if (cp >= 0xd800 && cp <= 0xdbff) {
          std::uint32_t low;
          // The second half must follow at once. low is looked at only after hex4() has filled it.
          if (s_.substr(at_, 2) != "\\u" || (at_ += 2, !hex4(low)) ||
              low < 0xdc00 || low > 0xdfff)
            return bad("lone high surrogate");
          // Each half carries ten bits: d83d and de00 give 0x10000 + 0xf400 + 0x200 = 0x1f600.
          cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
        }
        putUtf8(out, cp);
        break;
      }
      default:
        return bad("unknown escape");
      }
    }
  }
  bool value(Json &out, int depth) {
    // Limits the recursion: the outermost value has depth 0, so depth 64 is the last one accepted.
    if (depth > 64)
      return bad("nested too deep");
    skipSpace();
    if (at_ >= s_.size())
      return bad("value expected");
    const char c = s_[at_];
    // The type needs no setting, since a fresh value is already Null.
    if (c == 'n')
      return literal("null");
    if (c == 't' || c == 'f') {
      out.type = Json::Type::Bool;
      out.boolean = c == 't';
      return literal(c == 't' ? "true" : "false");
    }
    if (c == '"') {
      out.type = Json::Type::String;
      return string(out.text);
    }
    if (c == '-' || (c >= '0' && c <= '9'))
      return number(out);
    if (c != '[' && c != '{')
      return bad("value expected");
    const bool object = c == '{';
    out.type = object ? Json::Type::Object : Json::Type::Array;
    ++at_;
    skipSpace();
    const char close = object ? '}' : ']';
    // Only here may the closing bracket come without a value before it; after a comma the loop
    // demands another, so "[1,]" is refused.
    if (at_ < s_.size() && s_[at_] == close) {
      ++at_;
      return true;
    }
    while (true) {
      if (object) {
        skipSpace();
        if (at_ >= s_.size() || s_[at_] != '"')
          return bad("key expected");
        std::string key;
        if (!string(key))
          return false;
        // Lookup returns the first match, so a second value under the same key would go unseen.
        if (out.has(key))
          return bad("repeated key");
        out.keys.push_back(std::move(key));
        skipSpace();
        if (at_ >= s_.size() || s_[at_++] != ':')
          return bad("':' expected");
      }
      out.items.emplace_back();
      // The nested call adds to the new item's own list, not to this one, so the reference stays
      // valid.
      if (!value(out.items.back(), depth + 1))
        return false;
      skipSpace();
      if (at_ >= s_.size())
        return bad("unterminated array or object");
      const char next = s_[at_++];
      if (next == close)
        return true;
      if (next != ',')
        return bad("',' expected");
    }
  }

  std::string_view s_;
  std::size_t at_ = 0;
  std::string problem_;
};

// One trace: every line read as JSON; a line that is not fails the test.
inline std::vector<Json> readTrace(std::string_view text) {
  std::vector<Json> lines;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    // The rest after the last newline is not parsed; a trace cut short in mid-line fails here.
    // Empty text gives no lines and no failure.
    if (end == std::string_view::npos) {
      ADD_FAILURE() << "trace line " << number << " has no newline";
      break;
    }
    Json line;
    std::string error;
    if (!JsonReader(text.substr(0, end)).read(line, error))
      ADD_FAILURE() << "trace line " << number << ": " << error;
    // A line that failed is kept too, so lines[i] stays trace line i + 1.
    lines.push_back(std::move(line));
    text.remove_prefix(end + 1);
  }
  return lines;
}

} // namespace simtest
