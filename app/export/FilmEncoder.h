// The film of a sweep's frames: film.mp4, made by ffmpeg when it is
// installed. ffmpeg is started as a program with its arguments, never
// through a shell, so no folder name can change what it does.
#pragma once

#include <QString>
#include <functional>

inline constexpr const char* FilmName = "film.mp4";
// What ffmpeg writes until the film is whole.
inline constexpr const char* PartialFilmName = "film.mp4.part";
inline constexpr int FilmFramesPerSecond = 24;

enum class TFilmResult { Made, EncoderMissing, Failed, Stopped };

struct TFilmOutcome {
  TFilmResult Result = TFilmResult::Made;
  // What the user is told: why there is no film; empty when it was made or
  // stopped.
  QString Message;
};

// Asked while ffmpeg runs; false stops it.
using TKeepGoing = std::function<bool()>;

// Makes film.mp4 in folder from the frames frame-0001.png ... of a sweep of
// frameCount frames, at FilmFramesPerSecond. Frames beyond frameCount that an
// earlier sweep left in the folder are not taken. The old film.mp4 is
// replaced only by a complete new one.
TFilmOutcome MakeFilm(const QString& folder, int frameCount, const TKeepGoing& keepGoing);
