// Reading the form: each failure with its message and two beeps, the state a
// failure leaves, the defaults and clamps, and the edge cursors.
#include <QFrame>

#include "FormFixture.h"

namespace {

class ReadFormTest : public FormFixture {
 protected:
  // Reads the form and checks the outcome: the message and two beeps on a
  // failure, an unchanged status line and no beep on success.
  void ExpectReading(const QString& message) {
    Form->Inform("before");
    const int beeps = BeepCount();
    const std::uint8_t result = Form->ReadForm();
    if (message.isEmpty()) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(BeepCount(), beeps);
      EXPECT_EQ(StatusText(), "before");
    } else {
      EXPECT_EQ(result, 2);
      EXPECT_EQ(BeepCount(), beeps + 2);
      EXPECT_EQ(StatusText(), message);
    }
  }
};

TEST_F(ReadFormTest, EachFailureStopsWithItsMessage) {
  const struct {
    int tag;
    const char* text;
    const char* message;
  } cases[] = {
      {4, "1", "The minimum of 'u' must be less than its maximum"},
      {7, "-2", "The minimum of 'v' must be less than its maximum"},
      {8, "12.5", "'12.5' is not a valid integer value"},
      {8, "", "'' is not a valid integer value"},
      {2, "u;", "You did use a character not allowed."},
      {5, "1..2", "There is a miswritten number."},
      {23, "", ""},
      {21, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Form = std::make_unique<TBasicSurfForm>();
    Type(c.tag, c.text);
    ExpectReading(c.message);
  }
}

TEST_F(ReadFormTest, UsedParameterValuesMustLieInTheirRanges) {
  const struct {
    const char* formula;
    const char* min;
    const char* value;
    const char* max;
    const char* message;
  } cases[] = {
      {"p*u", "0", "5", "3", "The value of 'p' must be between its max and its min"},
      {"p*u", "0", "-1", "3", "The value of 'p' must be between its max and its min"},
      {"p*u", "0", "3", "3", ""},  // equality is allowed
      {"u", "0", "5", "3", ""},    // an unused parameter is not checked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.formula) + " " + c.value);
    SetFormulas(c.formula, "v", "u*v");
    Type(9, c.min);
    Type(10, c.value);
    Type(11, c.max);
    ExpectReading(c.message);
  }

  SetFormulas("u", "v", "s*q");
  Type(13, "9");
  ExpectReading("The value of 'q' must be between its max and its min");
}

// A reading that fails changes nothing of the document, not even what it
// read before the fault: the definition stays whole, and the fields typed
// stay unsaved work.
TEST_F(ReadFormTest, AFailureKeepsTheDefinitionWhole) {
  ASSERT_EQ(Form->ReadForm(), 1);
  Form->Cut.SurfaceReady = true;
  Form->Document.File.DataSaved = true;
  const TEditFStrings strings = Form->Document.EditFStrings;
  Type(4, "-2");
  Type(6, "3");  // v fails after u was read
  Type(8, "60");
  Type(1, "7*u");

  EXPECT_EQ(Form->ReadForm(), 2);
  EXPECT_EQ(Form->Document.Surface.UVMin.u, -1);
  EXPECT_EQ(Form->Document.Surface.UVMin.v, -1);
  EXPECT_EQ(Form->Document.Surface.GridSize, 40);
  EXPECT_TRUE(Form->Document.EditFStrings == strings);
  EXPECT_FALSE(Form->Cut.SurfaceReady);
  EXPECT_FALSE(Form->Document.File.FormRead);
  EXPECT_TRUE(Form->Document.HasUnsavedWork());
}

TEST_F(ReadFormTest, GridIsClampedAndRadiusMadePositive) {
  const struct {
    const char* grid;
    int size;
    const char* radius;
    double value;
  } cases[] = {
      {"5", 20, "-0.2", 0.2},
      {"500", 127, "", 0.5},
      {" 64 ", 64, "pi/4", 0.7853981633974483},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    Type(8, c.grid);
    Type(23, c.radius);
    ASSERT_EQ(Form->ReadForm(), 1);
    EXPECT_EQ(Form->Document.Surface.GridSize, c.size);
    EXPECT_DOUBLE_EQ(Form->Document.Surface.Radius, c.value);
  }
  EXPECT_EQ(Form->Document.EditFStrings[8], "64");
  EXPECT_EQ(Form->radiusEdit->text(), "pi/4");
}

TEST_F(ReadFormTest, EmptyFieldsGetDefaultsInTheDefinitionOnly) {
  SetFormulas("u", "v", "u*v");
  for (int tag = 9; tag <= 22; ++tag) Type(tag, "");
  ASSERT_EQ(Form->ReadForm(), 1);
  for (int i = 0; i < 4; ++i) {
    const int tag = TBasicSurfForm::ParamMinTag(i);
    EXPECT_EQ(Form->Document.EditFStrings[tag], "-2");
    EXPECT_EQ(Form->Document.EditFStrings[tag + 1], "0.00");
    EXPECT_EQ(Form->Document.EditFStrings[tag + 2], "2.00");
    EXPECT_EQ(Form->EditWithTag(tag + 1)->text(), "");
    EXPECT_DOUBLE_EQ(Form->Document.Surface.ParamRange[2 * i + 1], 2);
  }
  EXPECT_EQ(Form->Document.EditFStrings[21], "0");
  EXPECT_EQ(Form->Document.EditFStrings[22], "0");
  for (const QFrame* cursor : {Form->pCursor, Form->qCursor, Form->rCursor, Form->sCursor}) {
    EXPECT_FALSE(cursor->isVisible());
  }
}

TEST_F(ReadFormTest, TextsAreTrimmedOfBlanksAndControlCharacters) {
  Type(5, "  2\t");
  Form->f3Edit->setText(QString("\x01 u*v \x1f"));
  ASSERT_EQ(Form->ReadForm(), 1);
  EXPECT_EQ(Form->Document.EditFStrings[5], "2");
  EXPECT_EQ(Form->Document.EditFStrings[3], "u*v");
  EXPECT_EQ(Form->Document.Surface.UVMax.u, 2);
}

TEST_F(ReadFormTest, CursorsOfUsedParametersAreShownAtTheirValues) {
  SetFormulas("p*u", "q*v", "r+s");
  const struct {
    int tag;
    const char *min, *value, *max;
  } params[] = {{9, "0", "3", "3"}, {12, "-1", "0", "1"}, {15, "0", "0.25", "1"}, {18, "2", "2", "2"}};
  for (const auto& p : params) {
    Type(p.tag, p.min);
    Type(p.tag + 1, p.value);
    Type(p.tag + 2, p.max);
  }
  ASSERT_EQ(Form->ReadForm(), 1);
  EXPECT_TRUE(Form->pCursor->isVisible());
  EXPECT_EQ(Form->pCursor->pos(), QPoint(404, 0));
  EXPECT_EQ(Form->qCursor->pos(), QPoint(0, 204));
  EXPECT_EQ(Form->rCursor->pos(), QPoint(104, 404));
  // A range of one value puts the cursor at the start of its track.
  EXPECT_EQ(Form->sCursor->pos(), QPoint(404, 4));

  SetFormulas("p*u", "v", "u");
  ASSERT_EQ(Form->ReadForm(), 1);
  EXPECT_TRUE(Form->pCursor->isVisible());
  EXPECT_FALSE(Form->qCursor->isVisible());
  EXPECT_FALSE(Form->sCursor->isVisible());
}

TEST_F(ReadFormTest, ParameterValuesReachTheCompiledFormulas) {
  SetFormulas("p*u", "q*v", "r*s");
  Type(10, "2");
  Type(13, "-3");
  Type(16, "0.5");
  Type(19, "4");
  ASSERT_EQ(Form->ReadForm(), 1);
  TVector P;
  Form->Document.SurfacePoint(P, 1.5, 2);
  EXPECT_DOUBLE_EQ(P.x, 3);
  EXPECT_DOUBLE_EQ(P.y, -6);
  EXPECT_DOUBLE_EQ(P.z, 2);
}

}  // namespace
