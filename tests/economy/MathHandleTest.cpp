// Geometry, parsing, dates and the text builder.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/core/LStr.h"
#include "game/presentation/MathHandle.h"
#include "game/core/MultiKeyDictionary.h"

namespace {

using game::DateTime;
using game::MathHandle;
using engine::Vector2;
using engine::Vector3;

// Pins the exact results of the geometry, parsing and date helpers, and of two small containers,
// on hand-worked inputs. Many of these helpers report failure through an ordinary value, such as
// zero, the zero vector or the default date, so a caller cannot tell it from a real result by the
// value alone. The container tests show calls with side effects: reading the text builder empties
// it, and indexing the dictionary adds an entry.
TEST(Dates, RoundTripWithoutLeadingZeros) {
  const DateTime d{2022, 9, 28, 8, 5, 3};
  EXPECT_EQ(MathHandle::DateTime2String(d), "2022#9#28#8#5#3");
  EXPECT_EQ(MathHandle::String2DateTime("2022#9#28#8#5#3"), d);
}

struct BadDate {
  const char* text;
  const char* log;
};

class BadDates : public ::testing::TestWithParam<BadDate> {};

TEST_P(BadDates, GiveTheDefaultDateWithALogLine) {
  engine::LogCapture log;
  EXPECT_EQ(MathHandle::String2DateTime(GetParam().text), DateTime{});
  EXPECT_TRUE(log.Contains(GetParam().log));
}

// An empty text has its own log line; a wrong number of fields, a month of 13 and a field that is
// no number share the other.
INSTANTIATE_TEST_SUITE_P(Texts, BadDates,
                         ::testing::Values(BadDate{"", "传入字段为空"}, BadDate{"2022#9#28", "解析格式不对"},
                                           BadDate{"2022#13#1#0#0#0", "解析格式不对"},
                                           BadDate{"2022#x#1#0#0#0", "解析格式不对"}));

TEST(Intersections, CrossingSegmentsAndTheOriginAmbiguity) {
  EXPECT_EQ(MathHandle::GetIntersectionXY({0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}), (Vector3{1, 1, 0}));
  // Crossing at the origin reads the same as no crossing.
  EXPECT_EQ(MathHandle::GetIntersectionXY({-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}), (Vector3{0, 0, 0}));
  // The full lines would meet at (7.5, 7.5), beyond the ends of both segments, so this counts as
  // no crossing.
  EXPECT_EQ(MathHandle::GetIntersectionXY({0, 0, 0}, {1, 1, 0}, {5, 0, 0}, {6, 3, 0}), (Vector3{0, 0, 0}));
  // A vertical segment against a sloped one.
  EXPECT_EQ(MathHandle::GetIntersectionXY({1, -5, 0}, {1, 5, 0}, {0, 0, 0}, {2, 2, 0}), (Vector3{1, 1, 0}));
  EXPECT_EQ(MathHandle::GetIntersectionXZ({0, 0, 0}, {0, 0, 2}, {-1, 0, 1}, {1, 0, 1}), (Vector3{0, 0, 1}));
}

TEST(Polygon, EvenOddRuleWithItsEdgeConventions) {
  const std::vector<Vector2> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_TRUE(MathHandle::IsInSidePloy(square, {2, 2}));
  EXPECT_FALSE(MathHandle::IsInSidePloy(square, {5, 2}));
  EXPECT_FALSE(MathHandle::IsInSidePloy(square, {2, 0}));  // on the lower edge: strict
  EXPECT_TRUE(MathHandle::IsInSidePloy(square, {2, 4}));   // on the upper edge: inclusive
  // With no edges to cross, no point is inside.
  EXPECT_FALSE(MathHandle::IsInSidePloy({}, {0, 0}));
}

TEST(Rotations, AboutTheOriginAndAnAxis) {
  const Vector2 r = MathHandle::RotaFormCenterXY(90, Vector2{1, 0});
  EXPECT_NEAR(r.x, 0, 1e-5);
  EXPECT_NEAR(r.y, 1, 1e-5);
  // The turn carries x into z and leaves the height y alone.
  const Vector3 xz = MathHandle::RotaFormCenterXZ(90, Vector3{1, 7, 0});
  EXPECT_NEAR(xz.z, 1, 1e-5);
  EXPECT_FLOAT_EQ(xz.y, 7);
  // The first argument is the axis and the second the point: (1, 0, 0) turned about z gives (0, 1,
  // 0), and the axis length of 2 does not scale it. The angle is in radians here, in degrees
  // above.
  const Vector3 p = MathHandle::rtRoundLine({0, 0, 2}, {1, 0, 0}, 3.14159265f / 2);
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 1, 1e-5);
}

struct IntCase {
  const char* text;
  int value;
};

class Str2Int : public ::testing::TestWithParam<IntCase> {};

TEST_P(Str2Int, ParsesOrGivesZero) { EXPECT_EQ(MathHandle::Str2Int(GetParam().text), GetParam().value); }

// The whole text must be a number: 12a gives 0, not 12, and a value too large for int gives 0 as
// well. Surrounding spaces are accepted.
INSTANTIATE_TEST_SUITE_P(Texts, Str2Int,
                         ::testing::Values(IntCase{"12", 12}, IntCase{"-7", -7}, IntCase{"+3", 3}, IntCase{" 8 ", 8},
                                           IntCase{"12a", 0}, IntCase{"", 0}, IntCase{"99999999999", 0},
                                           IntCase{"1.5", 0}));

TEST(Str2Float, DecimalNumbersOnly) {
  struct Case {
    const char* text;
    float value;
  };
  // Stricter than Str2Int about spaces, which give 0 here. So do hexadecimal, the words for
  // infinity and not-a-number, an exponent without digits, and 1e99, which is too large for a
  // float.
  const Case cases[] = {
      {"2.5", 2.5f},   {"-0.25", -0.25f}, {"+3", 3.0f},  {".5", 0.5f},   {"5.", 5.0f},   {"1e3", 1000.0f},
      {"2.5E-1", 0.25f}, {"2.5x", 0},     {"", 0},       {"0x10", 0},    {"inf", 0},     {"-inf", 0},
      {"nan", 0},      {"infinity", 0},   {" 1.5", 0},   {"1.5 ", 0},    {"\t2", 0},     {".", 0},
      {"-", 0},        {"1e", 0},         {"1e+", 0},    {"+-1", 0},     {"1e99", 0},    {"1,5", 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(MathHandle::Str2Float(c.text), c.value) << '"' << c.text << '"';
}

TEST(LStr, CollectsAndEmpties) {
  game::LStr s;
  s.Init();
  EXPECT_EQ(s.Ap("a").Ap(5).Ap("b").ToStr(), "a5b");
  EXPECT_EQ(s.ToStr(), "");
}

TEST(MultiKeyDictionary, LookupMakesTheInnerMapButContainsDoesNot) {
  game::MultiKeyDictionary<std::string, int, std::string> d;
  EXPECT_FALSE(d.ContainsKey("a", 1));
  EXPECT_EQ(d.size(), 0u);
  d["a"][1] = "x";
  EXPECT_TRUE(d.ContainsKey("a", 1));
  // Merely looking up b creates its empty inner map, which is why the size below is 2.
  EXPECT_TRUE(d["b"].empty());
  EXPECT_EQ(d.size(), 2u);
}

}  // namespace
