// The fuzz targets' oracle must itself be strict: a lenient decoder would
// let a faulty conversion through unnoticed.

#include "utf_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// One decoder case holds the input bytes and the exact UTF-16 expected, or none when the decoder
// must reject them.
struct Utf8Case {
  const char* name;
  std::string utf8;
  std::optional<std::u16string> utf16;  // none: not strict UTF-8
};

// Test names and failure reports show the case by its name.
void PrintTo(const Utf8Case& value, std::ostream* out) { *out << value.name; }

// The inputs sit on both sides of each rule: the edges of each length, just below and above the
// surrogate block, the largest code point, and each kind of overlong, truncated or misplaced byte.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", u""},
    {"ascii", "az~\x7F", u"az~\x7F"},
    {"two_bytes", "\xC3\xA9", u"\u00E9"},
    {"three_bytes", "\xE2\x82\xAC", u"\u20AC"},
    {"four_bytes", "\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}},
    {"largest", "\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},
    {"last_before_surrogates", "\xED\x9F\xBF", u"\uD7FF"},
    {"first_after_surrogates", "\xEE\x80\x80", u"\uE000"},
    {"overlong_two_bytes", "\xC0\x80", std::nullopt},
    {"overlong_c1", "\xC1\xBF", std::nullopt},
    {"overlong_three_bytes", "\xE0\x80\xAF", std::nullopt},
    {"overlong_four_bytes", "\xF0\x8F\xBF\xBF", std::nullopt},
    {"surrogate_high", "\xED\xA0\x80", std::nullopt},
    {"surrogate_low", "\xED\xBF\xBF", std::nullopt},
    {"above_10ffff", "\xF4\x90\x80\x80", std::nullopt},
    {"lead_f5", "\xF5\x80\x80\x80", std::nullopt},
    {"byte_ff", "\xFF", std::nullopt},
    {"lone_continuation", "\x80", std::nullopt},
    {"truncated_two_bytes", "\xC3", std::nullopt},
    {"truncated_four_bytes", "\xF0\x9F\x98", std::nullopt},
    {"continuation_replaced_by_ascii",
     "\xE2\x82"
     "a",
     std::nullopt},
};

class DecodeUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(DecodeUtf8Test, AcceptsOnlyStrictUtf8) {
  // Comparing the optionals checks both the verdict and, when the input is accepted, every decoded
  // unit.
  EXPECT_EQ(fuzz::DecodeUtf8(GetParam().utf8), GetParam().utf16);
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeUtf8Test, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return info.param.name; });

// A surrogate-pairing case holds the units and whether IsWellFormedUtf16 must accept them.
struct Utf16Case {
  const char* name;
  std::u16string utf16;
  bool well_formed;
};

void PrintTo(const Utf16Case& value, std::ostream* out) { *out << value.name; }

// The cases include a high surrogate at the end, and a high one followed by another high. That
// second input must fail before the pair after it can be accepted.
const Utf16Case kUtf16Cases[] = {
    {"empty", u"", true},
    {"pair", {0xD83D, 0xDE00}, true},
    {"high_alone_at_end", {u'a', 0xD800}, false},
    {"low_alone", {0xDC00, u'a'}, false},
    {"pair_reversed", {0xDE00, 0xD83D}, false},
    {"two_highs_then_low", {0xD800, 0xD800, 0xDC00}, false},
};

class WellFormedUtf16Test : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(WellFormedUtf16Test, PairsEverySurrogate) {
  EXPECT_EQ(fuzz::IsWellFormedUtf16(GetParam().utf16), GetParam().well_formed);
}

INSTANTIATE_TEST_SUITE_P(Table, WellFormedUtf16Test,
                         ::testing::ValuesIn(kUtf16Cases),
                         [](const auto& info) { return info.param.name; });

TEST(UnitsFromBytes, ReadsLittleEndianPairsUpToTheFirstNul) {
  // The bytes give A, then the pair 3D D8 read as 0xD83D, then a 0 unit that stops the read, so
  // the trailing B is never reached.
  const uint8_t kBytes[] = {0x41, 0x00, 0x3D, 0xD8, 0x00, 0x00, 0x42, 0x00};
  EXPECT_EQ(fuzz::UnitsFromBytes(kBytes, sizeof(kBytes)),
            (std::u16string{0x41, 0xD83D}));
  // Three bytes hold only one whole unit, so only 0x41 is read.
  EXPECT_EQ(fuzz::UnitsFromBytes(kBytes, 3), u"A");  // the odd byte dropped
}

}  // namespace
