/*
 * Judges a captured stderr text by plain searches for the program's line start and its error
 * caption. The checks return an empty string when satisfied and otherwise a message that quotes
 * the whole text, and the strictest one tests the shape of the text before it hands over to
 * oneOwnLine.
 */
#include "tests/e2e/program_stderr.h"

#include <algorithm>

namespace e2e {
namespace {

std::string quoted(const std::string& text) {
  return "stderr: \"" + text + '"';
}

}  // namespace

std::size_t lineCount(const std::string& text) {
  const auto ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  // An unended last line adds one: "a\nb" has one newline and two lines, "a\n" one line, an empty
  // text none.
  return ends + (text.empty() || text.back() == '\n' ? 0 : 1);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Moving on by one character also counts overlapping finds: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

std::string oneOwnLine(const std::string& text, const std::string& says) {
  const std::size_t own = occurrences(text, kOwnLineStart);
  if (own != 1) {
    return std::to_string(own) + " lines of the program's own in place of one; " + quoted(text);
  }
  const std::size_t start = text.find(kOwnLineStart);
  const std::string line = text.substr(start, text.find('\n', start) - start);
  if (line.find(says) == std::string::npos) {
    return "the program's line does not say \"" + says + "\"; " + quoted(text);
  }
  return {};
}

std::string onlyOwnLine(const std::string& text, const std::string& says) {
  // The line count comes first: it rules out an empty text, on which back() must not be called.
  if (lineCount(text) != 1 || text.back() != '\n' || text.rfind(kOwnLineStart, 0) != 0) {
    return "stderr is not one whole line of the program's own; " + quoted(text);
  }
  return oneOwnLine(text, says);
}

std::string nothingOfItsOwn(const std::string& text) {
  if (text.find(kOwnLineStart) != std::string::npos) {
    return "a line of the program's own; " + quoted(text);
  }
  if (text.find(kErrorCaption) != std::string::npos) {
    return "an error box; " + quoted(text);
  }
  return {};
}

}  // namespace e2e
