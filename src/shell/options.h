// Command lines read against a table of options, and the help that lists
// the table. The game and the simulator each describe their options as rows
// and their grammar as a Syntax; what is wrong with a line comes back as a
// Refusal, which each program says in its own words.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace options {

template <class Target> struct Option {
  const char *name;  // "--scale"
  const char *value; // what the value is called in the help, or null: a flag
  // A '\n' in it goes on in the help's second column, under the first line.
  const char *help;
  // False when the value is not one the option takes; `why` may say what is
  // wrong with it. `value` is null for a flag.
  bool (*apply)(Target &target, const char *value, std::string &why);
  // The words after this option are not read at all.
  bool last = false;
};

template <class Target> struct Syntax {
  std::span<const Option<Target>> options;
  // A word that starts with this and is longer is an option ("--" or "-");
  // any other word is an operand.
  std::string_view mark;
  bool valueAfterEquals; // --name=value as well as --name value
  bool doubleDashEnds;   // after "--" every word is an operand
  // Takes an operand; null when the program takes none.
  bool (*operand)(Target &target, const char *word, std::string &why) = nullptr;
  const char *operandName = nullptr; // listed after the options in the help
  const char *operandHelp = nullptr;
  std::size_t helpColumn = 0; // where the help's second column starts
};

struct Refusal {
  enum Fault {
    None,
    Operand,    // an operand, and the program takes none or refused it
    Unknown,    // a word that looks like an option and is none
    ValueGiven, // --flag=value
    NoValue,    // the option that wants a value is the last word
    BadValue,   // the option refused its value
  };
  Fault fault = None;
  const char *word = nullptr;      // the word at fault
  const char *option = nullptr;    // its option's name
  const char *valueName = nullptr; // the name of the value the option wants
  const char *value = nullptr;     // for BadValue
  std::string why = {};            // what the operand or the option said
};

namespace detail {

template <class Target>
const Option<Target> *find(std::span<const Option<Target>> table,
                           std::string_view name) {
  for (const Option<Target> &option : table)
    if (name == option.name)
      return &option;
  return nullptr;
}

void appendRow(std::string &text, std::string_view left, std::string_view help,
               std::size_t column);

} // namespace detail

// Applies argv[1..argc) to `target` up to the first word at fault, and
// returns the fault (None for a whole line).
template <class Target>
Refusal read(int argc, const char *const *argv, const Syntax<Target> &syntax,
             Target &target) {
  bool operandsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const char *word = argv[i];
    const std::string_view text = word;
    if (!operandsOnly && syntax.doubleDashEnds && text == "--") {
      operandsOnly = true;
      continue;
    }
    if (operandsOnly || text.size() <= syntax.mark.size() ||
        !text.starts_with(syntax.mark)) {
      Refusal refusal{Refusal::Operand, word};
      if (syntax.operand == nullptr ||
          !syntax.operand(target, word, refusal.why))
        return refusal;
      continue;
    }
    const std::size_t equals =
        syntax.valueAfterEquals ? text.find('=') : std::string_view::npos;
    const Option<Target> *option =
        detail::find(syntax.options, text.substr(0, equals));
    if (option == nullptr)
      return {Refusal::Unknown, word};
    const char *value = nullptr;
    if (option->value == nullptr) {
      if (equals != std::string_view::npos)
        return {Refusal::ValueGiven, word, option->name};
    } else if (equals != std::string_view::npos) {
      value = word + equals + 1;
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return {Refusal::NoValue, word, option->name, option->value};
    }
    Refusal refusal{Refusal::BadValue, word, option->name, option->value,
                    value};
    if (!option->apply(target, value, refusal.why))
      return refusal;
    if (option->last)
      break;
  }
  return {};
}

// One line per option, "  --name VALUE" and its help, then the operand.
template <class Target> std::string helpList(const Syntax<Target> &syntax) {
  std::string text;
  for (const Option<Target> &option : syntax.options) {
    std::string left = option.name;
    if (option.value != nullptr)
      left.append(" ").append(option.value);
    detail::appendRow(text, left, option.help, syntax.helpColumn);
  }
  if (syntax.operandName != nullptr)
    detail::appendRow(text, syntax.operandName, syntax.operandHelp,
                      syntax.helpColumn);
  return text;
}

// `words` as lines of at most `width` characters (a longer word has one to
// itself), broken at single spaces; every line ends in '\n'.
std::string wrapped(std::string_view words, std::size_t width);

} // namespace options
