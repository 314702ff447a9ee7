#include "sim/json.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string floatText(float value) {
  std::string out;
  sim::appendFloat(out, value);
  return out;
}

std::string stringText(std::string_view text) {
  std::string out;
  sim::appendString(out, text);
  return out;
}

TEST(JsonTest, FloatsKeepTheirExactValue) {
  const struct {
    float value;
    const char *text;
  } cases[] = {
      {2.0f, "2"},
      {-6.0f, "-6"},
      {0.0f, "0"},
      {-0.0f, "-0.0"},
      {0.1f, "0.10000000149011612"},
      {std::numeric_limits<float>::denorm_min(), "1.401298464324817e-45"},
      {std::numeric_limits<float>::max(), "3.4028234663852886e+38"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(floatText(c.value), c.text) << c.value;
}

// Whatever bits a speed holds, reading the text back as a double gives the
// float's value exactly.
TEST(JsonTest, FloatsReadBackExactly) {
  std::mt19937 bits(20240601);
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t raw = bits();
    float value;
    std::memcpy(&value, &raw, sizeof value);
    if (!std::isfinite(value))
      continue;
    const std::string text = floatText(value);
    const double back = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(back, static_cast<double>(value)) << text;
    ASSERT_EQ(std::signbit(back), std::signbit(value)) << text;
  }
}

#if defined(__cpp_lib_to_chars)
// The WebAssembly build writes its floats with shortestDecimal, as its
// standard library has no std::to_chars for double; its traces must match
// this build's byte for byte. Where the choice between fixed and scientific
// notation turns (1e-04 against 0.001, 1e+16 against 123456789012345680),
// at every power of two, and for random bits of floats and of doubles.
TEST(JsonTest, ShortestDecimalWritesWhatToCharsWrites) {
  const auto same = [](double value) {
    char expected[40];
    char got[40];
    const char *expectedEnd =
        std::to_chars(expected, expected + sizeof expected, value).ptr;
    const char *gotEnd = sim::shortestDecimal(got, value);
    return std::string_view(expected, expectedEnd) ==
           std::string_view(got, gotEnd);
  };
  const double cases[] = {0.0,
                          1.0,
                          -2.5,
                          0.1,
                          0.0001,
                          0.001,
                          0.00012,
                          1e-5,
                          12e-5,
                          1e15,
                          1e16,
                          1.5e16,
                          1e17,
                          123e20,
                          1e21,
                          1e22,
                          100.0,
                          1234567.0,
                          1e-300,
                          5e-324,
                          1.7976931348623157e308,
                          0.30000000000000004,
                          123456789012345680.0};
  for (double value : cases) {
    EXPECT_TRUE(same(value)) << value;
    EXPECT_TRUE(same(-value)) << -value;
  }
  // At a power of two the doubles just below lie twice as close as those
  // above, so the nearest digits may not read back where the next ones up do.
  for (int exponent = -1074; exponent <= 1023; ++exponent) {
    const double power = std::ldexp(1.0, exponent);
    EXPECT_TRUE(same(power)) << "2^" << exponent;
  }
  std::mt19937_64 bits(20261216);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t raw = bits();
    const auto raw32 = static_cast<std::uint32_t>(raw);
    float single;
    std::memcpy(&single, &raw32, sizeof single);
    double wide;
    std::memcpy(&wide, &raw, sizeof wide);
    if (std::isfinite(single)) {
      ASSERT_TRUE(same(single)) << single;
    }
    if (std::isfinite(wide)) {
      ASSERT_TRUE(same(wide)) << wide;
    }
  }
}
#endif

TEST(JsonTest, StringsAreEscapedAndStayValidUtf8) {
  const struct {
    const char *name;
    std::string_view text;
    const char *json;
  } cases[] = {
      {"plain", "TIME: 0 / 90", R"("TIME: 0 / 90")"},
      {"quote and backslash", R"(a"b\c)", R"("a\"b\\c")"},
      {"named controls", "\n\r\t", R"("\n\r\t")"},
      {"other controls", std::string_view("\x00\x01\x1f", 3),
       R"("\u0000\u0001\u001f")"},
      {"delete passes", "\x7f", "\"\x7f\""},
      {"japanese passes", "ハイスコア　12", "\"ハイスコア　12\""},
      {"four bytes pass", "\xf0\x9f\x90\x9f", "\"\xf0\x9f\x90\x9f\""},
      {"cut inside a character", "ア\xe3\x82", R"("ア\ufffd\ufffd")"},
      {"lone continuation", "\x80x", R"("\ufffdx")"},
      {"overlong slash", "\xc0\xaf", R"("\ufffd\ufffd")"},
      {"overlong three bytes", "\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd")"},
      {"surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"invalid lead", "\xff", R"("\ufffd")"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(stringText(c.text), c.json) << c.name;
}

} // namespace
