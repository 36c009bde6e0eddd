// Small helpers shared by the formula tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

namespace formula_test {

// The reference pair of reference number k.
inline std::string Ref(int k) { return {static_cast<char>(0xFF), static_cast<char>(k)}; }

// Bytes written as hex pairs separated by blanks: "DD 40 08".
inline std::string Hex(std::string_view Text) {
  std::string bytes;
  std::istringstream in{std::string(Text)};
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
  return bytes;
}

// A 32-bit little-endian displacement.
inline std::string Disp(std::int32_t Displacement) {
  const auto bits = static_cast<std::uint32_t>(Displacement);
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
  return bytes;
}

// Bytes as hex pairs, for readable failure messages.
inline std::string ToHex(std::string_view Bytes) {
  static const char* Digits = "0123456789ABCDEF";
  std::string text;
  for (unsigned char b : Bytes) {
    if (!text.empty()) text.push_back(' ');
    text.push_back(Digits[b >> 4]);
    text.push_back(Digits[b & 15]);
  }
  return text;
}

// The x87 tag word: 0xFFFF when every register is free.
inline std::uint16_t X87TagWord() {
  unsigned char environment[28];
  asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(environment));
  std::uint16_t tags;
  std::memcpy(&tags, environment + 8, sizeof tags);
  return tags;
}

// The x87 status word, with its exception and stack-fault flags.
inline std::uint16_t X87StatusWord() {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status));
  return status;
}

}  // namespace formula_test
