/*
 * Parses the body once and answers each lookup from the parsed tree. A failed lookup records a
 * problem and still returns a usable value, so a caller can read all its members first and check
 * ok() once, before acting on them.
 */
#include "app/server/RequestFields.h"

#include <charconv>

namespace server {

RequestFields::RequestFields(const std::string& body) {
  // With exceptions off, bad JSON comes back as a discarded value, which is not an object, so
  // later lookups find nothing.
  json_ = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (json_.is_discarded() || !json_.is_object()) Fail("request is not a JSON object");
}

// Only the first problem is kept: for a body that is not JSON, the "is missing" reports that
// follow do not replace the real cause.
void RequestFields::Fail(std::string problem) {
  if (ok_) problem_ = std::move(problem);
  ok_ = false;
}

// The pointer leads into json_ and is valid only as long as this object.
const nlohmann::json* RequestFields::Member(const char* key) {
  if (!json_.is_object()) return nullptr;
  const auto it = json_.find(key);
  if (it == json_.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<std::string> RequestFields::Text(const char* key) {
  const nlohmann::json* m = Member(key);
  if (!m) return std::nullopt;
  if (!m->is_string()) {
    Fail(std::string(key) + " must be a text");
    return std::nullopt;
  }
  return m->get<std::string>();
}

std::optional<std::int64_t> RequestFields::Int(const char* key) {
  const nlohmann::json* m = Member(key);
  if (!m) return std::nullopt;
  // Must come before the integer check, which also accepts unsigned numbers: 9223372036854775808
  // would pass it and turn negative when read as signed.
  if (m->is_number_unsigned() && m->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    Fail(std::string(key) + " is too large");
    return std::nullopt;
  }
  // A number written with a fraction is refused even when whole, such as 5.0.
  if (!m->is_number_integer()) {
    Fail(std::string(key) + " must be an integer");
    return std::nullopt;
  }
  return m->get<std::int64_t>();
}

std::optional<bool> RequestFields::Bool(const char* key) {
  const nlohmann::json* m = Member(key);
  if (!m) return std::nullopt;
  if (!m->is_boolean()) {
    Fail(std::string(key) + " must be a boolean");
    return std::nullopt;
  }
  return m->get<bool>();
}

// For a wrong type, Text has already recorded its problem, so the second Fail changes nothing.
std::string RequestFields::RequiredText(const char* key) {
  std::optional<std::string> v = Text(key);
  if (!v) Fail(std::string(key) + " is missing");
  return v.value_or("");
}

// A 0 can be a real value or a failure; only ok() tells them apart.
std::int64_t RequestFields::RequiredInt(const char* key) {
  std::optional<std::int64_t> v = Int(key);
  if (!v) Fail(std::string(key) + " is missing");
  return v.value_or(0);
}

bool RequestFields::RequiredBool(const char* key) {
  std::optional<bool> v = Bool(key);
  if (!v) Fail(std::string(key) + " is missing");
  return v.value_or(false);
}

std::optional<std::int64_t> ParseUserId(const std::string& text) {
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, v);
  // The end check refuses trailing text such as "12x"; zero and negative ids are refused too.
  if (ec != std::errc{} || p != end || v <= 0) return std::nullopt;
  // Writing the number back catches leading zeros: "012" reads as 12, which is written "12".
  if (std::to_string(v) != text) return std::nullopt;
  return v;
}

}  // namespace server
