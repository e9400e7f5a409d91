// Reads the members of a JSON request body with their types checked. Anything unexpected
// (not JSON, not an object, a member of the wrong type, a required member missing) marks the
// request bad instead of throwing, so every handler answers with a result code. The body is
// checked whole by the JSON library, but only the top level's members are kept (a nested
// value only as "something else"), so no document is built for a request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class RequestFields {
 public:
  explicit RequestFields(const std::string& body);

  bool ok() const { return ok_; }
  // The first problem found, for the answer's msg.
  const std::string& problem() const { return problem_; }

  // Missing or null: nullopt. Any other type marks the request bad.
  std::optional<std::string> Text(const char* key);
  std::optional<std::int64_t> Int(const char* key);
  std::optional<bool> Bool(const char* key);
  // The same, and missing or null marks the request bad (the value is then empty or 0).
  std::string RequiredText(const char* key);
  std::int64_t RequiredInt(const char* key);
  bool RequiredBool(const char* key);

 private:
  // A top-level member as read.
  struct Value {
    enum class Kind { kNull,
                      kText,
                      kSigned,
                      kUnsigned,
                      kFloat,
                      kBool,
                      kOther };
    Kind kind = Kind::kNull;
    std::string key;
    std::string text;
    std::int64_t signedValue = 0;
    std::uint64_t unsignedValue = 0;
    bool boolValue = false;
  };
  class Reader;

  // Reads the common body (one flat object of plain texts, whole numbers, booleans and
  // nulls) without the JSON library, as the library would read it: false for anything else
  // (escapes, bytes past ASCII, nested values, fractions, long numbers, bad JSON), which the
  // library then reads or refuses.
  bool ReadPlain(std::string_view body);
  // The member named key (the last one, as when a name repeats), null when absent or null.
  const Value* Member(const char* key) const;
  void Fail(std::string problem);

  std::vector<Value> members_;
  bool ok_ = true;
  std::string problem_;
};

// A decimal user id exactly as the server writes it ("12", never "012" or "+12").
std::optional<std::int64_t> ParseUserId(const std::string& text);

}  // namespace server
