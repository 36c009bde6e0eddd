/*
 * Keeps a short list of file names in the user's settings: the constructor loads it, and both Add
 * and Remove write the whole list back at once.
 */
#include "RecentFiles.h"

#include <QSettings>

#include "ResStrings.h"

namespace {

const char* const RecentFilesKey = "RecentFiles";

// An ini file in the user's configuration folder, whatever the desktop.
QSettings UserSettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, ResStrings::sProgramName, ResStrings::sProgramName);
}

}  // namespace

TRecentFiles::TRecentFiles() {
  // A longer stored list is cut to its first, newest entries.
  Files = UserSettings().value(RecentFilesKey).toStringList().mid(0, Capacity);
}

void TRecentFiles::Add(const QString& fileName) {
  Files.removeAll(fileName);
  Files.prepend(fileName);
  Files = Files.mid(0, Capacity);
  Store();
}

void TRecentFiles::Remove(const QString& fileName) {
  Files.removeAll(fileName);
  Store();
}

void TRecentFiles::Store() const { UserSettings().setValue(RecentFilesKey, Files); }
