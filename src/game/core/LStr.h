// A reusable text builder: append pieces, take the text, start again.
#pragma once

#include <string>
#include <string_view>

namespace game {

class LStr {
 public:
  void Init() { m_sb.clear(); }
  LStr& Ap(std::string_view text) {
    m_sb += text;
    return *this;
  }
  LStr& Ap(const char* text) { return Ap(std::string_view(text)); }
  LStr& Ap(int value) {
    m_sb += std::to_string(value);
    return *this;
  }
  LStr& Ap(char c) {
    m_sb += c;
    return *this;
  }
  std::string ToStr() {
    std::string out;
    out.swap(m_sb);
    return out;
  }
  std::string& GetSb() { return m_sb; }

 private:
  std::string m_sb;
};

}  // namespace game
