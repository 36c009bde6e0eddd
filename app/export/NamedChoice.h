// A value of an enumeration read from its name, where the names stand in a
// table in the enumeration's order.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>

template <typename Enum, std::size_t N>
std::optional<Enum> ChoiceNamed(const char* const (&names)[N], const QString& name) {
  for (std::size_t k = 0; k < N; ++k)
    if (name == names[k]) return static_cast<Enum>(k);
  return std::nullopt;
}
