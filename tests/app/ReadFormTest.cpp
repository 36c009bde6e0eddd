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

// A message of the compiler names its field, and a Draw that fails puts the
// cursor into that field.
TEST_F(ReadFormTest, EachFailureStopsWithItsMessage) {
  const struct {
    int tag;
    const char* text;
    const char* message;
    int faultyField;
  } cases[] = {
      {4, "1", "The minimum of 'u' must be less than its maximum", 5},
      {7, "-2", "The minimum of 'v' must be less than its maximum", 7},
      {8, "12.5", "'12.5' is not a valid integer value", 8},
      {2, "u;", "y(u,v): You did use a character not allowed.", 2},
      {3, "sinn(u)", "z(u,v): Some function or variable was miswritten.", 3},
      {5, "1..2", "The maximum of u: There is a miswritten number.", 5},
      {22, "2x", "The centre's v: Some function or variable was miswritten.", 22},
      {23, "-0.2", "The radius must not be negative", 23},
      {23, "0", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Form = std::make_unique<TBasicSurfForm>();
    Form->show();
    Type(c.tag, c.text);
    ExpectReading(c.message);
    if (c.faultyField == 0) continue;
    Form->DrawButton->setFocus();
    ClickDraw();
    EXPECT_EQ(Form->focusWidget(), Form->EditWithTag(c.faultyField));
  }
}

// A file holds what the fields show: no numeric field is read as a number
// it does not show.
TEST_F(ReadFormTest, AnEmptyNumericFieldIsRefusedByItsName) {
  const struct {
    int tag;
    const char* name;
  } cases[] = {
      {4, "The minimum of u"}, {5, "The maximum of u"}, {6, "The minimum of v"},
      {7, "The maximum of v"}, {8, "The grid"},         {9, "The minimum of p"},
      {10, "p"},               {11, "The maximum of p"}, {19, "s"},
      {21, "The centre's u"},  {22, "The centre's v"},  {23, "The radius"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form = std::make_unique<TBasicSurfForm>();
    // No formula uses p or s: their fields are read all the same.
    SetFormulas("u", "v", "u*v");
    Type(c.tag, "  ");
    ExpectReading(QString(c.name) + " is empty: type a number");
    EXPECT_EQ(Form->Document.FaultTag, c.tag);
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

TEST_F(ReadFormTest, GridIsClamped) {
  const struct {
    const char* grid;
    int size;
    const char* radius;
    double value;
  } cases[] = {
      {"5", 20, "0.2", 0.2},
      {"500", 127, "0", 0},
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
