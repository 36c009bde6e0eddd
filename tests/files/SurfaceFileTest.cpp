#include "SurfaceFile.h"

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    ParseSurfaceLines(lines, "/somewhere/s.oRb");
  } catch (const SurfaceFileError& e) {
    return e.what();
  }
  return "no error";
}

// The user a test runs as root gives the files to, and becomes to write them.
constexpr const char* OrdinaryUserName = "nobody";

struct TOrdinaryUser {
  uid_t Uid = 0;
  gid_t Gid = 0;
};

// The user this process is when it is not root, else the ordinary user.
TOrdinaryUser OrdinaryUser() {
  if (geteuid() != 0) return {geteuid(), getegid()};
  const passwd* user = getpwnam(OrdinaryUserName);
  if (user == nullptr) throw std::runtime_error(std::string("no user ") + OrdinaryUserName);
  return {user->pw_uid, user->pw_gid};
}

// Runs work in a child process as the ordinary user (giving up root when
// the test runs as root); what work returns comes back as text.
std::string AsOrdinaryUser(const TOrdinaryUser& user, const std::function<std::string()>& work) {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::string result = "cannot become an ordinary user";
    if (geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(user.Gid) == 0 && setuid(user.Uid) == 0)) {
      result = geteuid() == 0 ? "still root" : work();
    }
    const ssize_t written = write(channel[1], result.data(), result.size());
    _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  close(channel[1]);
  std::string result;
  char buffer[256];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return result;
}

// What a write as the ordinary user gives: "written", or the failure's message.
std::string WriteAsOrdinaryUser(const TOrdinaryUser& user, const QString& fileName, const QByteArray& contents) {
  return AsOrdinaryUser(user, [&] {
    try {
      WriteWholeFile(fileName, contents);
      return std::string("written");
    } catch (const SurfaceFileError& error) {
      return std::string(error.what());
    }
  });
}

// Gives a file or folder to owner (as far as this process may give it away)
// with the given mode; empty text when done, else what failed.
std::string GiveTo(const QString& path, uid_t owner, gid_t group, mode_t mode) {
  const QByteArray name = QFile::encodeName(path);
  if (geteuid() == 0 && chown(name.constData(), owner, group) != 0) return "cannot give away " + path.toStdString();
  if (chmod(name.constData(), mode) != 0) return "cannot set the mode of " + path.toStdString();
  return {};
}

// Closes a folder to writing for as long as it lives, so that the folder's
// own user may empty it again afterwards.
class TClosedFolder {
 public:
  explicit TClosedFolder(const QString& path) : Name(QFile::encodeName(path)) {
    Closed = chmod(Name.constData(), 0555) == 0;
  }
  ~TClosedFolder() { chmod(Name.constData(), 0755); }
  TClosedFolder(const TClosedFolder&) = delete;
  TClosedFolder& operator=(const TClosedFolder&) = delete;

  bool Closed = false;

 private:
  QByteArray Name;
};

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
    const auto parsed = ParseSurfaceLines(c.lines, "s.oRb");
    ASSERT_TRUE(parsed.has_value()) << c.what;
    EXPECT_EQ(parsed->Kind, c.kind) << c.what;
    EXPECT_EQ(parsed->Texts, DefaultTexts.mid(0, c.textCount)) << c.what;
  }
}

TEST(SurfaceFile, ParseRefusesAnythingButTheExactSignature) {
  for (const char* first : {"orbfile", "ORBFILE", "OrbFile ", " OrbFile", "OrbFil", ""}) {
    QStringList lines = FileLines("0", "23", DefaultTexts);
    lines[0] = first;
    EXPECT_FALSE(ParseSurfaceLines(lines, "s.oRb").has_value()) << first;
  }
  EXPECT_FALSE(ParseSurfaceLines({}, "s.oRb").has_value());
}

// A damaged file is named, with what is wrong with it.
TEST(SurfaceFile, ParseFailuresNameTheFileAndTheFault) {
  QStringList short25 = FileLines("0", "23", DefaultTexts);
  short25.removeLast();
  struct Case {
    const char* what;
    QStringList lines;
    std::string message;
  };
  const Case cases[] = {
      {"kind not a number", FileLines("zero", "23", DefaultTexts),
       "\"s.oRb\" is not a surface file: line 2: 'zero' is not a valid integer value"},
      {"count not a number", FileLines("0", "2.5", DefaultTexts),
       "\"s.oRb\" is not a surface file: line 3: '2.5' is not a valid integer value"},
      {"empty count", FileLines("0", "", DefaultTexts),
       "\"s.oRb\" is not a surface file: line 3: '' is not a valid integer value"},
      {"count too large for an integer", FileLines("0", "99999999999", DefaultTexts),
       "\"s.oRb\" is not a surface file: line 3: '99999999999' is not a valid integer value"},
      {"a text missing", short25, "\"s.oRb\" is not a complete surface file: it ends after line 25 of 26"},
      {"count above the lines present", FileLines("0", "5", {"a", "b"}),
       "\"s.oRb\" is not a complete surface file: it ends after line 5 of 8"},
      {"signature only", {SurfaceSignature}, "\"s.oRb\" is not a complete surface file: it ends after line 1 of 26"},
      {"no count line", {SurfaceSignature, "0"},
       "\"s.oRb\" is not a complete surface file: it ends after line 2 of 26"},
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

// A user saves a file of their own (mode 644). In a folder the user may
// write, the save replaces the old file only once the new one is complete:
// a second name of the old file keeps the old contents. In a folder the
// user may not write (root's, or one without write permission when the
// tests do not run as root) the file is written in place, and a new file
// there is refused with the system's reason.
TEST(SurfaceFile, AUserSavesTheirFileWhetherOrNotTheFolderTakesNewFiles) {
  const TOrdinaryUser user = OrdinaryUser();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The ordinary user must reach the folders inside.
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QByteArray old(5000, 'o'), saved = JoinLines(FileLines("0", "23", DefaultTexts));

  const QString own = dir.filePath("own"), locked = dir.filePath("locked");
  for (const QString& folder : {own, locked}) {
    ASSERT_TRUE(QDir(folder).mkpath("."));
    const QString mine = QDir(folder).filePath("mine.oRb");
    WriteBytes(mine, old);
    ASSERT_EQ(GiveTo(mine, user.Uid, user.Gid, 0644), "");
  }
  // The user's own folder; the locked one stays root's when this is root.
  ASSERT_EQ(GiveTo(own, user.Uid, user.Gid, 0755), "");
  const TClosedFolder closed(locked);
  ASSERT_TRUE(closed.Closed);
  // A second (hard) link to the old file.
  ASSERT_EQ(link(QFile::encodeName(QDir(own).filePath("mine.oRb")).constData(),
                 QFile::encodeName(dir.filePath("own-old.oRb")).constData()),
            0);

  EXPECT_EQ(WriteAsOrdinaryUser(user, QDir(own).filePath("mine.oRb"), saved), "written");
  EXPECT_EQ(ReadBytes(QDir(own).filePath("mine.oRb")), saved);
  EXPECT_EQ(ReadBytes(dir.filePath("own-old.oRb")), old) << "the old file was written over in place";

  EXPECT_EQ(WriteAsOrdinaryUser(user, QDir(locked).filePath("mine.oRb"), saved), "written");
  EXPECT_EQ(ReadBytes(QDir(locked).filePath("mine.oRb")), saved);
  EXPECT_EQ(QDir(locked).entryList(QDir::Files), QStringList{"mine.oRb"});

  const QString newFile = QDir(locked).filePath("new.oRb");
  EXPECT_EQ(WriteAsOrdinaryUser(user, newFile, saved),
            "Cannot write file \"" + newFile.toStdString() + "\". Permission denied");
  EXPECT_FALSE(QFile::exists(newFile));
}
