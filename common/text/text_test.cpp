#include "common/text/text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vlm {
namespace {

std::string byte(int b) { return std::string(1, char(b)); }

TEST(Cp1252, EveryByteRoundTripsThroughUtf8) {
  for (int b = 0; b < 256; ++b) {
    std::string u = utf8(byte(b));
    EXPECT_EQ(cp1252(u), byte(b)) << "byte " << b;
    if (b >= 0x80) {
      EXPECT_GE(u.size(), 2u) << "byte " << b << " must not pass through as a raw byte";
    }
  }
}

TEST(Cp1252, KnownCharacters) {
  struct Case {
    const char* utf8;
    std::string cp;
  } cases[] = {
      {"ação", "a\xE7\xE3o"},
      {"€", "\x80"},
      {"Š", "\x8A"},
      {"—", "\x97"},
      {"Ÿ", "\x9F"},
      {"ÿ", "\xFF"},
      {"\xC2\x81", "\x81"},  // an undefined byte keeps its C1 code
      {"Ω", "?"},            // Greek: not in Windows-1252
      {"中", "?"},
      {"😀", "?"},         // outside the basic plane: one character, one "?"
      {"\xC2\x80", "?"},  // U+0080 is no byte's character (0x80 is the euro)
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp1252(c.utf8), c.cp) << c.utf8;
    if (c.cp != "?") {
      EXPECT_EQ(utf8(c.cp), c.utf8);
    }
  }
}

TEST(Cp1252, MalformedUtf8KeepsTheBytes) {
  const std::string cases[] = {
      "\xE7",              // a Windows-1252 text passed twice
      "pre\xC3",           // cut lead byte
      "\xC3(",             // lead without continuation
      "\xC0\xAF",          // overlong "/"
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xE2\x82",          // cut three-byte sequence
      "\x80\xBF",          // stray continuations
  };
  for (const auto& s : cases) EXPECT_EQ(cp1252(s), s);
  EXPECT_EQ(cp1252("a\xE7\xC3\xA7"), "a\xE7\xE7");  // mixed: raw byte, then a real "ç"
}

TEST(Upper, Windows1252Table) {
  struct Case {
    int from, to;
  } cases[] = {
      {'a', 'A'},           {'z', 'Z'},           {0xE0, 0xC0} /* à */, {0xE7, 0xC7} /* ç */, {0xFE, 0xDE} /* þ */,
      {0xFF, 0x9F} /* ÿ */, {0x9A, 0x8A} /* š */, {0x9C, 0x8C} /* œ */, {0x9E, 0x8E} /* ž */, {0xF7, 0xF7} /* ÷ */,
      {0xDF, 0xDF} /* ß */, {0xB5, 0xB5} /* µ */, {0x83, 0x83} /* ƒ */, {0xC7, 0xC7},         {'{', '{'},
      {'@', '@'},           {'`', '`'},           {'5', '5'},
  };
  for (const auto& c : cases) EXPECT_EQ(upperChar(char(c.from)), char(c.to)) << "byte " << c.from;
  EXPECT_EQ(upper(cp1252("ação é não")), cp1252("AÇÃO É NÃO"));
  for (int b = 0; b < 256; ++b) EXPECT_EQ(upperChar(upperChar(char(b))), upperChar(char(b))) << "byte " << b;
}

TEST(Fields, PadTrimAndWords) {
  EXPECT_EQ(pad("abc", 5), "abc  ");
  EXPECT_EQ(pad("abcdef", 3), "abc");
  EXPECT_EQ(pad("7", 3, '0'), "700");
  EXPECT_EQ(padLeft("7", 3, '0'), "007");
  EXPECT_EQ(padLeft("12345", 3), "345");  // keeps the low-order end
  EXPECT_EQ(rtrim("  a b  "), "  a b");
  EXPECT_EQ(ltrim("  a b  "), "a b  ");
  EXPECT_EQ(trim("   "), "");
  EXPECT_TRUE(isBlank(""));
  EXPECT_TRUE(isBlank("    "));
  EXPECT_FALSE(isBlank("  x "));
  EXPECT_EQ(firstWord("fevereiro"), "fevereiro");
  EXPECT_EQ(firstWord("maio     "), "maio");
  EXPECT_EQ(firstWord(" x"), "");
}

TEST(Fields, PutAndGetStayInsideTheirBytes) {
  std::string area = "AAAAABBBBBCCCCC";
  putField(area, 5, 5, "xy");
  EXPECT_EQ(area, "AAAAAxy   CCCCC");
  putField(area, 5, 5, "0123456789");
  EXPECT_EQ(area, "AAAAA01234CCCCC");
  EXPECT_EQ(getField(area, 10, 5), "CCCCC");
  EXPECT_EQ(getField(area, 15, 0), "");
  EXPECT_THROW(putField(area, 12, 5, "x"), std::out_of_range);
  EXPECT_THROW(getField(area, 16, 0), std::out_of_range);
  EXPECT_THROW(getField(area, 1, SIZE_MAX), std::out_of_range);
  EXPECT_EQ(area.size(), 15u);
}

}  // namespace
}  // namespace vlm
