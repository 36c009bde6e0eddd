// Unsaved work is never dropped without a question: Quit, the close box,
// Open, Recent Files and Examples ask first, and go on as the answer says.
// The question and the file dialogs are answered by the test.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DialogSeams.h"
#include "FBasicSurfForm.h"
#include "FYesNotCancel.h"
#include "SurfaceFile.h"
#include "WhenModal.h"

namespace {

// A flat square cut by a sphere about (0.2, -0.1, 0).
const QStringList PlaneTexts = {"u", "v", "0", "-1", "1", "-1", "1", "30", "-3", "1", "3", "-5", "1", "5",
                                "-3", "1", "3", "-5", "1", "5", "0.2", "-0.1", "0.5"};
const QString TorusFormula = "(p + q cos(v)) cos(u)";
const QString Typed = " + 0.5";

QByteArray ReadBytes(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray SurfaceBytes(const QStringList& texts) { return JoinLines(QStringList{SurfaceSignature, "0", "23"} + texts); }

// The item whose caption ends with text: an example by its title, a recent
// file by its path.
QAction* ItemEndingWith(const QMenu* menu, const QString& text) {
  for (QAction* item : menu->actions())
    if (item->text().endsWith(text)) return item;
  ADD_FAILURE() << "no item " << text.toStdString();
  return nullptr;
}

// Types at the end of a field, key by key, as a user does.
void TypeInto(QLineEdit* field, const QString& text) {
  field->end(false);
  QTest::keyClicks(field, text);
}

// The texts of the fields, as a save should write them.
QStringList FieldTexts(const TBasicSurfForm& form) {
  QStringList texts;
  for (int tag = 1; tag <= TBasicSurfForm::FieldCount; ++tag) texts.append(form.EditWithTag(tag)->text());
  return texts;
}

// The cases' lambdas act on the fixture, so its members are public.
class UnsavedWork : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Orbicut", "Orbicut").clear();
    Saved = {RunModalDialog, ChooseOpenFileName, ChooseSaveFileName};
    RunModalDialog = [this](QDialog& dialog) {
      auto* question = qobject_cast<TYesNotCancel*>(&dialog);
      EXPECT_NE(question, nullptr) << "another dialog than the question";
      if (question != nullptr) {
        EXPECT_EQ(question->windowTitle(), "Confirm");
        EXPECT_EQ(question->MessageLabel->text(), "Do you want to save these data?");
        EXPECT_EQ(question->parent(), Form.get()) << "the question belongs to the window";
      }
      ++Questions;
      return Answer;
    };
    ChooseOpenFileName = [this](QWidget*, const TFileDialogRequest&) {
      ++OpenQuestions;
      return OpenAnswer;
    };
    ChooseSaveFileName = [this](QWidget*, const TFileDialogRequest&) {
      ++SaveQuestions;
      return SaveAnswer;
    };
    OtherFile = Dir.filePath("other.oRb");
    WriteWholeFile(OtherFile, SurfaceBytes(PlaneTexts));
    NewForm();
  }
  void TearDown() override {
    Form.reset();
    RunModalDialog = Saved.Modal;
    ChooseOpenFileName = Saved.Open;
    ChooseSaveFileName = Saved.Save;
  }

  // A shown window that reads the recent files as they stand.
  void NewForm() {
    Form = std::make_unique<TBasicSurfForm>();
    Form->ExamplesFolder = ORBICUT_EXAMPLES_DIR;
    Form->FillExamplesMenu();
    Form->show();
    Questions = OpenQuestions = SaveQuestions = 0;
  }

  void Open(const QString& fileName) {
    OpenAnswer = fileName;
    Form->OnOpen();
  }

  QTemporaryDir Dir;
  QString OtherFile;
  std::unique_ptr<TBasicSurfForm> Form;
  int Answer = TYesNotCancel::Cancel;
  std::optional<QString> OpenAnswer, SaveAnswer;
  int Questions = 0, OpenQuestions = 0, SaveQuestions = 0;
  struct {
    TModalDialogRunner Modal;
    TFileNameChooser Open, Save;
  } Saved;
};

// Whether closing the window asks, after what the user did since start.
TEST_F(UnsavedWork, TheQuestionComesExactlyWhenWorkWouldBeLost) {
  const struct Case {
    const char* what;
    std::function<void(UnsavedWork&)> act;
    bool asked;
  } cases[] = {
      {"the start-up sample untouched", [](UnsavedWork&) {}, false},
      {"typed, never drawn", [](UnsavedWork& t) { TypeInto(t.Form->f1Edit, Typed); }, true},
      {"drawn, never saved", [](UnsavedWork& t) { t.Form->OnDrawIt(); }, true},
      {"drawn and saved",
       [](UnsavedWork& t) {
         t.Form->OnDrawIt();
         t.SaveAnswer = t.Dir.filePath("saved.oRb");
         t.Form->OnSaveAs();
       },
       false},
      {"saved, then typed",
       [](UnsavedWork& t) {
         t.Form->OnDrawIt();
         t.SaveAnswer = t.Dir.filePath("saved.oRb");
         t.Form->OnSaveAs();
         TypeInto(t.Form->radiusEdit, "5");
       },
       true},
      {"opened", [](UnsavedWork& t) { t.Open(t.OtherFile); }, false},
      {"opened, then drawn again unchanged",
       [](UnsavedWork& t) {
         t.Open(t.OtherFile);
         t.Form->OnDrawIt();
       },
       false},
      {"opened, then the sphere's centre picked with the mouse",
       [](UnsavedWork& t) {
         t.Open(t.OtherFile);
         t.Form->OnMouseDown3D(ssLeft, 250, 150);
         t.Form->OnMouseUp3D();
         EXPECT_NE(t.Form->centerUEdit->text(), PlaneTexts[TBasicSurfForm::TagCentreU - 1]) << "nothing picked";
       },
       true},
      {"opened, then typed", [](UnsavedWork& t) { t.Open(t.OtherFile); TypeInto(t.Form->f3Edit, Typed); }, true},
      {"opened, then a formula that does not read typed and drawn",
       [](UnsavedWork& t) {
         t.Open(t.OtherFile);
         TypeInto(t.Form->f1Edit, "+");
         t.Form->OnDrawIt();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewForm();
    c.act(*this);
    const QStringList fields = FieldTexts(*Form);
    Questions = 0;
    Answer = TYesNotCancel::Cancel;
    EXPECT_EQ(Form->close(), !c.asked);
    EXPECT_EQ(Questions, c.asked ? 1 : 0);
    EXPECT_EQ(Form->isVisible(), c.asked);
    EXPECT_EQ(FieldTexts(*Form), fields);
  }
}

// Every command that drops the definition asks first, on a drawn, untitled
// definition with a typed change, and goes on as the answer says: Cancel
// stops it, No goes on without saving, Yes saves (through Save As) what
// the fields show and goes on only when a file was written.
TEST_F(UnsavedWork, EveryCommandThatDropsTheDefinitionGoesOnAsTheAnswerSays) {
  // Recent Files offers the other file.
  Open(OtherFile);
  const struct Command {
    const char* name;
    std::function<void(UnsavedWork&)> run;
    std::function<bool(UnsavedWork&)> wentOn;
  } commands[] = {
      {"Quit", [](UnsavedWork& t) { t.Form->Quit1->trigger(); },
       [](UnsavedWork& t) { return !t.Form->isVisible(); }},
      {"the close box", [](UnsavedWork& t) { t.Form->close(); },
       [](UnsavedWork& t) { return !t.Form->isVisible(); }},
      {"Open",
       [](UnsavedWork& t) {
         t.OpenAnswer = t.OtherFile;
         t.Form->Open1->trigger();
       },
       [](UnsavedWork& t) { return t.OpenQuestions == 1 && t.Form->f3Edit->text() == "0"; }},
      {"Recent Files",
       [](UnsavedWork& t) { ItemEndingWith(t.Form->RecentFilesMenu, t.OtherFile)->trigger(); },
       [](UnsavedWork& t) {
         return t.Form->Document.File.CurrentFileName == t.OtherFile && t.Form->f3Edit->text() == "0";
       }},
      {"Examples", [](UnsavedWork& t) { ItemEndingWith(t.Form->ExamplesMenu, "Torus")->trigger(); },
       [](UnsavedWork& t) { return t.Form->f1Edit->text() == TorusFormula; }},
  };
  const struct Reply {
    const char* name;
    int answer;
    std::optional<QString> saveAs;
    bool goesOn;
    bool writes;
  } replies[] = {
      {"Cancel", TYesNotCancel::Cancel, "saved.oRb", false, false},
      {"No", TYesNotCancel::No, "saved.oRb", true, false},
      {"Yes", TYesNotCancel::Yes, "saved.oRb", true, true},
      {"Yes, then the name not given", TYesNotCancel::Yes, std::nullopt, false, false},
  };
  for (const Command& command : commands) {
    for (const Reply& reply : replies) {
      SCOPED_TRACE(testing::Message() << command.name << ", " << reply.name);
      NewForm();
      Form->OnDrawIt();
      TypeInto(Form->f1Edit, Typed);
      const QStringList shown = FieldTexts(*Form);
      const QString savedFile = Dir.filePath("saved.oRb");
      QFile::remove(savedFile);
      Answer = reply.answer;
      SaveAnswer = reply.saveAs ? std::optional<QString>(savedFile) : std::nullopt;

      command.run(*this);
      EXPECT_EQ(Questions, 1);
      EXPECT_EQ(SaveQuestions, reply.answer == TYesNotCancel::Yes ? 1 : 0);
      EXPECT_EQ(command.wentOn(*this), reply.goesOn);
      if (!reply.goesOn) {
        EXPECT_EQ(FieldTexts(*Form), shown);
        EXPECT_TRUE(Form->isVisible());
      }
      EXPECT_EQ(ReadBytes(savedFile), reply.writes ? SurfaceBytes(shown) : QByteArray("<missing>"));
    }
  }
}

// Yes saves what the fields show; when they do not read, nothing is
// written, the reading's message stays, and the window stays open.
TEST_F(UnsavedWork, YesOverFieldsThatDoNotReadKeepsTheWindow) {
  Open(OtherFile);
  TypeInto(Form->f1Edit, "+");
  Answer = TYesNotCancel::Yes;
  const QByteArray before = ReadBytes(OtherFile);
  Form->Quit1->trigger();
  EXPECT_EQ(Questions, 1);
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(ReadBytes(OtherFile), before);
  EXPECT_FALSE(Form->InfoBar->currentMessage().isEmpty());
  EXPECT_EQ(SaveQuestions, 0);
}

TEST_F(UnsavedWork, WhilePrintingTheWindowStaysWithoutAQuestion) {
  Form->OnDrawIt();
  TypeInto(Form->f1Edit, Typed);
  Form->Document.File.PrintingNow = true;
  Form->Quit1->trigger();
  EXPECT_FALSE(Form->close());
  Form->Document.File.PrintingNow = false;
  EXPECT_EQ(Questions, 0);
  EXPECT_TRUE(Form->isVisible());
}

// The real question, modal over the window: Escape and its close box keep
// the window as it was.
TEST_F(UnsavedWork, EscapeOrTheQuestionsCloseBoxCancels) {
  RunModalDialog = Saved.Modal;
  Form->OnDrawIt();
  TypeInto(Form->f1Edit, Typed);
  const struct Case {
    const char* how;
    std::function<void(QDialog&)> answer;
  } cases[] = {
      {"Escape", [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
      {"close box", [](QDialog& dialog) { dialog.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    bool asked = false;
    WhenModal([&](QDialog& dialog) {
      asked = true;
      EXPECT_NE(qobject_cast<TYesNotCancel*>(&dialog), nullptr);
      c.answer(dialog);
    });
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->f1Edit->text(), "v(16 u^5 - 20 u^3 + 5 u)" + Typed);
  }
}

}  // namespace
