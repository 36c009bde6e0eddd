// The About window, the confirmation dialog, the windows made at start-up and
// the Quit command.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>

#include "DialogSeams.h"
#include "FAbout.h"
#include "FYesNotCancel.h"
#include "ProgramWindows.h"
#include "ResStrings.h"
#include "WhenModal.h"

namespace {

// The expected memo text, one entry a line. The empty entry is the blank line before the other
// programs; split keeps empty parts, so the memo must have that line too.
const QStringList AboutMemoLines = {ResStrings::sVersionLine, ResStrings::sLicenceLine, ResStrings::sSourceLine1,
                                    ResStrings::sSourceLine2, ResStrings::sRightsLine,  "",
                                    ResStrings::sOtherProgramsLine, ResStrings::sWebAddress};

// Checks both the window the About command opens and the one made at start-up, so the two are held
// to the same look. Only EXPECT checks are used: after a mismatch the caller still goes on to
// close the window.
void ExpectAboutWindow(TAbout& about) {
  EXPECT_EQ(about.size(), QSize(294, 324));
  EXPECT_EQ(about.windowTitle(), "About Orbicut");
  EXPECT_EQ(about.Button1->text(), "OK");
  EXPECT_TRUE(about.Button1->isDefault());
  EXPECT_EQ(about.Memo1->toPlainText().split('\n'), AboutMemoLines);
  // The version line names the project's version, the year of its release and
  // the project's licence.
  const QString versionLine = QString("Version %1, %2, %3 licence")
                                  .arg(ORBICUT_PROJECT_VERSION, QString(ORBICUT_RELEASE_DATE).left(4), ORBICUT_LICENSE);
  EXPECT_EQ(about.Memo1->toPlainText().section('\n', 0, 0), versionLine);
  // The memo has room for its eight lines only as long as none wraps.
  const QFontMetrics memoMetrics(about.Memo1->font());
  // The document margin lies on the left and on the right, hence twice. The memo has no frame, as
  // checked below, so nothing more is taken off.
  const qreal memoLineRoom = about.Memo1->width() - 2 * about.Memo1->document()->documentMargin();
  for (const QString& line : AboutMemoLines) {
    EXPECT_LE(memoMetrics.horizontalAdvance(line), memoLineRoom) << line.toStdString();
  }
  EXPECT_TRUE(about.Memo1->isReadOnly());
  EXPECT_EQ(about.Memo1->frameShape(), QFrame::NoFrame);

  // The text of a label is compared; for the memo and the button it only names the case in the
  // trace, their contents being checked above.
  const struct Case {
    QWidget* widget;
    QRect geometry;
    const char* family;
    int pixels;
    bool bold;
    QColor colour;
    QString text;
  } cases[] = {
      {about.TitleLabel, {12, 16, 105, 24}, "MS Sans Serif", 19, true, QColor(0x80, 0, 0), "Orbicut"},
      {about.AuthorLabel, {12, 44, 158, 18}, "Tahoma", 15, true, QColor(0, 0, 0x80), ResStrings::sAuthorCredit},
      {about.Label2, {12, 68, 197, 17}, "Times New Roman", 15, false, QColor(0, 0, 0x80), ResStrings::sUniversityCredit},
      {about.Label1, {12, 89, 178, 17}, "Times New Roman", 15, false, QColor(0, 0, 0x80), ResStrings::sDepartmentCredit},
      {about.Memo1, {8, 121, 269, 124}, "MS Sans Serif", 11, false, QColor(0, 0, 0), ""},
      {about.Button1, {4, 256, 75, 25}, "MS Sans Serif", 13, true, QColor(0x80, 0, 0x80), "OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.widget->metaObject()->className() + QString(" ") + c.text).toStdString());
    EXPECT_EQ(c.widget->geometry(), c.geometry);
    EXPECT_EQ(c.widget->font().family(), c.family);
    // pixelSize() is -1 for a font set in points, so this also demands a size given in pixels.
    EXPECT_EQ(c.widget->font().pixelSize(), c.pixels);
    EXPECT_EQ(c.widget->font().bold(), c.bold);
    // The colour is read from the WindowText role for the button and the memo too; a colour set
    // only under another role would not be found here.
    EXPECT_EQ(c.widget->palette().color(QPalette::WindowText), c.colour);
    if (auto* label = qobject_cast<QLabel*>(c.widget)) {
      EXPECT_EQ(label->text(), c.text);
      // The labels have fixed sizes: a credit line must not be cut off.
      EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
    }
  }
}

// RunModalDialog is global, and the tests set it to lambdas that refer to their own locals.
// Putting the old runner back after each test keeps such a lambda from being called once those
// locals are gone.
class ModalSeam : public ::testing::Test {
 protected:
  void SetUp() override { Saved = RunModalDialog; }
  void TearDown() override { RunModalDialog = Saved; }
  TModalDialogRunner Saved;
};

using AboutCommand = ModalSeam;

TEST_F(AboutCommand, EachTimeANewOwnerlessWindowShowsModallyAndIsReleased) {
  TBasicSurfForm form;
  std::vector<QPointer<QDialog>> shown;
  // This runner stands in for the modal loop: it checks the window, clicks OK directly and hands
  // back the result the click left.
  RunModalDialog = [&](QDialog& dialog) {
    // A QPointer turns null when its object is destroyed. On the first call the list is empty; on
    // the second it holds the first window, which must be gone by then.
    for (const QPointer<QDialog>& earlier : shown) EXPECT_TRUE(earlier.isNull()) << "the earlier window is released";
    // Added only after the loop above, which would otherwise take the present window for an
    // earlier one.
    shown.emplace_back(&dialog);
    auto* about = qobject_cast<TAbout*>(&dialog);
    EXPECT_NE(about, nullptr);
    // Without a parent, no other object deletes the window, so the command itself has to see to
    // its release.
    EXPECT_EQ(dialog.parent(), nullptr);
    // EXPECT_NE does not leave the lambda, so a window of another class must be kept from being
    // dereferenced here.
    if (about) {
      ExpectAboutWindow(*about);
      QTest::mouseClick(about->Button1, Qt::LeftButton);
    }
    return dialog.result();
  };
  form.AboutOrbicut->trigger();
  form.AboutOrbicut->trigger();
  ASSERT_EQ(shown.size(), 2u);
  // No third call follows to check the second window, so it is checked here.
  EXPECT_TRUE(shown[1].isNull());
}

TEST_F(AboutCommand, WindowClosesWithOkOrItsCloseBox) {
  TBasicSurfForm form;
  const struct Case {
    const char* how;
    std::function<void(TAbout&)> close;
  } cases[] = {
      {"OK", [](TAbout& about) { QTest::mouseClick(about.Button1, Qt::LeftButton); }},
      {"close box", [](TAbout& about) { about.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    QPointer<QDialog> seen;
    // Set up before OnAbout(), which does not return until the window is closed. RunModalDialog is
    // left as it is here, unlike in the test above.
    WhenModal([&](QDialog& dialog) {
      seen = &dialog;
      EXPECT_NE(qobject_cast<TAbout*>(&dialog), nullptr);
      if (auto* about = qobject_cast<TAbout*>(&dialog)) c.close(*about);
    });
    form.OnAbout();
    EXPECT_TRUE(seen.isNull()) << "released after closing";
  }
}

TEST(ConfirmationDialog, HasItsLayoutAndTextsAndAnswersByItsButtons) {
  TYesNotCancel dialog;
  EXPECT_EQ(dialog.size(), QSize(339, 125));
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(dialog.windowTitle(), "Confirm");
  EXPECT_EQ(dialog.MessageLabel->text(), "Do you want to save these data?");
  // At its place, at least as wide as designed, and wide enough for the
  // question in the font that stands in for the designed one.
  const QRect message = dialog.MessageLabel->geometry();
  EXPECT_EQ(message.topLeft(), QPoint(28, 20));
  EXPECT_EQ(message.height(), 16);
  EXPECT_GE(message.width(), 230);
  EXPECT_LE(QFontMetrics(dialog.MessageLabel->font()).horizontalAdvance(dialog.MessageLabel->text()), message.width());
  EXPECT_LE(message.right(), dialog.width());
  EXPECT_TRUE(dialog.MessageLabel->font().bold());
  EXPECT_TRUE(dialog.YesButton->isDefault());
  EXPECT_TRUE(dialog.YesButton->font().bold());

  const struct Case {
    QPushButton* button;
    const char* text;
    QRect geometry;
    int answer;
  } cases[] = {
      {dialog.YesButton, "Yes", {28, 60, 75, 25}, TYesNotCancel::Yes},
      {dialog.NoButton, "No", {132, 60, 75, 25}, TYesNotCancel::No},
      {dialog.CancelButton, "Cancel", {232, 60, 75, 25}, TYesNotCancel::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.button->text(), c.text);
    EXPECT_EQ(c.button->geometry(), c.geometry);
    // Arranged before exec(), which blocks until the dialog is answered. The same dialog runs once
    // for each button and once more below, so no answer may linger from the run before.
    WhenModal([&](QDialog&) { QTest::mouseClick(c.button, Qt::LeftButton); });
    EXPECT_EQ(dialog.exec(), c.answer);
  }
  // Closing presses none of the three buttons, yet must give a definite answer.
  WhenModal([](QDialog& shown) { shown.close(); });
  EXPECT_EQ(dialog.exec(), TYesNotCancel::Cancel) << "the close box cancels";
}

TEST(StartUp, AboutWindowAndConfirmationDialogAreMadeFilledAndStayHidden) {
  TProgramWindows windows;
  windows.BasicSurfForm.show();
  QApplication::processEvents();
  EXPECT_TRUE(windows.BasicSurfForm.isVisible());
  EXPECT_TRUE(windows.About.isHidden());
  EXPECT_TRUE(windows.YesNotCancel.isHidden());
  // This window was never shown, so its texts, fonts and geometry must be in place without a first
  // showing.
  ExpectAboutWindow(windows.About);
  EXPECT_EQ(windows.YesNotCancel.windowTitle(), "Confirm");
  EXPECT_EQ(windows.YesNotCancel.YesButton->text(), "Yes");
}

// A drawn definition never saved is asked about; answered No, the event
// loop ends and the window closes.
TEST_F(ModalSeam, QuitAsksAboutUnsavedDataAndEndsTheEventLoopWhenLetGo) {
  TProgramWindows windows;
  TBasicSurfForm& form = windows.BasicSurfForm;
  form.show();
  form.OnDrawIt();
  // Both conditions are needed for the question: a surface has been drawn, and it is not saved. If
  // either fails, the rest would test nothing.
  ASSERT_TRUE(form.Cut.SurfaceReady);
  ASSERT_FALSE(form.Document.File.DataSaved);
  QStringList questions;
  RunModalDialog = [&](QDialog& dialog) {
    questions << dialog.windowTitle();
    return int(TYesNotCancel::No);
  };
  // The timer fires only once exec() below runs the loop. Triggered directly here, Quit would come
  // before there is a loop to end, and exec() would then go on waiting.
  QTimer::singleShot(0, form.Quit1, &QAction::trigger);
  // Should the program not end, the loop ends with 1.
  QTimer stuck;
  stuck.setSingleShot(true);
  QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  // Five seconds; then exit(1) makes exec() return 1, and the test fails instead of hanging.
  stuck.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
  // The whole list is compared, so a missing question fails as well as a second one.
  EXPECT_EQ(questions, QStringList{"Confirm"});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
