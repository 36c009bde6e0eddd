// Open, Save and Save As of the main window, with the file dialogs answered
// by the test.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Beep.h"
#include "DialogSeams.h"
#include "FBasicSurfForm.h"
#include "FYesNotCancel.h"
#include "FileSizeLimit.h"
#include "SurfaceFile.h"

namespace {

// A flat square cut by a sphere about (0.2, -0.1, 0): the curve is a circle.
const QStringList PlaneTexts = {"u", "v", "0", "-1", "1", "-1", "1", "30", "-3", "1", "3", "-5", "1", "5",
                                "-3", "1", "3", "-5", "1", "5", "0.2", "-0.1", "0.5"};

QByteArray FileBytes(const QString& kind, const QString& count, const QStringList& texts) {
  return JoinLines(QStringList{SurfaceSignature, kind, count} + texts);
}

QByteArray ReadBytes(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList AllStrings(const TBasicSurfForm& form) { return form.Document.FileLines(); }

QStringList FieldTexts(const TBasicSurfForm& form) {
  QStringList texts;
  for (int tag = 1; tag <= TBasicSurfForm::FieldCount; ++tag) texts.append(form.EditWithTag(tag)->text());
  return texts;
}

void SetFields(TBasicSurfForm& form, const QStringList& texts) {
  for (int tag = 1; tag <= TBasicSurfForm::FieldCount; ++tag) form.EditWithTag(tag)->setText(texts[tag - 1]);
}

QString Status(const TBasicSurfForm& form) { return form.InfoBar->currentMessage(); }

class SurfaceFileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    SavedOpen = ChooseOpenFileName;
    SavedSave = ChooseSaveFileName;
    ChooseOpenFileName = [this](QWidget*, const TFileDialogRequest& request) {
      OpenRequests.push_back(request);
      return OpenAnswer;
    };
    ChooseSaveFileName = [this](QWidget*, const TFileDialogRequest& request) {
      SaveRequests.push_back(request);
      return SaveAnswer;
    };
    // Opening over a drawn definition asks first; these tests go on without
    // saving it.
    SavedModal = RunModalDialog;
    RunModalDialog = [](QDialog&) { return int(TYesNotCancel::No); };
  }
  void TearDown() override {
    ChooseOpenFileName = SavedOpen;
    ChooseSaveFileName = SavedSave;
    RunModalDialog = SavedModal;
  }

  QString PathOf(const char* name) const { return Dir.filePath(name); }

  // Writes a file into the test folder and opens it through the menu command.
  void OpenFile(const char* name, const QByteArray& bytes) {
    WriteBytes(PathOf(name), bytes);
    OpenAnswer = PathOf(name);
    Form.OnOpen();
  }

  QTemporaryDir Dir;
  TBasicSurfForm Form;
  std::optional<QString> OpenAnswer, SaveAnswer;
  std::vector<TFileDialogRequest> OpenRequests, SaveRequests;
  TFileNameChooser SavedOpen, SavedSave;
  TModalDialogRunner SavedModal;
};

TEST_F(SurfaceFileCommands, DialogsAreAskedWithTheirTitlesFiltersAndNames) {
  Form.OnOpen();
  Form.OnSaveAs();
  ASSERT_EQ(OpenRequests.size(), 1u);
  ASSERT_EQ(SaveRequests.size(), 1u);
  EXPECT_EQ(OpenRequests[0].Caption, "Open");
  EXPECT_EQ(OpenRequests[0].InitialName, "Browse to open file");
  EXPECT_EQ(SaveRequests[0].Caption, "Save");
  EXPECT_EQ(SaveRequests[0].InitialName, "");
  for (const TFileDialogRequest& request : {OpenRequests[0], SaveRequests[0]}) {
    EXPECT_EQ(request.DefaultExtension, "oRb");
    EXPECT_EQ(request.Filters, "Orbicut File (*.oRb);;All Files (*.*)");
  }
  // Both were cancelled: nothing changed.
  EXPECT_EQ(Form.windowTitle(), "Orbicut[*]");
  EXPECT_TRUE(Form.Document.File.CurrentFileName.isEmpty());
  EXPECT_FALSE(Form.Document.File.DataSaved);
}

TEST_F(SurfaceFileCommands, SavedDefinitionOpensIdenticallyInAnotherWindow) {
  EXPECT_FALSE(Form.Save1->isEnabled());
  EXPECT_FALSE(Form.SaveAs1->isEnabled());
  SetFields(Form, PlaneTexts);
  Form.OnDrawIt();
  ASSERT_TRUE(Form.Cut.SurfaceReady) << Status(Form).toStdString();
  EXPECT_TRUE(Form.Save1->isEnabled());
  EXPECT_TRUE(Form.SaveAs1->isEnabled());
  EXPECT_FALSE(Form.Document.File.DataSaved);

  SaveAnswer = PathOf("plane.oRb");
  Form.OnSaveAs();
  EXPECT_TRUE(Form.Document.File.DataSaved);
  EXPECT_EQ(Form.Document.File.CurrentFileName, PathOf("plane.oRb"));
  EXPECT_EQ(Form.windowTitle(), "plane[*]");
  EXPECT_EQ(ReadBytes(PathOf("plane.oRb")), FileBytes("0", "23", PlaneTexts));

  TBasicSurfForm other;
  OpenAnswer = PathOf("plane.oRb");
  other.OnOpen();
  EXPECT_EQ(AllStrings(other), AllStrings(Form));
  EXPECT_EQ(FieldTexts(other), PlaneTexts);
  EXPECT_TRUE(other.Cut.SurfaceReady);
  EXPECT_TRUE(other.Document.File.DataSaved);
  EXPECT_EQ(other.Document.File.CurrentFileName, PathOf("plane.oRb"));
  EXPECT_EQ(other.windowTitle(), "plane[*]") << "the caption names the file opened";
  EXPECT_GT(other.Cut.NodeCount(), 0);
  EXPECT_EQ(other.Cut.NodeCount(), Form.Cut.NodeCount());
}

TEST_F(SurfaceFileCommands, FilesWithLoneLfOrLoneCrOpenLikeCrLf) {
  for (const char* lineEnd : {"\n", "\r"}) {
    TBasicSurfForm form;
    WriteBytes(PathOf("unix.oRb"), FileBytes("0", "23", PlaneTexts).replace("\r\n", lineEnd));
    form.OpenSurfaceFile(PathOf("unix.oRb"));
    EXPECT_EQ(FieldTexts(form), PlaneTexts) << int(lineEnd[0]);
    EXPECT_TRUE(form.Cut.SurfaceReady) << int(lineEnd[0]);
  }
}

// A refused or broken file changes nothing: not the definition, not the
// fields, not the file name, not DataSaved, and nothing is drawn.
TEST_F(SurfaceFileCommands, RefusedFilesChangeNothing) {
  QByteArray short25 = FileBytes("0", "23", PlaneTexts);
  short25.chop(QByteArray("0.5\r\n").size());
  struct Case {
    const char* what;
    const char* name;
    QByteArray bytes;
    QString status;       // shown in the status bar, with a beep
    std::string failure;  // or raised for the general error handler
  };
  const Case cases[] = {
      {"wrong extension", "plane.txt", FileBytes("0", "23", PlaneTexts), "Bad file extension. Must be 'oRb'", ""},
      {"no extension", "plane", FileBytes("0", "23", PlaneTexts), "Bad file extension. Must be 'oRb'", ""},
      {"signature in other case", "a.oRb", JoinLines(QStringList{"orbfile", "0", "23"} + PlaneTexts), "Bad file type", ""},
      {"signature with a blank", "b.oRb", JoinLines(QStringList{"OrbFile ", "0", "23"} + PlaneTexts), "Bad file type", ""},
      {"empty file", "c.oRb", "", "Bad file type", ""},
      {"count not an integer", "d.oRb", FileBytes("0", "x", PlaneTexts), "",
       "\"d.oRb\" is not a surface file: line 3: 'x' is not a valid integer value"},
      {"kind not an integer", "e.oRb", FileBytes("0.0", "23", PlaneTexts), "",
       "\"e.oRb\" is not a surface file: line 2: '0.0' is not a valid integer value"},
      {"a text missing", "f.oRb", short25, "", "\"f.oRb\" is not a complete surface file: it ends after line 25 of 26"},
      {"another kind", "g.oRb", FileBytes("1", "23", PlaneTexts), "Bad file type", ""},
  };
  Form.OnDrawIt();
  ASSERT_TRUE(Form.Cut.SurfaceReady);
  const int nodes = Form.Cut.NodeCount();
  const QStringList strings = AllStrings(Form);
  // Typed but not drawn: a Draw would take it into the definition.
  Form.radiusEdit->setText("0.3");
  const QStringList fields = FieldTexts(Form);

  for (const Case& c : cases) {
    Form.Inform("");
    const int beeps = BeepCount();
    std::string failure;
    try {
      OpenFile(c.name, c.bytes);
    } catch (const SurfaceFileError& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, c.failure) << c.what;
    EXPECT_EQ(Status(Form), c.status) << c.what;
    EXPECT_EQ(BeepCount() - beeps, c.status.isEmpty() ? 0 : 1) << c.what;
    EXPECT_EQ(AllStrings(Form), strings) << c.what;
    EXPECT_EQ(FieldTexts(Form), fields) << c.what;
    EXPECT_EQ(Form.Cut.NodeCount(), nodes) << c.what;
    EXPECT_TRUE(Form.Document.File.CurrentFileName.isEmpty()) << c.what;
    EXPECT_FALSE(Form.Document.File.DataSaved) << c.what;
  }

  EXPECT_THROW(Form.OpenSurfaceFile(PathOf("absent.oRb")), SurfaceFileError);
  EXPECT_FALSE(Form.Document.File.DataSaved);
}

TEST_F(SurfaceFileCommands, AShortCountKeepsTheLaterTexts) {
  Form.radiusEdit->setText("0.3");
  Form.OnDrawIt();
  Form.radiusEdit->setText("0.9");  // typed, not drawn

  OpenFile("twenty.oRb", FileBytes("0", "20", PlaneTexts.mid(0, 20)));
  QStringList expected = PlaneTexts.mid(0, 20) + QStringList{"0", "0", "0.3"};
  EXPECT_EQ(FieldTexts(Form), expected);
  EXPECT_EQ(AllStrings(Form).mid(3), expected);
  EXPECT_TRUE(Form.Cut.SurfaceReady);
  EXPECT_TRUE(Form.Document.File.DataSaved);
}

TEST_F(SurfaceFileCommands, NoCountRefillsTheFieldsFromTheDefinition) {
  Form.OnDrawIt();
  const QStringList strings = AllStrings(Form);
  for (const char* count : {"0", "-3"}) {
    Form.radiusEdit->setText("0.9");
    OpenFile("none.oRb", FileBytes("0", count, {}));
    EXPECT_EQ(AllStrings(Form), strings) << count;
    EXPECT_EQ(FieldTexts(Form), strings.mid(3)) << count;
    EXPECT_TRUE(Form.Cut.SurfaceReady) << count;
    EXPECT_TRUE(Form.Document.File.DataSaved) << count;
  }
}

TEST_F(SurfaceFileCommands, ALargerCountTakesTheTwentyThreeTexts) {
  OpenFile("many.oRb", FileBytes("0", "99", PlaneTexts + QStringList{"extra", "lines"}));
  EXPECT_EQ(FieldTexts(Form), PlaneTexts);
  EXPECT_TRUE(Form.Cut.SurfaceReady);
}

// A file of another kind is refused before anything is taken from it: a
// Save afterwards cannot write the definition shown over that file.
TEST_F(SurfaceFileCommands, AnotherKindIsRefusedAndASaveCannotWriteOverIt) {
  Form.OnDrawIt();
  const QByteArray other = FileBytes("1", "20", PlaneTexts.mid(0, 20));
  OpenFile("kind1.oRb", other);
  EXPECT_EQ(Status(Form), "Bad file type");
  EXPECT_TRUE(Form.Document.File.CurrentFileName.isEmpty());
  EXPECT_FALSE(Form.Document.File.DataSaved);

  SaveAnswer = PathOf("again.oRb");
  Form.radiusEdit->selectAll();
  QTest::keyClicks(Form.radiusEdit, "0.3");
  Form.OnSave();
  EXPECT_EQ(ReadBytes(PathOf("kind1.oRb")), other);
  EXPECT_TRUE(QFile::exists(PathOf("again.oRb")));
}

TEST_F(SurfaceFileCommands, SaveWritesOnlyWhatChanged) {
  Form.OnDrawIt();
  // No file yet: Save asks for one, as Save As does.
  SaveAnswer = PathOf("torus.oRb");
  Form.OnSave();
  EXPECT_EQ(SaveRequests.size(), 1u);
  EXPECT_EQ(Form.windowTitle(), "torus[*]");
  EXPECT_TRUE(Form.Document.File.DataSaved);
  const QString name = PathOf("torus.oRb");
  EXPECT_EQ(ReadBytes(name), JoinLines(AllStrings(Form)));

  // Nothing changed since: a second Save does nothing.
  WriteBytes(name, "changed elsewhere");
  Form.OnSave();
  EXPECT_EQ(ReadBytes(name), "changed elsewhere");

  // After a Draw, Save writes to the current file without asking.
  Form.radiusEdit->setText("0.2");
  Form.OnDrawIt();
  EXPECT_FALSE(Form.Document.File.DataSaved);
  Form.OnSave();
  EXPECT_EQ(SaveRequests.size(), 1u);
  EXPECT_TRUE(Form.Document.File.DataSaved);
  EXPECT_EQ(ReadBytes(name), JoinLines(AllStrings(Form)));
  EXPECT_EQ(AllStrings(Form)[26 - 1], "0.2");

  // Save As runs although the data are saved.
  SaveAnswer = PathOf("again.ORB");
  Form.OnSaveAs();
  EXPECT_EQ(Form.windowTitle(), "again.ORB[*]");
  EXPECT_EQ(ReadBytes(PathOf("again.ORB")), JoinLines(AllStrings(Form)));
}

// What the fields show is what a save writes: typing since the last Draw is
// drawn first, as the Draw button does, after an Open as after a Save.
TEST_F(SurfaceFileCommands, SaveAndSaveAsWriteWhatWasTypedSinceTheLastDraw) {
  OpenFile("plane.oRb", FileBytes("0", "23", PlaneTexts));
  QTest::keyClicks(Form.f1Edit, " + 0.5");
  Form.OnSave();
  QStringList typed = PlaneTexts;
  typed[0] = "u + 0.5";
  EXPECT_EQ(ReadBytes(PathOf("plane.oRb")), FileBytes("0", "23", typed));
  EXPECT_TRUE(Form.Cut.SurfaceReady) << "drawn as the Draw button does";
  EXPECT_TRUE(SaveRequests.empty());

  QTest::keyClicks(Form.f2Edit, " * 2");
  typed[1] = "v * 2";
  SaveAnswer = PathOf("doubled.oRb");
  Form.OnSaveAs();
  EXPECT_EQ(ReadBytes(PathOf("doubled.oRb")), FileBytes("0", "23", typed));
  EXPECT_EQ(Form.windowTitle(), "doubled[*]");
  EXPECT_TRUE(Form.Document.File.DataSaved);
}

// A typed definition that does not read is drawn, its message stays in
// the status line, and nothing is written: a file always holds a definition
// that draws.
TEST_F(SurfaceFileCommands, TypedFieldsThatDoNotReadAreNotSaved) {
  TBasicSurfForm reference;
  reference.f1Edit->setText("u+");
  reference.OnDrawIt();
  const QString message = Status(reference);
  ASSERT_FALSE(message.isEmpty());

  OpenFile("plane.oRb", FileBytes("0", "23", PlaneTexts));
  QTest::keyClicks(Form.f1Edit, "+");
  const int beeps = BeepCount();
  Form.OnSave();
  EXPECT_EQ(Status(Form), message);
  EXPECT_GT(BeepCount(), beeps);
  Form.Inform("");
  SaveAnswer = PathOf("other.oRb");
  Form.OnSaveAs();
  EXPECT_EQ(Status(Form), message);
  EXPECT_TRUE(SaveRequests.empty()) << "no name asked for a definition that does not read";
  EXPECT_EQ(ReadBytes(PathOf("plane.oRb")), FileBytes("0", "23", PlaneTexts));
  EXPECT_FALSE(QFile::exists(PathOf("other.oRb")));
  EXPECT_EQ(Form.f1Edit->text(), "u+") << "the typing stays";
}

// The program writes no file that it would refuse to open: the dialog comes
// back with the name and the refusal, until a name that opens again or a
// Cancel; the refusal stays in the dialog, not in the status line.
TEST_F(SurfaceFileCommands, SaveAsRefusesANameThatWouldNotOpen) {
  Form.OnDrawIt();
  for (const char* name : {"plain.txt", "plain", "plain.oRb.txt"}) {
    for (const bool thenCancel : {true, false}) {
      SCOPED_TRACE(std::string(name) + (thenCancel ? ", then Cancel" : ", then plain.oRb"));
      Form.Inform("Bad file extension. Must be 'oRb'");
      std::vector<std::optional<QString>> answers = {PathOf(name), PathOf(name)};
      answers.push_back(thenCancel ? std::nullopt : std::optional(PathOf("plain.oRb")));
      SaveRequests.clear();
      ChooseSaveFileName = [&](QWidget*, const TFileDialogRequest& request) {
        SaveRequests.push_back(request);
        return answers[SaveRequests.size() - 1];
      };
      const int beeps = BeepCount();
      Form.OnSaveAs();
      ASSERT_EQ(SaveRequests.size(), 3u);
      EXPECT_EQ(BeepCount() - beeps, 2);
      for (std::size_t k : {1u, 2u}) {
        EXPECT_EQ(SaveRequests[k].InitialName, PathOf(name));
        EXPECT_TRUE(SaveRequests[k].Caption.contains("Bad file extension. Must be 'oRb'"));
      }
      EXPECT_FALSE(QFile::exists(PathOf(name)));
      EXPECT_EQ(QFile::exists(PathOf("plain.oRb")), !thenCancel);
      EXPECT_EQ(Form.Document.File.DataSaved, !thenCancel);
      EXPECT_EQ(Form.windowTitle(), thenCancel ? "Orbicut[*]" : "plain[*]");
      if (!thenCancel) {
        EXPECT_EQ(Status(Form), "") << "a save clears an old refusal";
      }
      QFile::remove(PathOf("plain.oRb"));
      Form.Document.File.CurrentFileName.clear();
      Form.Document.File.DataSaved = false;
      Form.ShowFileInCaption();
    }
  }
}

// A formula far longer than a line-edit takes by default comes back from
// the fields whole: nothing between file, field and file cuts it. Cut
// within the blanks, it would still read, as another surface.
TEST_F(SurfaceFileCommands, ALongFormulaSurvivesOpenAndSave) {
  const QString formula = "u" + QString(300000, ' ') + "+ v";
  QStringList texts = PlaneTexts;
  texts[0] = formula;
  OpenFile("long.oRb", FileBytes("0", "23", texts));
  EXPECT_EQ(Form.f1Edit->text(), formula);
  EXPECT_TRUE(Form.Cut.SurfaceReady) << Status(Form).toStdString();
  SaveAnswer = PathOf("again.oRb");
  Form.OnSaveAs();
  EXPECT_EQ(ReadBytes(PathOf("again.oRb")), FileBytes("0", "23", texts));
}

TEST_F(SurfaceFileCommands, SaveAfterOpenDoesNothing) {
  OpenFile("plane.oRb", FileBytes("0", "23", PlaneTexts));
  WriteBytes(PathOf("plane.oRb"), "changed elsewhere");
  Form.OnSave();
  EXPECT_EQ(ReadBytes(PathOf("plane.oRb")), "changed elsewhere");
  EXPECT_TRUE(SaveRequests.empty());
}

// A save that fails half-way keeps the previous file, DataSaved and the caption.
TEST_F(SurfaceFileCommands, AFailedSaveKeepsTheOldFileAndState) {
  OpenFile("kept.oRb", FileBytes("0", "23", PlaneTexts));
  const QByteArray old = ReadBytes(PathOf("kept.oRb"));
  // Longer than the limit below lets through.
  Form.f1Edit->setText("u" + QString(4000, ' ') + "+0");
  Form.OnDrawIt();
  ASSERT_FALSE(Form.Document.File.DataSaved);

  bool failed = false;
  {
    TFileSizeLimit limit(1024);
    ASSERT_TRUE(limit.Active);
    try {
      Form.OnSave();
    } catch (const SurfaceFileError&) {
      failed = true;
    }
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadBytes(PathOf("kept.oRb")), old);
  EXPECT_FALSE(Form.Document.File.DataSaved);

  const QString caption = Form.windowTitle();
  SaveAnswer = PathOf("no/such/folder/new.oRb");
  EXPECT_THROW(Form.OnSaveAs(), SurfaceFileError);
  EXPECT_FALSE(Form.Document.File.DataSaved);
  EXPECT_EQ(Form.windowTitle(), caption);
  EXPECT_EQ(Form.Document.File.CurrentFileName, PathOf("kept.oRb"))
      << "the file name names the file that holds the definition";
}

TEST_F(SurfaceFileCommands, NothingHappensWhilePrinting) {
  Form.OnDrawIt();
  Form.Document.File.PrintingNow = true;
  OpenAnswer = SaveAnswer = PathOf("plane.oRb");
  Form.OnOpen();
  Form.OnSave();
  Form.OnSaveAs();
  Form.Document.File.PrintingNow = false;
  EXPECT_TRUE(OpenRequests.empty());
  EXPECT_TRUE(SaveRequests.empty());
  EXPECT_FALSE(QFile::exists(PathOf("plane.oRb")));
  EXPECT_FALSE(Form.Document.File.DataSaved);
}

// A pasted line break would split a text over two lines of the file.
TEST_F(SurfaceFileCommands, FieldsHoldNoLineBreak) {
  Form.f1Edit->clear();
  Form.f1Edit->insert("u\r\n+\nv\r");
  Form.f2Edit->clear();
  Form.f2Edit->insert(QString("v") + QChar('\0') + "+u");
  EXPECT_EQ(Form.f1Edit->text(), "u  + v ");
  EXPECT_EQ(Form.f2Edit->text(), "v +u");
  Form.OnDrawIt();
  ASSERT_TRUE(Form.Cut.SurfaceReady) << Status(Form).toStdString();
  SaveAnswer = PathOf("pasted.oRb");
  Form.OnSaveAs();

  TBasicSurfForm other;
  other.OpenSurfaceFile(PathOf("pasted.oRb"));
  EXPECT_EQ(AllStrings(other), AllStrings(Form));
  EXPECT_EQ(other.f1Edit->text(), "u  + v");
}

TEST_F(SurfaceFileCommands, MenuItemsRunTheCommands) {
  OpenAnswer = std::nullopt;
  Form.Open1->trigger();
  EXPECT_EQ(OpenRequests.size(), 1u);
  Form.OnDrawIt();
  SaveAnswer = std::nullopt;
  Form.SaveAs1->trigger();
  Form.Save1->trigger();
  EXPECT_EQ(SaveRequests.size(), 2u);
}

}  // namespace
