// Live redraw from the p, q, r, s, centre and radius fields, driven with
// real key events: which key releases draw, and the three states of the
// "Draw" button.
#include <QAction>
#include <QClipboard>
#include <QPushButton>
#include <functional>

#include "DialogSeams.h"
#include "FRenderSurface.h"
#include "FormFixture.h"

namespace {

// Caption colours of the "Draw" button. Navy means the fields shown are drawn. Red means a live
// field holds something that is not drawn, either waiting to become a number or refused. Before
// any draw the caption is pure blue instead.
const QColor Navy(0x00, 0x00, 0x80);
const QColor Red(0xFF, 0x00, 0x00);

constexpr int TagP = TBasicSurfForm::ParamMinTag(0) + 1;

class LiveFieldsTest : public FormFixture {
 protected:
  // The caption's colour; a disabled button shows it faded.
  QColor DrawCaptionColour() const {
    // Naming the Active group gives the same answer for an enabled and a disabled button, so tests
    // can compare against one Red.
    return Form->DrawButton->palette().color(QPalette::Active, QPalette::ButtonText);
  }

  // The saddle z = p u v with the sphere about its middle.
  void DrawSaddle() {
    // p is not typed here; it keeps the value the form starts with, which later tests expect to be
    // 1.
    SetFormulas("u", "v", "p u v");
    Type(TBasicSurfForm::TagRadius, "0.5");
    ClickDraw();
    // A failed ASSERT in a helper leaves only the helper, and the calling test runs on.
    ASSERT_TRUE(Form->Cut.SurfaceReady);
  }

  // Focus arrives through the event loop after activation, so this waits until the field really
  // has it before a menu command is triggered.
  void Focus(QLineEdit* field) {
    Form->activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
  }
};

TEST_F(LiveFieldsTest, TypingARadiusDrawsAtEveryKeyThatLeavesANumber) {
  DrawPlane("0.5");
  Type(TBasicSurfForm::TagRadius, "0.7");
  ASSERT_EQ(Form->Cut.Sphere.Radius, 0.7);
  QLineEdit* field = Form->radiusEdit;
  field->selectAll();
  // The steps build on one another: the text runs "", "0", "0.", "0.3", "0.3;", "0.3". The radius
  // column is the last one drawn, so it stays at 0.7 while the field is empty and at 0 while it
  // reads "0.".
  const struct Step {
    const char* what;
    Qt::Key key;
    bool enabled;
    QColor colour;
    double radius;
    bool curve;
  } steps[] = {
      {"Delete empties the field, which is no number yet: nothing is drawn", Qt::Key_Delete, false, Red, 0.7,
       true},
      {"0 draws a sphere too small for any curve", Qt::Key_0, true, Navy, 0, false},
      {"the point leaves no number: nothing is drawn", Qt::Key_Period, false, Red, 0, false},
      {"3 gives 0.3, drawn again", Qt::Key_3, true, Navy, 0.3, true},
      {"a semicolon is not allowed: nothing is drawn", Qt::Key_Semicolon, false, Red, 0.3, true},
      {"deleting it draws again", Qt::Key_Backspace, true, Navy, 0.3, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int beeps = BeepCount();
    // Taken before the key, so that a step that must not draw can show that the curve was left
    // alone.
    const int nodes = Form->Cut.NodeCount();
    QTest::keyClick(field, step.key);
    EXPECT_EQ(Form->DrawButton->isEnabled(), step.enabled);
    EXPECT_EQ(DrawCaptionColour(), step.colour);
    EXPECT_EQ(Form->DrawButton->text(), "Draw");
    EXPECT_EQ(Form->Cut.Sphere.Radius, step.radius);
    // Radius 0 is a completed draw with no curve: the button is navy and enabled and no message
    // appears, yet there are no nodes.
    EXPECT_EQ(Form->Cut.NodeCount() > 0, step.curve);
    EXPECT_EQ(StatusText(), "");
    EXPECT_EQ(BeepCount(), beeps);
    if (!step.enabled) {
      EXPECT_EQ(Form->Cut.NodeCount(), nodes);
    }
  }
}

TEST_F(LiveFieldsTest, OnlyKeysInAChangedLiveFieldDraw) {
  const struct Case {
    const char* what;
    int tag;
    Qt::Key key;
    bool draws;
  } cases[] = {
      {"an arrow key in the untouched p field", 10, Qt::Key_Right, false},
      {"Shift alone in the radius field typed earlier", TBasicSurfForm::TagRadius, Qt::Key_Shift, true},
      {"an arrow key in the centre field typed earlier", TBasicSurfForm::TagCentreV, Qt::Key_Left, true},
      {"a digit in the grid field, which has no key handler", TBasicSurfForm::TagGrid, Qt::Key_5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a newly set up form, since a field typed in one case would count as
    // changed in the next.
    SetUp();
    DrawPlane("0.5");
    // A grid typed without a key handler shows only at the next draw.
    Type(TBasicSurfForm::TagGrid, "20");
    // The grid serves as a probe. It now reads 20 while the renderer still has 40 cells, so the
    // count turns to 20 only if the key under test causes a draw that reads the whole form.
    ASSERT_EQ(Form->Cut.Renderer->CellsU, 40);
    ASSERT_EQ(DrawCaptionColour(), Navy);
    QTest::keyClick(Form->EditWithTag(c.tag), c.key);
    EXPECT_EQ(Form->Cut.Renderer->CellsU, c.draws ? 20 : 40);
  }
}

TEST_F(LiveFieldsTest, AFieldTheMouseHasWrittenIsUnchangedUntilTheUserTypes) {
  DrawPlane("0.5");
  Type(TBasicSurfForm::TagGrid, "20");
  // The press writes the new centre into the fields. The pixel lies away from the middle of the
  // view, so the text differs from "0".
  Press(Form->Drawing3D, Qt::LeftButton, {150, 230});
  Release(Form->Drawing3D, Qt::LeftButton, {150, 230});
  ASSERT_NE(Form->centerUEdit->text(), "0");
  QTest::keyClick(Form->centerUEdit, Qt::Key_Shift);
  // Still 40, so neither the press nor the Shift release read the form again. In a field the user
  // has typed in, Shift alone would have drawn.
  EXPECT_EQ(Form->Cut.Renderer->CellsU, 40);
  // Moves the caret to the end, so that the digit is appended and the text remains a number.
  QTest::keyClick(Form->centerUEdit, Qt::Key_End);
  QTest::keyClick(Form->centerUEdit, Qt::Key_1);
  EXPECT_EQ(Form->Cut.Renderer->CellsU, 20);
}

TEST_F(LiveFieldsTest, WithoutADrawnSurfaceTypingOnlyMarksTheButton) {
  ASSERT_EQ(DrawCaptionColour(), QColor(0x00, 0x00, 0xFF));
  const int beeps = BeepCount();
  Type(10, "2");
  EXPECT_EQ(DrawCaptionColour(), Red);
  // Red but enabled: the text is a number, and only a press of the button is needed to draw it.
  EXPECT_TRUE(Form->DrawButton->isEnabled());
  EXPECT_FALSE(Form->Cut.Renderer->Rendered);
  // The typed text has not reached the document, because no draw has read the fields yet.
  EXPECT_EQ(Form->Document.EditFStrings[10], "");
  EXPECT_EQ(StatusText(), "");
  EXPECT_EQ(BeepCount(), beeps);
}

TEST_F(LiveFieldsTest, ValuesTypedWhileDrawnGoThroughTheWholeDraw) {
  const struct Case {
    const char* what;
    int tag;
    const char* text;
    bool drawn;
    QString status;
    int beeps;
  } cases[] = {
      {"a centre moves the sphere", TBasicSurfForm::TagCentreU, "0.5", true, "", 0},
      {"p beyond its maximum is refused by the reading", 10, "10", false,
       "The value of 'p' must be between its max and its min", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    SetFormulas("u", "v", "p u v");
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
    QLineEdit* field = Form->EditWithTag(c.tag);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    const int beeps = BeepCount();
    // Each character is its own key release. For "10" the first key gives p = 1, the value already
    // drawn, and only the second goes past the maximum and causes the two beeps.
    QTest::keyClicks(field, c.text);
    EXPECT_EQ(Form->Cut.SurfaceReady, c.drawn);
    EXPECT_EQ(StatusText(), c.status);
    EXPECT_EQ(BeepCount(), beeps + c.beeps);
    EXPECT_EQ(DrawCaptionColour(), c.drawn ? Navy : Red);
    if (c.drawn) {
      // The surface has x = u, so a centre typed as u = 0.5 must lie at x = 0.5.
      EXPECT_DOUBLE_EQ(Form->Cut.Sphere.Centre.x, 0.5);
    }
  }
}

TEST_F(LiveFieldsTest, AParameterTypedLiveWaitsSilentlyWhileItsNumberIsIncomplete) {
  DrawSaddle();
  QLineEdit* field = Form->pEdit;
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  // An empty field is no number yet either: p stays as it was drawn.
  EXPECT_FALSE(Form->DrawButton->isEnabled());
  ASSERT_EQ(Form->Document.Surface.ParamValue[0], 1);
  // The text grows from "-" to "-0.5e-", and p is the value last drawn: "-0." keeps the -0 of the
  // step before. The comparison cannot tell -0.0 from 0.0, as the two are equal.
  const struct Step {
    const char* what;
    Qt::Key key;
    bool drawn;
    double p;
  } steps[] = {
      {"a minus sign alone is no number yet", Qt::Key_Minus, false, 1},
      {"-0 is drawn", Qt::Key_0, true, -0.0},
      {"-0. ends with its point", Qt::Key_Period, false, -0.0},
      {"-0.5 is drawn", Qt::Key_5, true, -0.5},
      {"-0.5e may yet become a number", Qt::Key_E, false, -0.5},
      {"-0.5e- too", Qt::Key_Minus, false, -0.5},
  };
  const int beeps = BeepCount();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::uint64_t revision = Form->Cut.Renderer->Revision();
    QTest::keyClick(field, step.key);
    EXPECT_TRUE(Form->Cut.SurfaceReady);
    EXPECT_EQ(Form->DrawButton->isEnabled(), step.drawn);
    EXPECT_EQ(DrawCaptionColour(), step.drawn ? Navy : Red);
    EXPECT_EQ(Form->Document.Surface.ParamValue[0], step.p);
    // The formula uses p, so a new value renders the surface again and changes the revision; a
    // text that waits leaves the picture untouched.
    EXPECT_EQ(Form->Cut.Renderer->Revision() != revision, step.drawn);
    EXPECT_EQ(StatusText(), "");
    EXPECT_EQ(BeepCount(), beeps);
  }
}

TEST_F(LiveFieldsTest, AParameterTextThatCanNeverBeANumberIsNamedByTheReading) {
  // An empty message marks a text that may still become a number and so waits in silence. The
  // other texts are handed to the reading, which names the parameter and the error.
  const struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"2x", "p: Some function or variable was miswritten."},
      {"2;", "p: You did use a character not allowed."},
      {"-.", ""},
      {"1e-", ""},
      {"0,", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    DrawSaddle();
    QLineEdit* field = Form->pEdit;
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    const int beeps = BeepCount();
    QTest::keyClicks(field, c.text);
    const bool named = c.message[0] != 0;
    EXPECT_EQ(StatusText().toStdString(), c.message);
    EXPECT_EQ(BeepCount(), beeps + (named ? 2 : 0));
    EXPECT_EQ(Form->Cut.SurfaceReady, !named);
    // The button is enabled exactly when the reading refused the text and disabled while the text
    // waits; the caption is red in both cases. A semicolon in the radius field behaves
    // differently: it disables the button without a message.
    EXPECT_EQ(Form->DrawButton->isEnabled(), named);
    EXPECT_EQ(DrawCaptionColour(), Red);
  }
}

// The pending and the disabled red button, as the screen shows them.
TEST_F(LiveFieldsTest, TheDisabledDrawButtonLooksDisabled) {
  // Typing before any draw: red and enabled.
  Type(TagP, "2");
  ASSERT_TRUE(Form->DrawButton->isEnabled());
  const QImage pending = Form->DrawButton->grab().toImage();
  // A semicolon after a drawn radius: red and disabled.
  DrawPlane("0.5");
  QTest::keyClick(Form->radiusEdit, Qt::Key_End);
  QTest::keyClick(Form->radiusEdit, Qt::Key_Semicolon);
  ASSERT_FALSE(Form->DrawButton->isEnabled());
  ASSERT_EQ(DrawCaptionColour(), Red);
  const QImage disabled = Form->DrawButton->grab().toImage();

  const auto count = [](const QImage& image, const std::function<bool(QRgb)>& holds) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += holds(image.pixel(x, y));
    return n;
  };
  const auto pureRed = [](QRgb pixel) { return (pixel & 0xFFFFFF) == 0xFF0000; };
  // The margin of 40 accepts a faded red and rejects greys: (200, 120, 120) passes because 200 >
  // 160, while (160, 160, 160) fails because 160 is not above 200.
  const auto reddish = [](QRgb pixel) { return qRed(pixel) > qGreen(pixel) + 40 && qRed(pixel) > qBlue(pixel) + 40; };
  EXPECT_GT(count(pending, pureRed), 0);
  // No pixel keeps the full red, yet some still lean to red, so the caption is faded rather than
  // gone or plain grey.
  EXPECT_EQ(count(disabled, pureRed), 0);
  EXPECT_GT(count(disabled, reddish), 0);
}

TEST_F(LiveFieldsTest, CutAndPasteThroughTheEditMenuInALiveFieldDrawLikeAKeyRelease) {
  const struct Case {
    const char* what;
    int tag;
    // A pointer to member, because SetUp runs again for each case: the action is looked up in the
    // form of that moment, not in the one present when the table was built.
    QAction* TBasicSurfForm::*command;
    const char* clipboard;
    double p, radius;
    bool drawn = true;
  } cases[] = {
      {"pasting a radius", TBasicSurfForm::TagRadius, &TBasicSurfForm::Paste1, "0.3", 1, 0.3},
      {"cutting p's value leaves no number yet: nothing is drawn", TagP, &TBasicSurfForm::Cut1, "", 1, 0.5,
       false},
      {"pasting p's value", TagP, &TBasicSurfForm::Paste1, "2", 2, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    DrawSaddle();
    Type(TBasicSurfForm::TagGrid, "20");
    QApplication::clipboard()->setText(c.clipboard);
    QLineEdit* field = Form->EditWithTag(c.tag);
    Focus(field);
    field->selectAll();
    (Form.get()->*c.command)->trigger();
    EXPECT_EQ(Form->Document.Surface.ParamValue[0], c.p);
    EXPECT_EQ(Form->Cut.Sphere.Radius, c.radius);
    // The whole form is read again, as at a key release.
    EXPECT_EQ(Form->Cut.Renderer->CellsU == 20, c.drawn);
    EXPECT_EQ(DrawCaptionColour(), c.drawn ? Navy : Red);
  }
}

// A sphere that reaches the overflowing band gives a curve that cannot be
// traced: the Draw reports it in the status line, as the button's Draw
// does, and leaves no surface drawn.
TEST_F(LiveFieldsTest, ADrawThatFailsAfterAKeyReleaseIsReportedNotTakenForATextBeingTyped) {
  DrawOverflowBand("0.1");
  ASSERT_TRUE(Form->Cut.SurfaceReady);
  ASSERT_GT(Form->Cut.NodeCount(), 0);

  QStringList boxes;
  // The hook is shared by the whole program and the lambda refers to a local list, so the original
  // is put back before any check.
  const TErrorMessageShower original = ShowErrorMessage;
  ShowErrorMessage = [&](const QString& message) { boxes << message; };
  Type(TBasicSurfForm::TagRadius, "0.8");
  ShowErrorMessage = original;
  EXPECT_EQ(boxes, QStringList{});
  EXPECT_EQ(StatusText(), "Floating point overflow");
  EXPECT_FALSE(Form->Cut.SurfaceReady);
  // Enabled, unlike for a text still being typed: 0.8 is a complete number and it was the draw
  // that failed.
  EXPECT_TRUE(Form->DrawButton->isEnabled());
}

TEST_F(LiveFieldsTest, PastingIntoAFieldWithoutAKeyHandlerWaitsForDraw) {
  DrawSaddle();
  QApplication::clipboard()->setText("25");
  Focus(Form->gridEdit);
  Form->gridEdit->selectAll();
  Form->Paste1->trigger();
  EXPECT_EQ(Form->gridEdit->text(), "25");
  EXPECT_EQ(Form->Cut.Renderer->CellsU, 40);
  // Still navy: a paste here neither draws nor marks the button, although the field no longer
  // matches the picture.
  EXPECT_EQ(DrawCaptionColour(), Navy);
}

}  // namespace
