// Bad and extreme command lines: none, one and thousands of arguments, the
// longest command line Windows allows, ill-formed UTF-16 and the quoting
// rules of CommandLineToArgvW, both through CollectCommandLineArguments and
// through the whole entry point (what reaches the engine).

#include <flutter_windows_fake.h>
#include <gtest/gtest.h>
#include <sim/sim.h>
#include <sim_checks.h>

#include <ostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "fault_support.h"

namespace {

struct ArgumentCase {
  std::string name;
  std::u16string command_line;
  std::vector<std::string> arguments;  // UTF-8, after the program name
};

// Test names and failure reports show the case by its name.
void PrintTo(const ArgumentCase& value, std::ostream* out) {
  *out << value.name;
}

// Repeats `unit` `count` times.
template <typename Text>
Text Repeat(const Text& unit, size_t count) {
  Text text;
  text.reserve(unit.size() * count);
  for (size_t i = 0; i < count; ++i) text += unit;
  return text;
}

ArgumentCase ManyArguments(size_t count) {
  ArgumentCase many{"arguments_" + std::to_string(count), u"Quenlo.exe", {}};
  for (size_t i = 0; i < count; ++i) {
    std::string argument = "a" + std::to_string(i);
    many.command_line +=
        u" " + std::u16string(argument.begin(), argument.end());
    many.arguments.push_back(argument);
  }
  return many;
}

// 32,000 UTF-16 code units in all (Windows allows 32,767 with the
// terminator): one argument of two-, three- and four-byte characters.
ArgumentCase LongestCommandLine() {
  const std::u16string program = u"Quenlo.exe ";
  // U+00E9, U+20AC, U+1F600 (a surrogate pair) and 'x': 5 code units that
  // make 10 bytes of UTF-8.
  const std::u16string unit = {0x00E9, 0x20AC, 0xD83D, 0xDE00, u'x'};
  const size_t units = (32000 - program.size()) / unit.size();
  const size_t rest = 32000 - program.size() - units * unit.size();
  ArgumentCase longest{
      "command_line_of_32000_units",
      program + Repeat(unit, units) + std::u16string(rest, u'y'),
      {Repeat(std::string("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80x"), units) +
       std::string(rest, 'y')}};
  return longest;
}

// "one <bad> two": the ill-formed argument becomes "" in its place.
ArgumentCase IllFormed(const std::string& name, const std::u16string& bad) {
  return {name, u"Quenlo.exe one " + bad + u" two", {"one", "", "two"}};
}

std::vector<ArgumentCase> ArgumentCases() {
  std::vector<ArgumentCase> cases = {
      {"program_name_only", u"Quenlo.exe", {}},
      // CommandLineToArgvW gives the executable's path alone.
      {"empty_command_line", u"", {}},
      {"blanks_after_program_name", u"Quenlo.exe  \t ", {}},
      {"one_argument", u"Quenlo.exe --route=/", {"--route=/"}},
      ManyArguments(8000),
      LongestCommandLine(),
      IllFormed("high_surrogate_at_start", {0xD800, u'x', u'y'}),
      IllFormed("low_surrogate_at_start", {0xDC00, u'x', u'y'}),
      IllFormed("high_surrogate_in_middle", {u'x', 0xDBFF, u'y'}),
      IllFormed("low_surrogate_in_middle", {u'x', 0xDFFF, u'y'}),
      IllFormed("high_surrogate_at_end", {u'x', u'y', 0xD83D}),
      IllFormed("low_surrogate_at_end", {u'x', u'y', 0xDE00}),
      IllFormed("pair_reversed", {0xDE00, 0xD83D}),
      IllFormed("pair_split_by_text", {0xD83D, u'x', 0xDE00}),
      {"high_surrogate_ends_the_command_line",
       {u'Q', u' ', u'o', u'k', u' ', u'x', 0xD83D},
       {"ok", ""}},
      {"pair_kept_whole", {u'Q', u' ', 0xD83D, 0xDE00}, {"\xF0\x9F\x98\x80"}},
      {"empty_middle_argument",
       u"Quenlo.exe first \"\" third",
       {"first", "", "third"}},
      {"non_ascii",
       u"Quenlo.exe caf\u00E9 \u20AC",
       {"caf\xC3\xA9", "\xE2\x82\xAC"}},
      {"invalid_argument_keeps_its_place",
       {u'Q', u'.', u'e', u'x', u'e', u' ', u'a', u' ', 0xD800, u'x', u' ',
        u'c'},
       {"a", "", "c"}},
  };
  // How CommandLineToArgvW splits, as Wine 8's shell32 answers too.
  const ArgumentCase kQuoting[] = {
      {"odd_backslashes_escape_the_quote", u"Q a\\\\\\\"b", {"a\\\"b"}},
      {"quoted_blank", u"Q \"a b\" c", {"a b", "c"}},
      {"even_backslashes_then_quote", u"Q a\\\\\\\\\"b c\"", {"a\\\\b c"}},
      {"backslashes_not_before_a_quote",
       u"Q a\\\\b d\"e f\"g h",
       {"a\\\\b", "de fg", "h"}},
      {"quoted_word", u"Q \"abc\" d e", {"abc", "d", "e"}},
      {"unterminated_quote", u"Q \"no end", {"no end"}},
      {"trailing_backslash", u"Q trailing\\", {"trailing\\"}},
      {"tab_separates", u"Q a\tb", {"a", "b"}},
      {"empty_quoted_argument", u"Q \"\"", {""}},
      {"doubled_quote_inside_quotes_ends_them",
       u"Q a\"b\"\" c d",
       {"ab\"", "c", "d"}},
      {"tripled_quotes", u"Q \"\"\"a\"\"\" b", {"\"a\"", "b"}},
      {"quoted_program_name", u"\"C:\\Program Files\\Quenlo.exe\" x", {"x"}},
      {"quoted_program_name_only",
       u"\"C:\\Program Files\\Quenlo\\Quenlo.exe\"",
       {}},
      {"spaces_and_quotes",
       u"Quenlo.exe \"two words\" say\\\"hi\\\"",
       {"two words", "say\"hi\""}},
      // The program name ends at its closing quote, blank or not; its
      // backslashes escape nothing.
      {"text_right_after_quoted_program_name", u"\"C:\\dir\\\"x y", {"x", "y"}},
      {"blank_before_program_name", u" lead x", {"lead", "x"}},
  };
  cases.insert(cases.end(), std::begin(kQuoting), std::end(kQuoting));
  return cases;
}

class ArgumentFaultTest : public ::testing::TestWithParam<ArgumentCase> {
 protected:
  void SetUp() override { sim::SetCommandLine(GetParam().command_line); }

  void TearDown() override {
    // The split command line is released on every path.
    EXPECT_EQ(sim::LiveLocalAllocations(), 0);
  }
};

TEST_P(ArgumentFaultTest, CollectsEveryArgumentAfterTheProgramName) {
  EXPECT_EQ(CollectCommandLineArguments(), GetParam().arguments);
  // The split command line is released once, and nothing else is.
  EXPECT_EQ(sim_test::LoggedCallsOf({"LocalFree"}).size(), 1u);
}

TEST_P(ArgumentFaultTest, TheEngineGetsThemFromTheEntryPoint) {
  EXPECT_EQ(fault::RunEntry(), 0);
  ASSERT_EQ(fake::EngineCreations().size(), 1u);
  const fake::EngineProperties& engine = fake::EngineCreations().front();
  EXPECT_EQ(engine.dart_entrypoint_argc,
            static_cast<int>(GetParam().arguments.size()));
  EXPECT_EQ(engine.dart_entrypoint_argv, GetParam().arguments);
  EXPECT_EQ(fake::LiveEngines(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ArgumentFaultTest,
                         ::testing::ValuesIn(ArgumentCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
