#include "game/economy/GoldHandle.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "engine/core/Engine.h"
#include "game/core/Texts.h"

namespace game {
namespace {

engine::KeyValueStore& Store() { return engine::Engine::Get().store(); }

// Applies an income (amount >= 0) or an expense to a counter. Incomes stop at the largest
// 32-bit value instead of wrapping negative; an expense larger than the value is refused.
bool Apply(std::int32_t& value, std::int32_t amount) {
  if (amount >= 0) {
    // Added in 64 bits so the sum cannot overflow before it is capped: 2147483000 + 1000 becomes
    // 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(value) + amount;
    value = static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
    return true;
  }
  // Widened before the sign is flipped, because the smallest 32-bit value has no positive
  // counterpart in 32 bits.
  const std::int64_t cost = -static_cast<std::int64_t>(amount);
  if (value < cost) return false;
  value = static_cast<std::int32_t>(value - cost);
  return true;
}

// Whole hundredths, ties to even.
double Cents(double d) {
  const int saved = std::fegetround();
  // Every payment writes the money: the mode is only switched when it is another.
  if (saved == FE_TONEAREST) return std::nearbyint(d * 100.0);
  std::fesetround(FE_TONEAREST);
  const double cents = std::nearbyint(d * 100.0);
  std::fesetround(saved);
  return cents;
}

double RoundTwoDecimals(double d) { return Cents(d) / 100.0; }

// Rounds to two decimals, ties to even, and prints the shortest form (up to 15 digits).
std::string TwoDecimals(double d) {
  const double cents = Cents(d);
  // Every payment writes the money: below 15 digits the printed form is the decimal of the
  // whole cents, written here without the C library's float printing.
  if (std::abs(cents) < 1e15 && !(cents == 0 && std::signbit(cents))) {
    const long long n = static_cast<long long>(cents);
    const unsigned long long a = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    // Composed in one buffer and copied once: "-", the whole part, and ".d" or ".dd".
    char buf[32];
    char* p = buf;
    if (n < 0) *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, a / 100).ptr;
    const unsigned long long frac = a % 100;
    if (frac != 0) {
      *p++ = '.';
      *p++ = static_cast<char>('0' + frac / 10);
      if (frac % 10 != 0) *p++ = static_cast<char>('0' + frac % 10);
    }
    return std::string(buf, p);
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", cents / 100.0);
  return buf;
}

}  // namespace

void GoldHandle::Init() {
  m_myMoney = Store().GetInt("MyMoney");
  m_myBest = Store().GetInt("MyBest");
  m_myParameter1 = Store().GetInt("MyParameter1");
  m_myParameter2 = Store().GetInt("MyParameter2");
}

void GoldHandle::SetGold(std::int32_t value) {
  m_myMoney = value;
  // Writes both parameters along with the money. No money event is raised here, unlike in
  // IncomeExpensesMoney.
  SaveMoneyData();
}

std::string GoldHandle::GetStrGold() const { return CountStringGold(m_myMoney); }

std::string GoldHandle::CountStringGold(std::int32_t value) {
  // Every language other than English gets the Chinese units.
  return Texts::Current() == Language::English ? EnglishAmount(value) : ChineseAmount(value);
}

std::string GoldHandle::EnglishAmount(std::int32_t value) {
  if (value < 1000) return std::to_string(value);
  // An amount that rounds up to a thousand of its unit is written in the next one.
  static constexpr struct {
    double unit;
    const char* suffix;
  } kUnits[] = {{1e3, "K"}, {1e6, "M"}, {1e9, "B"}};
  std::size_t u = 0;
  while (u + 1 < std::size(kUnits) && static_cast<double>(value) >= kUnits[u + 1].unit) ++u;
  if (u + 1 < std::size(kUnits) && RoundTwoDecimals(static_cast<double>(value) / kUnits[u].unit) >= 1000) ++u;
  return TwoDecimals(static_cast<double>(value) / kUnits[u].unit) + kUnits[u].suffix;
}

std::string GoldHandle::ChineseAmount(std::int32_t value) {
  // A float holds about seven digits, enough for two decimals in most amounts: 12345 prints as
  // 1.23W. Near a limit it can round up, so 99999999 becomes 100000000 and prints as 1Y.
  const float f = static_cast<float>(value);
  if (f < 10000.0f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(f));
    return buf;
  }
  if (f < 100000000.0f) return TwoDecimals(static_cast<double>(f / 10000.0f)) + "W";
  return TwoDecimals(static_cast<double>(f / 100000000.0f)) + "Y";
}

void GoldHandle::MoneyChanged() const {
  if (changes_.money) changes_.money(GetStrGold());
}

void GoldHandle::SetMyBest(std::int32_t value) {
  m_myBest = value;
  Store().SetInt("MyBest", value);
}

bool GoldHandle::IncomeExpensesMoney(std::int32_t amount) {
  if (!Apply(m_myMoney, amount)) {
    MoneyChanged();
    return false;
  }
  MoneyChanged();
  Store().SetInt("MyMoney", m_myMoney);
  return true;
}

void GoldHandle::SetParameter1(std::int32_t value) {
  m_myParameter1 = value;
  if (changes_.parameter1) changes_.parameter1(value);
  Store().SetInt("MyParameter1", value);
}

bool GoldHandle::IncomeExpensesParameter1(std::int32_t amount) {
  const bool ok = Apply(m_myParameter1, amount);
  if (changes_.parameter1) changes_.parameter1(m_myParameter1);
  if (ok) Store().SetInt("MyParameter1", m_myParameter1);
  return ok;
}

void GoldHandle::SetParameter2(std::int32_t value) {
  m_myParameter2 = value;
  if (changes_.parameter2) changes_.parameter2(value);
  Store().SetInt("MyParameter2", value);
}

bool GoldHandle::IncomeExpensesParameter2(std::int32_t amount) {
  const bool ok = Apply(m_myParameter2, amount);
  if (changes_.parameter2) changes_.parameter2(m_myParameter2);
  if (ok) Store().SetInt("MyParameter2", m_myParameter2);
  return ok;
}

// MyBest is left out because SetMyBest writes it itself.
void GoldHandle::SaveMoneyData() {
  Store().SetInt("MyMoney", m_myMoney);
  Store().SetInt("MyParameter1", m_myParameter1);
  Store().SetInt("MyParameter2", m_myParameter2);
}

}  // namespace game
