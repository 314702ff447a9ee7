// The board's name rule, as the board reads a name (UTF-8 from its JSON) and
// as the page asks it (the text field's UTF-16): the same name gets the same
// answer either way, and text that is no text is refused in both.
#include "entry/board_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BoardName, TheSameRuleForTheBoardAndThePage) {
  struct Case {
    const char *name;
    std::string utf8;
    std::u16string utf16;
    const char *kept; // nullptr when refused
    const char *why;  // "" when kept
  };
  const std::string sixteen = "ああああああああああああああああ";
  const std::string fish = "🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟";
  const std::u16string fish16 = u"🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟🐟";
  const Case cases[] = {
      {"plain", "sea", u"sea", "sea", ""},
      {"trimmed of any white space", "\u3000 うみ\u00a0\t",
       u"\u3000 うみ\u00a0\t", "うみ", ""},
      {"white space inside is kept", "a b", u"a b", "a b", ""},
      {"16 characters", sixteen, u"ああああああああああああああああ",
       sixteen.c_str(), ""},
      {"17 characters", sixteen + "あ", u"あああああああああああああああああ",
       nullptr, "the name is longer than 16 characters"},
      // A character past U+FFFF is one, though the page holds it in two.
      {"16 beyond the first plane", fish, fish16, fish.c_str(), ""},
      {"17 beyond the first plane", fish + "🐟", fish16 + u"🐟", nullptr,
       "the name is longer than 16 characters"},
      {"only white space", " \t\u3000", u" \t\u3000", nullptr,
       "the name is empty"},
      {"nothing", "", u"", nullptr, "the name is empty"},
      {"a control character", "a\x07z", u"a\x07z", nullptr,
       "the name holds a control character"},
      {"a C1 control character", "a\u009fz", u"a\u009fz", nullptr,
       "the name holds a control character"},
      {"a right-to-left override", "ab\u202ecd", u"ab\u202ecd", nullptr,
       "the name holds a character that turns the text's direction"},
      {"an isolate", "\u2066ab", u"\u2066ab", nullptr,
       "the name holds a character that turns the text's direction"},
      // Names that show nothing are empty, however many characters they
      // hold; a mark on a letter, or a filler beside one, shows.
      {"a zero width space", "\u200b", u"\u200b", nullptr, "the name is empty"},
      {"a Hangul filler", "\u3164\u3164", u"\u3164\u3164", nullptr,
       "the name is empty"},
      {"the blank braille pattern", "\u2800", u"\u2800", nullptr,
       "the name is empty"},
      {"tag characters", "\U000E0041\U000E0042", u"\U000E0041\U000E0042",
       nullptr, "the name is empty"},
      {"a byte order mark", "\ufeff", u"\ufeff", nullptr, "the name is empty"},
      {"a run of combining marks", "\u0301\u0308\u0323", u"\u0301\u0308\u0323",
       nullptr, "the name is empty"},
      {"a line separator and a zero width", "\u200b\u2028", u"\u200b\u2028",
       nullptr, "the name is empty"},
      {"invisible around a space", "\u200d \u2060", u"\u200d \u2060", nullptr,
       "the name is empty"},
      {"a line break inside", "a\u2028b", u"a\u2028b", nullptr,
       "the name holds a line break"},
      {"a mark on a letter", "e\u0301", u"e\u0301", "e\u0301", ""},
      {"Thai with its marks", "\u0e01\u0e34\u0e48", u"\u0e01\u0e34\u0e48",
       "\u0e01\u0e34\u0e48", ""},
      {"a joiner inside an emoji", "\U0001F468\u200d\U0001F469",
       u"\U0001F468\u200d\U0001F469", "\U0001F468\u200d\U0001F469", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const std::optional<std::string> kept = entry::acceptedName(c.utf8, why);
    if (c.kept != nullptr) {
      ASSERT_TRUE(kept.has_value()) << why;
      EXPECT_EQ(*kept, c.kept);
    } else {
      EXPECT_FALSE(kept.has_value());
      EXPECT_EQ(why, c.why);
    }
    EXPECT_EQ(entry::nameRefusal(c.utf16), c.why);
  }
}

TEST(BoardName, TextThatIsNoTextIsRefused) {
  for (const char *bytes :
       {"\xc0\xaf", "a\xed\xa0\x80", "\xe3\x81", "\xff", "\xf4\x90\x80\x80"}) {
    std::string why;
    EXPECT_FALSE(entry::acceptedName(bytes, why).has_value());
    EXPECT_EQ(why, "the name is not UTF-8 text");
  }
  // A surrogate without its other half: the page's field can hold one.
  const char16_t high = 0xD83D;
  const char16_t low = 0xDC1F;
  for (const std::u16string &units :
       {std::u16string{u'a', high}, std::u16string{high, u'a'},
        std::u16string{low, high}, std::u16string{u'a', low, u'b'}})
    EXPECT_EQ(entry::nameRefusal(units), "the name is not UTF-8 text");
}

} // namespace
