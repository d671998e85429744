// Windows-1252 to UTF-8: one table for the 32 bytes where the code page
// differs from Latin-1, and a bounded lookup.
#include "platform/sdl/text.h"

namespace sdlbackend {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// Code points of the bytes 0x80 to 0x9F; everywhere else the byte is its own
// code point.
constexpr char32_t cp1252HighControls[32] = {
    0x20AC,                // 0x80 euro sign
    replacementCharacter,  // 0x81 undefined
    0x201A,                // 0x82 single low-9 quotation mark
    0x0192,                // 0x83 f with hook
    0x201E,                // 0x84 double low-9 quotation mark
    0x2026,                // 0x85 horizontal ellipsis
    0x2020,                // 0x86 dagger
    0x2021,                // 0x87 double dagger
    0x02C6,                // 0x88 modifier circumflex
    0x2030,                // 0x89 per mille sign
    0x0160,                // 0x8A S with caron
    0x2039,                // 0x8B single left-pointing angle quotation mark
    0x0152,                // 0x8C ligature OE
    replacementCharacter,  // 0x8D undefined
    0x017D,                // 0x8E Z with caron
    replacementCharacter,  // 0x8F undefined
    replacementCharacter,  // 0x90 undefined
    0x2018,                // 0x91 left single quotation mark
    0x2019,                // 0x92 right single quotation mark
    0x201C,                // 0x93 left double quotation mark
    0x201D,                // 0x94 right double quotation mark
    0x2022,                // 0x95 bullet
    0x2013,                // 0x96 en dash
    0x2014,                // 0x97 em dash
    0x02DC,                // 0x98 small tilde
    0x2122,                // 0x99 trade mark sign
    0x0161,                // 0x9A s with caron
    0x203A,                // 0x9B single right-pointing angle quotation mark
    0x0153,                // 0x9C ligature oe
    replacementCharacter,  // 0x9D undefined
    0x017E,                // 0x9E z with caron
    0x0178,                // 0x9F Y with diaeresis
};

constexpr unsigned char firstHighControl = 0x80;
constexpr unsigned char lastHighControl = 0x9F;

// Encodes a code point of the Basic Multilingual Plane (all the code page
// reaches). Returns the number of bytes, 1 to 3.
std::size_t encodeUtf8(char32_t codePoint, unsigned char (&bytes)[3]) {
  if (codePoint < 0x80) {
    bytes[0] = static_cast<unsigned char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    bytes[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
    bytes[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  bytes[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
  bytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
  bytes[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
  return 3;
}

}  // namespace

char32_t cp1252CodePoint(unsigned char byte) {
  if (byte >= firstHighControl && byte <= lastHighControl) {
    return cp1252HighControls[byte - firstHighControl];
  }
  return byte;
}

std::size_t cp1252ToUtf8(const char* text, char* out, std::size_t capacity) {
  std::size_t needed = 0;
  std::size_t written = 0;
  bool cut = false;
  for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
    unsigned char bytes[3];
    const std::size_t length = encodeUtf8(cp1252CodePoint(static_cast<unsigned char>(*c)), bytes);
    needed += length;
    // One byte stays free for the NUL. Once a character has been cut, nothing
    // after it is written, even a shorter one that would fit.
    cut = cut || written + length >= capacity;
    if (!cut) {
      for (std::size_t i = 0; i < length; ++i) {
        out[written++] = static_cast<char>(bytes[i]);
      }
    }
  }
  if (capacity > 0) {
    out[written] = '\0';
  }
  return needed;
}

}  // namespace sdlbackend
