#include "SurfaceFile.h"

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

QByteArray ReadBytes(const QString& fileName) {
  QFile file(fileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
  return file.readAll();
}

void WriteBytes(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// The definition the main window shows at start.
const QStringList DefaultTexts = {
    "v(16 u^5 - 20 u^3 + 5 u)", "v(128 u^8- 256 u^6 + 160 u^4 -32 u^2)", "v", "-1", "1", "-1", "1", "40",
    "-3", "1", "3", "-5", "1", "5", "-3", "1", "3", "-5", "1", "5", "0", "0", "0.1"};

QStringList FileLines(const QString& kind, const QString& count, const QStringList& texts) {
  return QStringList{SurfaceSignature, kind, count} + texts;
}

std::string ErrorOf(const QStringList& lines) {
  try {
    ParseSurfaceLines(lines);
  } catch (const SurfaceFileError& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST(SurfaceFile, SplitLinesEndsLinesAtAnyBreakAndStopsAtNul) {
  struct Case {
    QByteArray contents;
    QStringList lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n", {""}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\n", {"a", ""}},
      {QByteArray("a\r\nb\0c\r\nd", 9), {"a", "b"}},
      {QByteArray("\0a\r\n", 4), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.contents), c.lines) << c.contents.toStdString();
}

TEST(SurfaceFile, EveryByteOfATextRoundTrips) {
  QByteArray text;
  for (int byte = 1; byte < 256; ++byte)
    if (byte != '\r' && byte != '\n') text += char(byte);
  const QByteArray contents = text + "\r\n" + text + "\r\n";
  const QStringList lines = SplitLines(contents);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].size(), 253);
  EXPECT_EQ(JoinLines(lines), contents);
}

TEST(SurfaceFile, JoinLinesEndsEveryLineWithCrLf) {
  EXPECT_EQ(JoinLines({}), QByteArray());
  EXPECT_EQ(JoinLines({"OrbFile", "", "x"}), QByteArray("OrbFile\r\n\r\nx\r\n"));
}

TEST(SurfaceFile, ParseTakesKindAndTheAnnouncedTexts) {
  struct Case {
    const char* what;
    QStringList lines;
    int kind;
    qsizetype textCount;
  };
  const QStringList twenty = DefaultTexts.mid(0, 20);
  const Case cases[] = {
      {"a saved file", FileLines("0", "23", DefaultTexts), 0, 23},
      {"kind 1 keeps its kind", FileLines("1", "23", DefaultTexts), 1, 23},
      {"count 20 takes 20 texts", FileLines("0", "20", twenty), 0, 20},
      {"count 20 ignores lines after them", FileLines("0", "20", DefaultTexts), 0, 20},
      {"count 0 takes nothing", FileLines("0", "0", {}), 0, 0},
      {"a negative count takes nothing", FileLines("0", "-4", {}), 0, 0},
      {"a count above 23 takes 23 texts", FileLines("0", "40", DefaultTexts), 0, 23},
      {"blanks around numbers", FileLines(" 0 ", " 23", DefaultTexts), 0, 23},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseSurfaceLines(c.lines);
    ASSERT_TRUE(parsed.has_value()) << c.what;
    EXPECT_EQ(parsed->Kind, c.kind) << c.what;
    EXPECT_EQ(parsed->Texts, DefaultTexts.mid(0, c.textCount)) << c.what;
  }
}

TEST(SurfaceFile, ParseRefusesAnythingButTheExactSignature) {
  for (const char* first : {"orbfile", "ORBFILE", "OrbFile ", " OrbFile", "OrbFil", ""}) {
    QStringList lines = FileLines("0", "23", DefaultTexts);
    lines[0] = first;
    EXPECT_FALSE(ParseSurfaceLines(lines).has_value()) << first;
  }
  EXPECT_FALSE(ParseSurfaceLines({}).has_value());
}

TEST(SurfaceFile, ParseFailuresCarryTheStandardMessages) {
  QStringList short25 = FileLines("0", "23", DefaultTexts);
  short25.removeLast();
  struct Case {
    const char* what;
    QStringList lines;
    std::string message;
  };
  const Case cases[] = {
      {"kind not a number", FileLines("zero", "23", DefaultTexts), "'zero' is not a valid integer value"},
      {"count not a number", FileLines("0", "2.5", DefaultTexts), "'2.5' is not a valid integer value"},
      {"empty count", FileLines("0", "", DefaultTexts), "'' is not a valid integer value"},
      {"count too large for an integer", FileLines("0", "99999999999", DefaultTexts),
       "'99999999999' is not a valid integer value"},
      {"a text missing", short25, "List index out of bounds (25)"},
      {"count above the lines present", FileLines("0", "5", {"a", "b"}), "List index out of bounds (5)"},
      {"signature only", {SurfaceSignature}, "List index out of bounds (1)"},
      {"no count line", {SurfaceSignature, "0"}, "List index out of bounds (2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.lines), c.message) << c.what;
}

TEST(SurfaceFile, WrittenFileHasTheExactBytesAndReadsBack) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath("default.oRb");
  const QStringList lines = FileLines(SurfaceKindText, SurfaceCountText, DefaultTexts);
  WriteTextFile(name, lines);
  const QByteArray expected =
      "OrbFile\r\n0\r\n23\r\nv(16 u^5 - 20 u^3 + 5 u)\r\nv(128 u^8- 256 u^6 + 160 u^4 -32 u^2)\r\n"
      "v\r\n-1\r\n1\r\n-1\r\n1\r\n40\r\n-3\r\n1\r\n3\r\n-5\r\n1\r\n5\r\n-3\r\n1\r\n3\r\n-5\r\n1\r\n5\r\n"
      "0\r\n0\r\n0.1\r\n";
  EXPECT_EQ(ReadBytes(name), expected);
  EXPECT_EQ(ReadTextFile(name), lines);

  // Writing again replaces the whole content, also when the old one was longer.
  WriteTextFile(name, {"x"});
  EXPECT_EQ(ReadBytes(name), QByteArray("x\r\n"));
}

TEST(SurfaceFile, FilesWithLoneLfOrLoneCrReadLikeCrLf) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QStringList lines = FileLines("0", "23", DefaultTexts);
  for (const char* lineEnd : {"\n", "\r"}) {
    const QString name = dir.filePath("other.oRb");
    WriteBytes(name, JoinLines(lines).replace("\r\n", lineEnd));
    EXPECT_EQ(ReadTextFile(name), lines) << int(lineEnd[0]);
  }
}

TEST(SurfaceFile, ReadingAMissingFileFails) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath("absent.oRb");
  try {
    ReadTextFile(name);
    FAIL() << "no error";
  } catch (const SurfaceFileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + name.toStdString() + "\".", 0), 0u) << e.what();
  }
}

// A write that fails half-way (here: the file-size limit, as a full disk would)
// must leave the previous file exactly as it was.
TEST(SurfaceFile, AFailedWriteLeavesTheOldFileIntact) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath("kept.oRb");
  const QByteArray old = JoinLines(FileLines("0", "23", DefaultTexts));
  WriteBytes(name, old);

  QStringList longer = FileLines("0", "23", DefaultTexts);
  longer[3] = QString(4096, 'u');
  bool failed = false;
  {
    TFileSizeLimit limit(1024);
    ASSERT_TRUE(limit.Active);
    try {
      WriteTextFile(name, longer);
    } catch (const SurfaceFileError&) {
      failed = true;
    }
  }
  EXPECT_TRUE(failed);

  EXPECT_EQ(ReadBytes(name), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.oRb"}) << "a temporary file was left";

  EXPECT_THROW(WriteTextFile(dir.filePath("no/such/folder/x.oRb"), longer), SurfaceFileError);
}

TEST(SurfaceFile, ExtensionCheckIgnoresCase) {
  struct Case {
    const char* name;
    bool accepted;
  };
  const Case cases[] = {
      {"/a/torus.oRb", true}, {"/a/torus.ORB", true}, {"torus.orb", true},  {"/a/b.c/torus.oRb", true},
      {"/a/torus.txt", false}, {"/a/torus", false},   {"/a/torus.oRb.txt", false}, {"/a/oRb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasSurfaceExtension(c.name), c.accepted) << c.name;
}

TEST(SurfaceFile, CaptionDropsTheDirectoryAndTheExactExtension) {
  struct Case {
    const char* name;
    const char* caption;
  };
  const Case cases[] = {
      {"/home/me/torus.oRb", "torus"},      {"/home/me/torus.txt", "torus.txt"},
      {"/home/me/torus.ORB", "torus.ORB"},  {"/home/me/torus.orb", "torus.orb"},
      {"/home/me/a.b.oRb", "a.b"},          {"/home/me/torus", "torus"},
      {"/home/me/.oRb", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SavedFileCaption(c.name), c.caption) << c.name;
}
