// Undo and Redo of the definition: every Draw that succeeded and every end
// of a live step is a step; going back puts the texts into the fields and
// draws them, and going back to what was saved is no unsaved work.
#include <QTemporaryDir>

#include "FormFingerprint.h"
#include "FormFixture.h"

namespace {

class UndoHistoryTest : public FormFixture {
 protected:
  QString Radius() const { return Form->radiusEdit->text(); }
  void Undo() { Form->Undo1->trigger(); }
  void Redo() { Form->Redo1->trigger(); }
  // A left drag from the view's centre, which sets the radius.
  void DragRadius(int by) {
    Press(Form->Drawing3D, Qt::LeftButton, {200, 200});
    DragTo(Form->Drawing3D, {200 + by, 200});
    Release(Form->Drawing3D, Qt::LeftButton, {200 + by, 200});
  }
};

TEST_F(UndoHistoryTest, UndoAfterARadiusDragRestoresTheFieldAndThePicture) {
  DrawPlane("0.5");
  const std::uint64_t drawn = FormFingerprint(*Form);
  Type(TBasicSurfForm::TagRadius, "0.7");
  const std::uint64_t typed = FormFingerprint(*Form);
  DragRadius(40);
  const QString dragged = Radius();
  ASSERT_NE(dragged, "0.7");

  Undo();
  EXPECT_EQ(Radius(), "0.7");
  EXPECT_EQ(FormFingerprint(*Form), typed);
  // Each key of "0.7" that left a number drew: "0" and "0.7" are steps too.
  Undo();
  EXPECT_EQ(Radius(), "0");
  Undo();
  EXPECT_EQ(Radius(), "0.5");
  EXPECT_EQ(FormFingerprint(*Form), drawn);
  EXPECT_FALSE(Form->History.CanUndo());

  Redo();
  Redo();
  Redo();
  EXPECT_EQ(Radius(), dragged);
  EXPECT_FALSE(Form->History.CanRedo());

  // A new step drops the steps undone.
  Undo();
  Type(TBasicSurfForm::TagCentreU, "0.2");
  EXPECT_FALSE(Form->History.CanRedo());
}

TEST_F(UndoHistoryTest, UndoingBackToTheSavedTextsIsNoUnsavedWork) {
  QTemporaryDir dir;
  DrawPlane("0.5");
  Form->Document.Save(dir.filePath("plane.oRb"));
  Form->RememberSavedTexts();
  ASSERT_FALSE(Form->Document.HasUnsavedWork());
  Type(TBasicSurfForm::TagRadius, "3");
  EXPECT_TRUE(Form->Document.HasUnsavedWork());
  Undo();
  EXPECT_EQ(Radius(), "0.5");
  EXPECT_FALSE(Form->Document.HasUnsavedWork());
  Redo();
  EXPECT_TRUE(Form->Document.HasUnsavedWork());
}

// In a field the keys undo the definition, not the field's own typing.
TEST_F(UndoHistoryTest, TheKeysUndoTheDefinitionInAField) {
  DrawPlane("0.5");
  Type(TBasicSurfForm::TagRadius, "2");
  QLineEdit* field = Form->radiusEdit;
  Form->activateWindow();
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Radius(), "0.5");
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Radius(), "2");
}

}  // namespace
