// Windows-1252 to UTF-8, for the ANSI strings the program hands to the window
// title and the message box.
//
// Provides: the code point of one Windows-1252 byte, and the conversion of a
// NUL-terminated string into a caller's buffer.
// Leaves out: any other code page, and the reverse direction (the backend
// never hands text back to the program).
#pragma once

#include <cstddef>

namespace sdlbackend {

// The Unicode code point of a Windows-1252 byte. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) give U+FFFD.
char32_t cp1252CodePoint(unsigned char byte);

// Writes `text` as UTF-8 into out[0, capacity), NUL-terminated whenever
// capacity > 0. A character that does not fit whole is left out together
// with everything after it, so the output is always valid UTF-8. Returns the
// length the whole conversion needs, without the NUL (as snprintf does): a
// result >= capacity means the output was cut. A null `text` reads as "".
std::size_t cp1252ToUtf8(const char* text, char* out, std::size_t capacity);

}  // namespace sdlbackend
