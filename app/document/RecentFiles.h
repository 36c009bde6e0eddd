// The surface files the user opened or saved last, newest first, kept in the
// user's settings between runs.
#pragma once

#include <QStringList>

class TRecentFiles {
 public:
  static constexpr int Capacity = 8;

  // Reads the list the last run left.
  TRecentFiles();

  const QStringList& Names() const { return Files; }
  // Puts fileName first, once, and forgets the oldest beyond the capacity.
  void Add(const QString& fileName);
  void Remove(const QString& fileName);

 private:
  void Store() const;

  QStringList Files;
};
