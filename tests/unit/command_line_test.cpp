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

// The table of command lines, through CollectCommandLineArguments and the
// whole entry point, is in tests/fault/argument_fault_test.cpp.

TEST(CollectCommandLineArguments, UnsplittableCommandLineGivesNoArguments) {
  sim::SetCommandLine(u"Quenlo.exe a b");
  sim::SetFailure("CommandLineToArgvW");
  EXPECT_TRUE(CollectCommandLineArguments().empty());
  // Nothing to release.
  EXPECT_TRUE(sim_test::LoggedCallsOf({"LocalFree"}).empty());
}

}  // namespace
