// Strict UTF-16 to UTF-8 conversion and the command-line arguments handed
// to the Dart entry point.

#include "command_line.h"

#include <gtest/gtest.h>
#include <sim/sim.h>
#include <sim_checks.h>

#include <string>
#include <vector>

namespace {

using sim_test::ExpectedCall;

struct ConversionCase {
  const char* name;
  std::u16string utf16;
  std::string utf8;
  int failing_call = 0;  // which WideCharToMultiByte call fails (1: the first)
};

// Ill-formed UTF-16 fails the whole string: no replacement character.
// A conversion that fails after the size query must not leave the string
// it was writing (n NUL bytes).
const ConversionCase kConversions[] = {
    {"ascii", u"Quenlo --flag", "Quenlo --flag"},
    {"two_byte", u"\u00E9", "\xC3\xA9"},
    {"three_byte", u"\u20AC", "\xE2\x82\xAC"},
    {"surrogate_pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
    {"mixed",
     {u'a', 0x00E9, 0xD83D, 0xDE00, u'z'},
     "a\xC3\xA9\xF0\x9F\x98\x80z"},
    {"lone_high_surrogate", {0xD800}, ""},
    {"lone_low_surrogate", {0xDC00}, ""},
    {"high_surrogate_then_text", {u'a', 0xD800, u'b'}, ""},
    {"empty", u"", ""},
    {"conversion_after_the_size_query_fails", u"text", "", 2},
};

class WideToUtf8Test : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(WideToUtf8Test, ConvertsStrictly) {
  const ConversionCase& test_case = GetParam();
  if (test_case.failing_call > 0) {
    sim::SetFailure("WideCharToMultiByte", 1, test_case.failing_call - 1);
  }
  std::wstring wide = sim::Utf16(test_case.utf16);
  EXPECT_EQ(WideToUtf8(wide.c_str()), test_case.utf8);
}

INSTANTIATE_TEST_SUITE_P(Table, WideToUtf8Test,
                         ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return info.param.name; });

TEST(WideToUtf8, NullGivesEmptyWithoutConverting) {
  EXPECT_EQ(WideToUtf8(nullptr), "");
  EXPECT_TRUE(sim_test::LoggedCallsOf({"WideCharToMultiByte"}).empty());
}

TEST(WideToUtf8, MeasuresWithTerminatorThenWritesExactlyTheText) {
  std::wstring wide = sim::Utf16(u"\u00E9t\u00E9");
  EXPECT_EQ(WideToUtf8(wide.c_str()), "\xC3\xA9t\xC3\xA9");
  // Size query with -1 (terminator counted: 6), then the 5 text bytes with
  // the explicit length 3, strict UTF-8 both times.
  const ExpectedCall kCalls[] = {
      {"WideCharToMultiByte",
       "65001, 0x80, \"\xC3\xA9t\xC3\xA9\", -1, null, 0, null, null"},
      {"WideCharToMultiByte",
       "65001, 0x80, \"\xC3\xA9t\xC3\xA9\", 3, out, 5, null, null"},
  };
  EXPECT_CALLS_OF(({"WideCharToMultiByte"}), kCalls);
}

TEST(WideToUtf8, FailedConversionGivesEmpty) {
  sim::SetFailure("WideCharToMultiByte");
  EXPECT_EQ(WideToUtf8(L"text"), "");
}

struct CommandLineCase {
  const char* name;
  std::u16string command_line;
  std::vector<std::string> arguments;
};

const CommandLineCase kCommandLines[] = {
    {"program_name_only", u"Quenlo.exe", {}},
    {"quoted_program_name_only",
     u"\"C:\\Program Files\\Quenlo\\Quenlo.exe\"",
     {}},
    {"empty_middle_argument",
     u"Quenlo.exe first \"\" third",
     {"first", "", "third"}},
    {"spaces_and_quotes",
     u"Quenlo.exe \"two words\" say\\\"hi\\\"",
     {"two words", "say\"hi\""}},
    {"non_ascii",
     u"Quenlo.exe caf\u00E9 \u20AC",
     {"caf\xC3\xA9", "\xE2\x82\xAC"}},
    // An ill-formed argument keeps its place as an empty string.
    {"invalid_argument_keeps_its_place",
     {u'Q', u'.', u'e', u'x', u'e', u' ', u'a', u' ', 0xD800, u'x', u' ', u'c'},
     {"a", "", "c"}},
};

class CollectCommandLineArgumentsTest
    : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CollectCommandLineArgumentsTest, GivesEveryArgumentAfterTheProgram) {
  sim::SetCommandLine(GetParam().command_line);
  EXPECT_EQ(CollectCommandLineArguments(), GetParam().arguments);
  // The split command line is released once, and nothing else is.
  EXPECT_EQ(sim::LiveLocalAllocations(), 0);
  EXPECT_EQ(sim_test::LoggedCallsOf({"LocalFree"}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, CollectCommandLineArgumentsTest,
                         ::testing::ValuesIn(kCommandLines),
                         [](const auto& info) { return info.param.name; });

TEST(CollectCommandLineArguments, UnsplittableCommandLineGivesNoArguments) {
  sim::SetCommandLine(u"Quenlo.exe a b");
  sim::SetFailure("CommandLineToArgvW");
  EXPECT_TRUE(CollectCommandLineArguments().empty());
  // Nothing to release.
  EXPECT_TRUE(sim_test::LoggedCallsOf({"LocalFree"}).empty());
}

}  // namespace
