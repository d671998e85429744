// What the program writes on stderr, as the tests read it: its own lines,
// each starting with kOwnLineStart, among the lines of the libraries that
// write on the same stderr (libwayland, SDL 3, Mesa), and the caption and
// text of its error box, which it writes there too.
#pragma once

#include <cstddef>
#include <string>

namespace e2e {

// What starts each line of the program's own.
inline const std::string kOwnLineStart = "veltrix: ";

// The caption of every error box of the program. On stderr the box is the
// line "caption: text".
inline const std::string kErrorCaption = "Erreur.";

// How many lines `text` has, the last one counted whether or not it ends
// with a newline.
std::size_t lineCount(const std::string& text);

// How many times `part` occurs in `text`, wherever it starts.
std::size_t occurrences(const std::string& text, const std::string& part);

// Empty when `text` holds exactly one line of the program's own and that line
// says `says`; otherwise what is wrong, with the whole text. The line is
// found wherever it starts, not only at the start of a line: Mesa 26 writes a
// message of its own without a newline, when it loses the connection, just
// before the program's line.
std::string oneOwnLine(const std::string& text, const std::string& says);

// Empty when `text` is one line of the program's own and nothing else, where
// no library writes on stderr, and that line says `says`; otherwise what is
// wrong, with the whole text.
std::string onlyOwnLine(const std::string& text, const std::string& says);

// Empty when `text` holds nothing of the program's own, neither a line nor
// an error box: the program ended as after its user's close; otherwise what
// it holds, with the whole text.
std::string nothingOfItsOwn(const std::string& text);

}  // namespace e2e
