// Request bodies read member by member: plain bodies are read without the JSON library, every
// other body by it, and either way a member reads as it would from the whole document (the
// last of a repeated name, nested values only as "not this type", the same refusals).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/server/RequestFields.h"

namespace {

using nlohmann::json;

// One reading of a member: the value (or nullopt) and the problem it left.
template <typename T>
struct Read {
  std::optional<T> value;
  bool ok = true;
  std::string problem;
  bool operator==(const Read&) const = default;
};

// The reading from the whole document, as the fields were once read.
struct Document {
  json j;
  bool object;
  explicit Document(const std::string& body) : j(json::parse(body, nullptr, false)) {
    object = !j.is_discarded() && j.is_object();
  }
  const json* Member(const char* key) const {
    if (!object) return nullptr;
    const auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
  }
  template <typename T>
  Read<T> Fail(std::string why) const {
    return {std::nullopt, false, object ? why : "request is not a JSON object"};
  }
  Read<std::string> Text(const char* key) const {
    const json* m = Member(key);
    if (!object) return Fail<std::string>("");
    if (!m) return {};
    if (!m->is_string()) return Fail<std::string>(std::string(key) + " must be a text");
    return {m->get<std::string>(), true, {}};
  }
  Read<std::int64_t> Int(const char* key) const {
    const json* m = Member(key);
    if (!object) return Fail<std::int64_t>("");
    if (!m) return {};
    if (m->is_number_unsigned() && m->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      return Fail<std::int64_t>(std::string(key) + " is too large");
    if (!m->is_number_integer()) return Fail<std::int64_t>(std::string(key) + " must be an integer");
    return {m->get<std::int64_t>(), true, {}};
  }
  Read<bool> Bool(const char* key) const {
    const json* m = Member(key);
    if (!object) return Fail<bool>("");
    if (!m) return {};
    if (!m->is_boolean()) return Fail<bool>(std::string(key) + " must be a boolean");
    return {m->get<bool>(), true, {}};
  }
};

template <typename T>
Read<T> Of(server::RequestFields& f, std::optional<T> value) {
  return {value, f.ok(), f.problem()};
}

TEST(RequestFields, EveryBodyReadsAsTheWholeDocumentWould) {
  const std::string bodies[] = {
      // Plain: read without the library.
      R"({"a":"x","n":12,"neg":-7,"t":true,"f":false,"z":null})",
      " \t\r\n{ \"a\" : \"x\" , \"n\" : 0 }\n ",
      R"({})",
      R"({"a":"first","a":"last","n":1,"n":2})",
      R"({"n":999999999999999999,"neg":-999999999999999999,"zero":-0})",
      R"({"a":"","":"empty key"})",
      R"({"a":"x~ !#$%&'()*+,-./:;<=>?@[]^_`{|}"})",
      // Past the plain reading: the library's.
      R"({"n":9223372036854775807,"neg":-9223372036854775808})",
      R"({"n":9223372036854775808,"big":18446744073709551616})",
      R"({"n":1234567890123456789})",
      R"({"n":1.0,"e":1e3,"E":2E1,"neg":-0.5})",
      R"({"a":"caf\u00e9 \"q\" \\ \n","u":"中文"})",
      R"({"a":"\ud83d\ude00"})",
      "{\"a\":\"\x7f\"}",
      R"({"a":{"a":"inner"},"n":[1,2],"t":{"t":true}})",
      R"({"a":[{"n":"x"}],"n":5})",
      R"({"a":"x","a":{"b":1}})",
      R"({"n":5,"n":null})",
      // Refused: not JSON, or not an object.
      R"({"n":01})",
      R"({"n":-})",
      R"({"n":1.})",
      R"({"t":tru})",
      R"({"a":"x",})",
      R"({"a":"x"} trailing)",
      R"({"a":"x"}{})",
      "{\"a\":\"tab\there\"}",
      "{\"a\":\"\xff\"}",
      R"({"a" "x"})",
      R"({a:"x"})",
      R"(["a","x"])",
      R"("a")",
      R"(12)",
      R"(null)",
      "",
      "   ",
      R"({"a":"x")",
      R"({"a":"unterminated)",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    const Document d(body);
    for (const char* key : {"a", "n", "neg", "t", "f", "z", "e", "E", "big", "zero", "", "u", "missing"}) {
      SCOPED_TRACE(key);
      {
        server::RequestFields f(body);
        EXPECT_TRUE(Of(f, f.Text(key)) == d.Text(key));
      }
      {
        server::RequestFields f(body);
        EXPECT_TRUE(Of(f, f.Int(key)) == d.Int(key));
      }
      {
        server::RequestFields f(body);
        EXPECT_TRUE(Of(f, f.Bool(key)) == d.Bool(key));
      }
    }
  }
}

}  // namespace
