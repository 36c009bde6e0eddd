// A film's folder holds the frames of one film only: before a sweep writes
// its frames, the frames and the film an earlier sweep left there go.
#pragma once

#include <QString>
#include <QStringList>

// The names of the files of an earlier film in folder: frame-NNNN.png (four
// digits or more), film.mp4 and an unfinished film.mp4.part.
QStringList OldFilmFiles(const QString& folder);

// Removes them. Throws SurfaceFileError naming a file that cannot be
// removed.
void RemoveOldFilm(const QString& folder);
