// Reads the members of a JSON request body with their types checked. Anything unexpected
// (not JSON, not an object, a member of the wrong type, a required member missing) marks the
// request bad instead of throwing, so every handler answers with a result code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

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
  const nlohmann::json* Member(const char* key);
  void Fail(std::string problem);

  nlohmann::json json_;
  bool ok_ = true;
  std::string problem_;
};

// A decimal user id exactly as the server writes it ("12", never "012" or "+12").
std::optional<std::int64_t> ParseUserId(const std::string& text);

}  // namespace server
