// Unsaved work in a real window: the program on a virtual X screen, driven
// with the window system's mouse and keyboard. Quitting or opening over a
// drawn definition with a typed change asks "Do you want to save these
// data?", and the program does what the answer says; the checks are on the
// screen, on the files the program writes and on whether it still runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "OrbicutScreen.h"
#include "SurfaceFiles.h"
#include "XSession.h"

namespace {

const QString ProgramCaption = "Orbicut";
const QString QuestionCaption = "Confirm";

// The x formula the window starts with, and what the user types after it.
const QString StartX = "v(16 u^5 - 20 u^3 + 5 u)";
const QString TypedX = " + 0.5";

// The torus of radii 2 and 1 with a unit sphere about the surface point (1, 1).
const QStringList TorusDefinition = {
    "(2 + cos(v)) cos(u)", "(2 + cos(v)) sin(u)", "sin(v)", "0", "2 pi", "0", "2 pi", "40", "-3", "1", "3", "-5",
    "1", "5", "-3", "1", "3", "-5", "1", "5", "1", "1", "1"};

// The buttons of the question, in its own pixels.
const QRect YesButton{28, 60, 75, 25}, NoButton{132, 60, 75, 25}, CancelButton{232, 60, 75, 25};

class UnsavedWorkSession : public ::testing::Test {
 protected:
  // The program started, its start-up definition drawn and a change typed
  // into x(u,v) without a Draw. Tab then takes the keyboard on, so that no
  // blinking text cursor stands in x(u,v) when it is compared later.
  void SetUp() override {
    ASSERT_TRUE(Folder.isValid());
    Session = std::make_unique<TXSession>();
    Session->StartProgram(ORBICUT_PROGRAM);
    Screen = std::make_unique<TOrbicutScreen>(Session->WaitForScreen(&TOrbicutScreen::Shown, "the main window"));
    Session->Click(Screen->DrawButton().center());
    const QImage drawn = Session->WaitForSteadyScreen(
        Screen->Views(), [this](const QImage& picture) { return Screen->SurfaceShown(picture); },
        "the start-up surface drawn");
    Session->Click(Screen->XField().center());
    Session->Key("End");
    Session->Type(TypedX);
    Session->Key("Tab");
    Typed = Session->WaitForChange(Screen->XField(), drawn, "the typed change");
  }

  QString InFolder(const QString& name) const { return QDir(Folder.path()).filePath(name); }

  // A closed dialog takes the keyboard with it; a click on the window gives
  // it back, as a user would click. While a modal dialog is up, the click
  // does not.
  void GiveTheWindowTheKeyboard(const QString& caption = ProgramCaption) {
    Session->Click(Screen->QuietSpot());
    Session->WaitForFocus(caption);
  }

  // Waits for the question after keys, then clicks one of its buttons.
  void AnswerTheQuestion(const QString& keys, const QRect& button) {
    Session->Key(keys);
    const QRect question = Session->WaitForWindow(QuestionCaption);
    Session->WaitForFocus(QuestionCaption);
    Session->Click(question.topLeft() + button.center());
    Session->WaitForWindowGone(QuestionCaption);
  }

  // The typed change is still in the field, the surface still drawn.
  void ExpectTheWorkKept() {
    ASSERT_TRUE(Session->ProgramRunning());
    const QImage now = Session->Screenshot();
    EXPECT_EQ(now.copy(Screen->XField()), Typed.copy(Screen->XField()));
    EXPECT_TRUE(Screen->SurfaceShown(now));
  }

  QTemporaryDir Folder;
  std::unique_ptr<TXSession> Session;
  std::unique_ptr<TOrbicutScreen> Screen;
  QImage Typed;
};

// Cancel keeps the window and the work; Yes then saves through the real
// Save dialog what the fields show, typed change and all, and quits.
TEST_F(UnsavedWorkSession, QuitAsksCancelKeepsTheWorkAndYesSavesItThroughTheSaveDialog) {
  AnswerTheQuestion("ctrl+q", CancelButton);
  ExpectTheWorkKept();

  GiveTheWindowTheKeyboard();
  AnswerTheQuestion("ctrl+q", YesButton);
  const QString path = InFolder("kept.oRb");
  Session->WaitForFocus("Save");
  Session->Type(path);
  Session->Key("Return");
  EXPECT_EQ(Session->WaitForProgramEnd(), 0);

  const QStringList lines = QString::fromLatin1(ReadWholeFile(path)).split("\r\n");
  ASSERT_EQ(lines.size(), 27) << "26 lines, each ending in CR LF";
  EXPECT_EQ(lines.mid(0, 4), QStringList({"OrbFile", "0", "23", StartX + TypedX}));
}

TEST_F(UnsavedWorkSession, QuitAnsweredNoEndsWithoutWritingAnything) {
  AnswerTheQuestion("ctrl+q", NoButton);
  EXPECT_EQ(Session->WaitForProgramEnd(), 0);
  EXPECT_TRUE(QDir(Folder.path()).isEmpty());
}

// Escape keeps the work and opens nothing; No goes on to the Open dialog,
// and the file opened replaces the work.
TEST_F(UnsavedWorkSession, OpenOverUnsavedWorkAsksFirst) {
  const QString torus = WriteSurfaceFile(Folder.path(), "torus.oRb", TorusDefinition);
  Session->Key("ctrl+o");
  Session->WaitForWindow(QuestionCaption);
  Session->WaitForFocus(QuestionCaption);
  Session->Key("Escape");
  Session->WaitForWindowGone(QuestionCaption);
  // With the Open dialog up, the window would not take the keyboard back.
  GiveTheWindowTheKeyboard();
  ExpectTheWorkKept();

  AnswerTheQuestion("ctrl+o", NoButton);
  Session->WaitForFocus("Open");
  Session->Type(torus);
  Session->Key("Return");
  Session->WaitForWindowGone("Open");
  Session->WaitForSteadyScreen(
      Screen->Views(),
      [&](const QImage& picture) {
        return picture.copy(Screen->View3D()) != Typed.copy(Screen->View3D()) && Screen->SurfaceShown(picture) &&
               picture.copy(Screen->XField()) != Typed.copy(Screen->XField());
      },
      "the torus drawn in place of the work");
  GiveTheWindowTheKeyboard("torus");
}

}  // namespace
