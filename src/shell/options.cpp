/*
 * Builds help text in one growing string: appendRow pads a name out to the help column and indents
 * further help lines to it, while wrapped fills lines greedily, word by word.
 */
#include "shell/options.h"

namespace options {

namespace detail {

void appendRow(std::string &text, std::string_view left, std::string_view help,
               std::size_t column) {
  text.append("  ").append(left);
  // A name too long for its column still keeps a space before the help.
  const std::size_t used = 2 + left.size();
  text.append(used < column ? column - used : 1, ' ');
  for (std::size_t start = 0;;) {
    const std::size_t end = help.find('\n', start);
    // On the last line end is npos, and substr cuts the oversized count to what is left.
    text.append(help.substr(start, end - start)).append("\n");
    if (end == std::string_view::npos)
      break;
    start = end + 1;
    text.append(column, ' ');
  }
}

} // namespace detail

std::string wrapped(std::string_view words, std::size_t width) {
  std::string text;
  std::size_t lineStart = 0;
  for (std::size_t start = 0; start < words.size();) {
    std::size_t end = words.find(' ', start);
    if (end == std::string_view::npos)
      end = words.size();
    const std::string_view word = words.substr(start, end - start);
    if (text.size() > lineStart) {
      // The 1 is the joining space: at width 10, a line of 4 takes a word of 5, not 6.
      if (text.size() - lineStart + 1 + word.size() > width) {
        text += '\n';
        lineStart = text.size();
      } else {
        text += ' ';
      }
    }
    text.append(word);
    start = end + 1;
  }
  return text + '\n';
}

} // namespace options
