// Windows-1252 to UTF-8: the program's French texts, the whole code page, and
// conversion into a buffer too small for the text.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/sdl/text.h"

namespace {

using sdlbackend::cp1252CodePoint;
using sdlbackend::cp1252ToUtf8;

std::string convert(const char* text) {
  char out[256];
  const std::size_t needed = cp1252ToUtf8(text, out, sizeof out);
  EXPECT_EQ(needed, std::strlen(out));
  return out;
}

TEST(Cp1252ToUtf8, ConvertsTheProgramsTexts) {
  struct Case {
    const char* cp1252;
    const char* utf8;
  };
  const Case cases[] = {
      {"", ""},
      {"Veltrix ou cube hongrois", "Veltrix ou cube hongrois"},
      {"Erreur.", "Erreur."},
      {"Impossible de cr\xE9"
       "er le rendering context",
       "Impossible de créer le rendering context"},
      {"\xC0 bient\xF4t, \xE7"
       "a co\xFBte 5\x80",
       "À bientôt, ça coûte 5€"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert(c.cp1252), c.utf8) << c.utf8;
  }
  EXPECT_EQ(convert(nullptr), "");
}

TEST(Cp1252ToUtf8, MapsTheBytesWhereTheCodePageLeavesLatin1) {
  char highControls[33];
  for (int i = 0; i < 32; ++i) {
    highControls[i] = static_cast<char>(0x80 + i);
  }
  highControls[32] = '\0';
  // 0x80 to 0x9F in order; the five undefined bytes become U+FFFD.
  EXPECT_EQ(convert(highControls),
            "€\uFFFD‚ƒ„…†‡ˆ‰Š‹Œ\uFFFDŽ\uFFFD"
            "\uFFFD‘’“”•–—˜™š›œ\uFFFDžŸ");
}

TEST(Cp1252ToUtf8, EveryOtherByteIsItsOwnCodePoint) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    if (byte < 0x80 || byte > 0x9F) {
      EXPECT_EQ(cp1252CodePoint(static_cast<unsigned char>(byte)), static_cast<char32_t>(byte))
          << byte;
    }
  }
  EXPECT_EQ(convert("\x7F\xA0\xE9\xFF"), "\x7F\u00A0éÿ");
}

TEST(Cp1252ToUtf8, CutsOnlyBetweenWholeCharactersAndReportsTheNeededLength) {
  struct Case {
    const char* cp1252;
    std::size_t capacity;
    const char* written;
  };
  const Case cases[] = {
      {"cr\xE9"
       "er",
       7, "créer"},  // 6 bytes and the NUL: fits exactly
      {"cr\xE9"
       "er",
       6, "crée"},
      {"cr\xE9"
       "er",
       5, "cré"},
      {"cr\xE9"
       "er",
       4, "cr"},  // é needs two bytes, one is left
      {"cr\xE9"
       "er",
       1, ""},
      {"\x80"
       "a",
       3, ""},  // the € is cut, so the a that would fit is left out too
  };
  for (const Case& c : cases) {
    char out[16];
    std::memset(out, '#', sizeof out);
    const std::size_t needed = cp1252ToUtf8(c.cp1252, out, c.capacity);
    EXPECT_EQ(needed, std::string(convert(c.cp1252)).size()) << c.capacity;
    EXPECT_STREQ(out, c.written) << c.capacity;
  }

  char untouched = '#';
  EXPECT_EQ(cp1252ToUtf8("cr\xE9"
                         "er",
                         &untouched, 0),
            6U);
  EXPECT_EQ(untouched, '#');
}

}  // namespace
