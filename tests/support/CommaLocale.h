// Runs a stretch of a test under a locale whose decimal separator is a
// comma, as a German user's settings give the program once Qt has set the
// process locale from them.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

class CommaLocale {
 public:
  static constexpr const char* Name = "de_DE.UTF-8";

  CommaLocale() : Saved(std::setlocale(LC_ALL, nullptr)) { Active = std::setlocale(LC_ALL, Name) != nullptr; }
  ~CommaLocale() { std::setlocale(LC_ALL, Saved.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // Fails the test when the locale is missing or writes no comma, so a
  // machine without it cannot pass silently.
  ::testing::AssertionResult InForce() const {
    if (!Active) return ::testing::AssertionFailure() << "locale " << Name << " is not installed (setup.sh generates it)";
    if (std::strcmp(std::localeconv()->decimal_point, ",") != 0)
      return ::testing::AssertionFailure() << "locale " << Name << " has no comma as decimal separator";
    return ::testing::AssertionSuccess();
  }

 private:
  std::string Saved;
  bool Active = false;
};
