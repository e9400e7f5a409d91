/*
 * Turns a JSON request body into a flat list of typed top-level members and answers typed lookups
 * on it. The constructor first tries a hand-written scan for plain bodies. When that gives up, it
 * starts over with the JSON library, whose parse events feed the same list. The getters then
 * search that list, and the first problem met in parsing or lookup is kept, so a handler can read
 * all its fields and check ok() once afterwards. A separate helper parses user ids strictly.
 */
#include "app/server/RequestFields.h"

#include <charconv>

#include <nlohmann/json.hpp>

namespace server {

// Keeps the top level's members of a body the JSON library reads; any nested value is only
// noted, and skipped.
class RequestFields::Reader {
 public:
  using Json = nlohmann::json;
  explicit Reader(std::vector<Value>& members) : members_(members) {}

  // Stays false when the body is a lone scalar such as 5, which parses without error, so the
  // caller must check this as well as the parse result.
  bool object() const { return object_; }

  bool null() { return Scalar(Value::Kind::kNull); }
  bool boolean(bool v) {
    if (Value* m = Take(Value::Kind::kBool)) m->boolValue = v;
    return true;
  }
  bool number_integer(Json::number_integer_t v) {
    if (Value* m = Take(Value::Kind::kSigned)) m->signedValue = v;
    return true;
  }
  bool number_unsigned(Json::number_unsigned_t v) {
    if (Value* m = Take(Value::Kind::kUnsigned)) m->unsignedValue = v;
    return true;
  }
  bool number_float(Json::number_float_t, const Json::string_t&) { return Scalar(Value::Kind::kFloat); }
  bool string(Json::string_t& v) {
    if (Value* m = Take(Value::Kind::kText)) m->text = std::move(v);
    return true;
  }
  bool binary(Json::binary_t&) { return Scalar(Value::Kind::kOther); }
  bool start_object(std::size_t) { return Open(); }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) {
    if (depth_ == 0) return false;  // not an object: no need to read on
    return Open();
  }
  bool end_array() { return Close(); }
  // Depth 1 is always inside the top object, since a top-level array stops the parse. Keys deeper
  // down are dropped so they cannot replace the name of a top-level member.
  bool key(Json::string_t& k) {
    if (depth_ == 1) key_ = std::move(k);
    return true;
  }
  // Returning false ends the parse and makes sax_parse return false, so bad JSON does not throw.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  bool Scalar(Value::Kind kind) {
    Take(kind);
    return true;
  }
  // The member a value at the top level becomes; null for a value deeper down.
  Value* Take(Value::Kind kind) {
    if (depth_ != 1) {
      // A scalar for the whole body is not an object.
      if (depth_ == 0) object_ = false;
      return nullptr;
    }
    Value& m = members_.emplace_back();
    m.kind = kind;
    m.key = std::move(key_);
    return &m;
  }
  bool Open() {
    if (depth_ == 0) object_ = true;
    // The nested value must be recorded before the depth grows, while Take still sees depth 1. For
    // {"a":{"b":1},"c":2} this keeps a as kOther, skips b at depth 2, and keeps c as 2.
    if (depth_ == 1) Take(Value::Kind::kOther);
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }

  std::vector<Value>& members_;
  std::string key_;
  int depth_ = 0;
  bool object_ = false;
};

// A false result may leave half-read members behind, so the caller has to clear the list before
// reading the body another way.
bool RequestFields::ReadPlain(std::string_view s) {
  std::size_t i = 0;
  const auto space = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  };
  const auto next = [&](char c) {
    space();
    if (i >= s.size() || s[i] != c) return false;
    ++i;
    return true;
  };
  // A text without escapes, control characters or bytes past ASCII.
  const auto text = [&](std::string& out) {
    if (i >= s.size() || s[i] != '"') return false;
    const std::size_t from = ++i;
    for (; i < s.size(); ++i) {
      const auto u = static_cast<unsigned char>(s[i]);
      if (u == '"') break;
      if (u < 0x20 || u >= 0x7f || u == '\\') return false;
    }
    if (i >= s.size()) return false;
    out.assign(s.data() + from, i - from);
    ++i;
    return true;
  };
  const auto word = [&](std::string_view w) {
    if (s.substr(i, w.size()) != w) return false;
    i += w.size();
    return true;
  };
  if (!next('{')) return false;
  space();
  if (i < s.size() && s[i] == '}') {
    ++i;
  } else {
    for (;;) {
      space();
      // The member is added before its key is read and filled in place. The reference holds
      // because nothing else is added until the next round.
      Value& m = members_.emplace_back();
      if (!text(m.key) || !next(':')) return false;
      space();
      if (i >= s.size()) return false;
      const char c = s[i];
      if (c == '"') {
        m.kind = Value::Kind::kText;
        if (!text(m.text)) return false;
      } else if (c == 't' || c == 'f') {
        m.kind = Value::Kind::kBool;
        m.boolValue = c == 't';
        if (!word(c == 't' ? "true" : "false")) return false;
      } else if (c == 'n') {
        m.kind = Value::Kind::kNull;
        if (!word("null")) return false;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        // Whole numbers of up to 18 digits, which fit either way the library keeps them.
        const bool negative = c == '-';
        if (negative) ++i;
        const std::size_t from = i;
        std::uint64_t v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + static_cast<std::uint64_t>(s[i++] - '0');
        const std::size_t digits = i - from;
        // A long run of digits may have wrapped v by now, but the digit count refuses it. Eighteen
        // digits stay below 10^18, which fits a signed 64-bit value, so the negation below cannot
        // overflow. A lone "-" and "012" also end here.
        if (digits == 0 || digits > 18 || (s[from] == '0' && digits > 1)) return false;
        if (i < s.size() && (s[i] == '.' || s[i] == 'e' || s[i] == 'E')) return false;
        if (negative) {
          m.kind = Value::Kind::kSigned;
          m.signedValue = -static_cast<std::int64_t>(v);
        } else {
          m.kind = Value::Kind::kUnsigned;
          m.unsignedValue = v;
        }
      } else {
        return false;
      }
      // After a comma the loop insists on another quoted key, so {"a":1,} is not accepted.
      if (next(',')) continue;
      if (next('}')) break;
      return false;
    }
  }
  space();
  // Anything but white space after the closing brace, as in {} x, is left to the library, which
  // refuses it.
  return i == s.size();
}

RequestFields::RequestFields(const std::string& body) {
  if (ReadPlain(body)) return;
  members_.clear();
  Reader reader(members_);
  const bool read = nlohmann::json::sax_parse(body, &reader);
  if (!read || !reader.object()) {
    members_.clear();
    Fail("request is not a JSON object");
  }
}

// Only the first problem is kept; later ones leave the message alone.
void RequestFields::Fail(std::string problem) {
  if (ok_) problem_ = std::move(problem);
  ok_ = false;
}

// Searching from the back lets the last repeat win, even when it is null: {"a":1,"a":null} reads
// as if a were absent.
const RequestFields::Value* RequestFields::Member(const char* key) const {
  for (auto it = members_.rbegin(); it != members_.rend(); ++it) {
    if (it->key == key) return it->kind == Value::Kind::kNull ? nullptr : &*it;
  }
  return nullptr;
}

std::optional<std::string> RequestFields::Text(const char* key) {
  const Value* m = Member(key);
  if (!m) return std::nullopt;
  if (m->kind != Value::Kind::kText) {
    Fail(std::string(key) + " must be a text");
    return std::nullopt;
  }
  return m->text;
}

std::optional<std::int64_t> RequestFields::Int(const char* key) {
  const Value* m = Member(key);
  if (!m) return std::nullopt;
  // The library reports non-negative numbers as unsigned, so 9223372036854775808 arrives intact
  // and has to be refused before the cast below.
  if (m->kind == Value::Kind::kUnsigned && m->unsignedValue > static_cast<std::uint64_t>(INT64_MAX)) {
    Fail(std::string(key) + " is too large");
    return std::nullopt;
  }
  // Fractions and exponents are kFloat and end here, even 1.0. So do integers too big for 64 bits,
  // which the library turns into floating point.
  if (m->kind != Value::Kind::kSigned && m->kind != Value::Kind::kUnsigned) {
    Fail(std::string(key) + " must be an integer");
    return std::nullopt;
  }
  return m->kind == Value::Kind::kSigned ? m->signedValue : static_cast<std::int64_t>(m->unsignedValue);
}

std::optional<bool> RequestFields::Bool(const char* key) {
  const Value* m = Member(key);
  if (!m) return std::nullopt;
  if (m->kind != Value::Kind::kBool) {
    Fail(std::string(key) + " must be a boolean");
    return std::nullopt;
  }
  return m->boolValue;
}

// With a wrong type, Text has already recorded its own problem, so the "is missing" message here
// has no effect.
std::string RequestFields::RequiredText(const char* key) {
  std::optional<std::string> v = Text(key);
  if (!v) Fail(std::string(key) + " is missing");
  return v.value_or("");
}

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

// Empty text, overflow, trailing characters as in "12x", zero and negative numbers all give
// nullopt.
std::optional<std::int64_t> ParseUserId(const std::string& text) {
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc{} || p != end || v <= 0) return std::nullopt;
  // from_chars accepts leading zeros, so "012" parses as 12; writing the number back and comparing
  // refuses it, leaving one spelling per id.
  if (std::to_string(v) != text) return std::nullopt;
  return v;
}

}  // namespace server
