// The surface file: a line-oriented 8-bit text file that mirrors the main
// window's EditFStrings line for line — the signature, the kind, the count
// and the SurfaceTextCount texts of the definition.
//
// The main window keeps the definition; the functions here read, check and
// write its lines, so that the window's file commands stay thin.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

inline constexpr int SurfaceTextCount = 23;
// Signature, kind, count, then the texts.
inline constexpr int SurfaceLineCount = SurfaceTextCount + 3;
inline constexpr const char* SurfaceSignature = "OrbFile";
inline constexpr const char* SurfaceKindText = "0";
// The count line: SurfaceTextCount in decimal.
static_assert(SurfaceTextCount >= 10 && SurfaceTextCount <= 99, "the count line holds two digits");
inline constexpr char SurfaceCountDigits[] = {'0' + SurfaceTextCount / 10, '0' + SurfaceTextCount % 10, '\0'};
inline constexpr const char* SurfaceCountText = SurfaceCountDigits;
inline constexpr const char* SurfaceExtension = "oRb";
inline constexpr const char* SurfaceFileFilters = "Orbicut File (*.oRb);;All Files (*.*)";

// A failure of reading or writing a file that no command handles itself; it
// travels to the application's general error handler.
class SurfaceFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits file contents into lines. CR LF, a lone CR or a lone LF ends a line,
// a line break after the last line adds no empty line, and a NUL byte ends the
// text. Every byte becomes the character of the same code (Latin-1), so every
// byte comes back unchanged through JoinLines.
QStringList SplitLines(const QByteArray& contents);

// Every line followed by CR LF, each character written as the byte of its
// code. A character above U+00FF has no byte and is written as '?'.
QByteArray JoinLines(const QStringList& lines);

// Reads a whole file into lines. Throws SurfaceFileError when the file cannot
// be read.
QStringList ReadTextFile(const QString& fileName);

// Writes contents to the file through a temporary file that replaces the old
// one only when it is complete, so a failed write leaves the old file as it
// was. Where the folder takes no temporary file, a file the user may write
// is written in place instead. Throws SurfaceFileError on failure.
void WriteWholeFile(const QString& fileName, const QByteArray& contents);

// The lines, as JoinLines gives them, written by WriteWholeFile.
void WriteTextFile(const QString& fileName, const QStringList& lines);

// The extension check of the open command: true when the name ends in ".oRb",
// in any case.
bool HasSurfaceExtension(const QString& fileName);

// What an open takes from a file with the right signature.
struct TSurfaceFileTexts {
  int Kind = 0;
  // Texts 1 to n in order; empty for a count of 0 or less, and at most
  // SurfaceTextCount.
  QStringList Texts;
};

// Checks and takes apart the lines of the surface file fileName. No value
// when line 1 is not the signature. Throws SurfaceFileError naming the file
// when the kind or the count is not an integer, or when the file ends before
// the texts it announces.
std::optional<TSurfaceFileTexts> ParseSurfaceLines(const QStringList& lines, const QString& fileName);

// A decimal integer as the file stores it; surrounding blanks are allowed.
// Throws SurfaceFileError naming the text otherwise.
int SurfaceLineToInt(const QString& text);

// The window caption after Save As: the name without its directory, and
// without ".oRb" when it ends so in exactly this case.
QString SavedFileCaption(const QString& fileName);
