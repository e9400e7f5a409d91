// Money and prosperity: incomes, refused expenses, listeners, storage and display form.
#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/session/GameSession.h"
#include "game/economy/DataManager.h"
#include "game/economy/GoldHandle.h"
#include "support/TempDir.h"

namespace {

using game::DataManager;

// Checks how the two balances, money and its Parameter1 counterpart, change, reach their listeners
// and land in the engine's store, and how amounts become short texts. The fixture gives each test
// a fresh engine over a temporary directory, with 500 stored before Init because Init loads the
// balance from there. Changes then go through the manager, and the recording callbacks and the
// store show what came of them. The amount tests need no fixture: they compare the game's own
// digit writing with a slower reference built on the C library.
class DataManagerTest : public ::testing::Test {
 protected:
  DataManagerTest() {
    game::ResetGameSingletons();
    engine::EngineOptions o;
    o.persistentDir = dir.path();
    e = std::make_unique<engine::Engine>(std::move(o));
    e->store().SetInt("MyMoney", 500);
    data().Init();
  }
  ~DataManagerTest() override {
    // Runs while the engine member is still alive, since members are destroyed only after this
    // body.
    game::ResetGameSingletons();
  }
  DataManager& data() { return DataManager::Instance(); }

 public:
  // The callbacks are public because test bodies belong to derived classes, where forming a
  // pointer such as &DataManagerTest::OnMoney to a protected base member does not compile.
  void OnMoney(const std::string& text) { moneyTexts.push_back(text); }
  void OnProsperity(std::int32_t v) { prosperity.push_back(v); }

 protected:

  // Declared before the engine so that it is destroyed after it: the store's directory outlives
  // the engine that uses it.
  testing_support::TempDir dir;
  std::unique_ptr<engine::Engine> e;
  std::vector<std::string> moneyTexts;
  std::vector<std::int32_t> prosperity;
};

struct MoneyCase {
  const char* name;
  int held;
  int amount;
  bool accepted;
  int after;
};

// Takes only the parameter interface, as TestWithParam would bring in a second ::testing::Test
// base beside the fixture's.
class MoneyTable : public DataManagerTest, public ::testing::WithParamInterface<MoneyCase> {};

TEST_P(MoneyTable, IncomeAndExpense) {
  const MoneyCase c = GetParam();
  e->store().SetInt("MyMoney", c.held);
  // A second Init replaces the fixture's 500 with the case's balance. For 499 and -500 the change
  // is refused, the balance stays 499 and the -1 planted below survives in the store.
  data().Init();
  data().RegisterMoneyChange(this, &DataManagerTest::OnMoney);
  e->store().SetInt("MyMoney", -1);  // marks whether the operation writes
  EXPECT_EQ(data().IncomeExpensesMoney(c.amount), c.accepted);
  EXPECT_EQ(data().GetGold(), c.after);
  ASSERT_EQ(moneyTexts.size(), 1u);  // listeners hear of refusals too
  EXPECT_EQ(moneyTexts[0], DataManager::CountStringGold(c.after));
  EXPECT_EQ(e->store().GetInt("MyMoney"), c.accepted ? c.after : -1);
}

// The last case would pass INT_MAX by 90 if simply added, so it pins saturation instead of
// wrap-around. A zero income counts as accepted and is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyTable,
    ::testing::Values(MoneyCase{"PayExactlyWhatIsHeld", 500, -500, true, 0},
                      MoneyCase{"RefuseOneTooMany", 499, -500, false, 499},
                      MoneyCase{"IncomeOfZero", 500, 0, true, 500},
                      MoneyCase{"Income", 500, 250, true, 750},
                      MoneyCase{"IncomeStopsAtTheLargestValue", INT_MAX - 10, 100, true, INT_MAX}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(DataManagerTest, ProsperityHasTheSameRulesWithItsOwnListenersAndKey) {
  data().RegisterParameter1Change(this, &DataManagerTest::OnProsperity);
  EXPECT_TRUE(data().IncomeExpensesParameter1(51));
  // 51 - 52 would be negative, so it is refused, yet the listener is told the unchanged 51 again,
  // hence two equal entries.
  EXPECT_FALSE(data().IncomeExpensesParameter1(-52));
  EXPECT_EQ(prosperity, (std::vector<std::int32_t>{51, 51}));
  EXPECT_EQ(e->store().GetInt("MyParameter1"), 51);
  // Unlike SetGold, this setter notifies as well as stores.
  data().SetParameter1(7);
  EXPECT_EQ(prosperity.back(), 7);
  EXPECT_EQ(e->store().GetInt("MyParameter1"), 7);
}

TEST_F(DataManagerTest, SetGoldStoresButDoesNotNotify) {
  data().RegisterMoneyChange(this, &DataManagerTest::OnMoney);
  data().SetGold(1234);
  EXPECT_TRUE(moneyTexts.empty());
  EXPECT_EQ(e->store().GetInt("MyMoney"), 1234);
}

TEST_F(DataManagerTest, DoubleRegistrationIsRefusedWithItsLogLine) {
  engine::LogCapture log;
  data().RegisterMoneyChange(this, &DataManagerTest::OnMoney);
  data().RegisterMoneyChange(this, &DataManagerTest::OnMoney);
  EXPECT_TRUE(log.Contains("UIManager __RegisterMoneyChange m_dicMoneyChange is null or has Key"));
  data().IncomeExpensesMoney(1);
  // One text after one income shows that the refused second registration did not add a second
  // call.
  EXPECT_EQ(moneyTexts.size(), 1u);
  data().UnregisterMoneyChange(this, &DataManagerTest::OnMoney);
  // The second removal finds nothing left and is what logs; the prosperity listener below was
  // never registered at all.
  data().UnregisterMoneyChange(this, &DataManagerTest::OnMoney);
  EXPECT_TRUE(log.Contains("UIManager __UnregisterMoneyChange m_dicMoneyChange is null or has Key"));
  data().UnregisterParameter1Change(this, &DataManagerTest::OnProsperity);
  EXPECT_TRUE(log.Contains("UIManager __UnregisterKeyChange m_dicKeyChange is null or has Key"));
}

struct FormatCase {
  int value;
  const char* text;
};

class CountStringGold : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CountStringGold, FormatsAmounts) {
  EXPECT_EQ(DataManager::CountStringGold(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Amounts, CountStringGold,
                         ::testing::Values(FormatCase{0, "0"}, FormatCase{9999, "9999"}, FormatCase{-50, "-50"},
                                           FormatCase{10000, "1W"}, FormatCase{12345, "1.23W"},
                                           FormatCase{15000, "1.5W"}, FormatCase{50000, "5W"},
                                           // Past the half of the second decimal: rounded up.
                                           FormatCase{12399, "1.24W"}, FormatCase{199999, "20W"},
                                           FormatCase{125600000, "1.26Y"},
                                           FormatCase{99999999, "1Y"}, FormatCase{123456789, "1.23Y"},
                                           FormatCase{250000000, "2.5Y"}, FormatCase{INT_MAX, "21.47Y"}));

// The amounts as the C library's float printing writes them (two decimals, ties to even,
// the shortest form): the game writes the digits itself, and the two must agree.
std::string Printed(double d) {
  // nearbyint follows the current rounding mode, so nearest is forced for the reference and the
  // caller's mode put back. Ties go to even: 1.125 becomes 112.5, then 112, then 1.12.
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(d * 100.0) / 100.0;
  std::fesetround(saved);
  char buf[64];
  // Fifteen significant digits hide the binary error of the division by 100, and %g drops trailing
  // zeros, so 1.50 prints as 1.5.
  std::snprintf(buf, sizeof buf, "%.15g", rounded);
  return buf;
}

std::string PrintedEnglish(int value) {
  // Negative values also leave here, so they are printed in full without a unit.
  if (value < 1000) return std::to_string(value);
  const double units[] = {1e3, 1e6, 1e9};
  const char* suffix[] = {"K", "M", "B"};
  int u = value >= 1e9 ? 2 : value >= 1e6 ? 1
                                          : 0;
  // Rounding can carry into the next unit: 999999 is 999.999 thousand, which rounds to 1000, so it
  // is written 1M and not 1000K. B is the last unit and has nowhere to carry.
  if (u < 2 && std::stod(Printed(value / units[u])) >= 1000) ++u;
  return Printed(value / units[u]) + suffix[u];
}

std::string PrintedChinese(int value) {
  // The float conversion is part of the expected result: 99999999 has no exact float and becomes
  // 100000000, so it passes the W range and reads 1Y.
  const float f = static_cast<float>(value);
  if (f < 10000.0f) return std::to_string(static_cast<long long>(f));
  if (f < 100000000.0f) return Printed(static_cast<double>(f / 10000.0f)) + "W";
  return Printed(static_cast<double>(f / 100000000.0f)) + "Y";
}

TEST(AmountTexts, MatchTheLibraryPrintingOverTheWholeRange) {
  // Around every rounding half and unit change, and spread over the 32-bit range.
  std::vector<int> values{INT_MIN, -1000000, -12345, -1, 0, 999, 1000, 1004, 1005, 1015, 1025, 9995, 999994, 999995,
                          999999, 1000000, 99999999, 100000000, 999994999, 999995000, 1000000000, INT_MAX};
  for (int base : {1000, 10000, 1000000, 100000000, 1000000000}) {
    // The step grows with the base: 1 around 1000, giving 970 to 1030, and 6 around 10000. At the
    // largest base the values stay near 1015000030, well inside int.
    for (int d = -30; d <= 30; ++d) values.push_back(base + d * (base / 2000 + 1));
  }
  std::uint32_t x = 7;
  for (int i = 0; i < 200000; ++i) {
    // A fixed seed makes each run try the same values. The shift keeps between 32 and 9 bits, so
    // small amounts are covered too, and unshifted values with the top bit set become negative.
    x = x * 1664525u + 1013904223u;
    values.push_back(static_cast<int>(x >> (i % 24)));
  }
  for (const int v : values) {
    ASSERT_EQ(game::GoldHandle::EnglishAmount(v), PrintedEnglish(v)) << v;
    ASSERT_EQ(game::GoldHandle::ChineseAmount(v), PrintedChinese(v)) << v;
  }
}

// The texts round to nearest whatever rounding mode the caller runs in, and leave that mode
// as they found it: 1004 and 12399 land near a rounding step in the other modes.
TEST(AmountTexts, ReadTheSameInEveryRoundingModeAndLeaveItAsItWas) {
  // Rounding up would turn 1.004 into 1.01K, and rounding down would turn 1.999999 into 1.99M and
  // 1.2399 into 1.23W.
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
    SCOPED_TRACE(mode);
    const int saved = std::fegetround();
    ASSERT_EQ(std::fesetround(mode), 0);
    const std::string english = game::GoldHandle::EnglishAmount(1004);
    const std::string english2 = game::GoldHandle::EnglishAmount(1999999);
    const std::string chinese = game::GoldHandle::ChineseAmount(12399);
    const int after = std::fegetround();
    // The mode is restored before the checks, so neither a failure nor the next test runs under
    // the altered one.
    std::fesetround(saved);
    EXPECT_EQ(english, "1K");
    EXPECT_EQ(english2, "2M");
    EXPECT_EQ(chinese, "1.24W");
    EXPECT_EQ(after, mode);
  }
}

}  // namespace
