// Every drag of the mouse ends when its button is no longer held, even when
// its release never reached the window: at the next move that comes without
// the button, and as soon as a modal window opens. Driven with real mouse
// events; a move "without the button" is a move the window system sends
// after the release went elsewhere.
#include <QDialog>
#include <QFrame>
#include <functional>
#include <string>
#include <vector>

#include "FRenderSurface.h"
#include "FormFixture.h"

namespace {

const QPoint ViewCentre(200, 200);
constexpr int TagP = TBasicSurfForm::ParamMinTag(0) + 1;

// What a gesture moves, read before and after the moves that must not move
// it any more.
struct GestureState {
  double radius, planeScale, p;
  TVector axisX;
  int pCursorLeft;
  bool operator==(const GestureState& other) const {
    return radius == other.radius && planeScale == other.planeScale && p == other.p &&
           axisX.x == other.axisX.x && axisX.y == other.axisX.y && axisX.z == other.axisX.z &&
           pCursorLeft == other.pCursorLeft;
  }
};

class GestureEndTest : public FormFixture {
 protected:
  // One gesture under way: pressed, dragged once with the button held, and
  // where its widget is.
  struct Gesture {
    const char* what;
    std::function<void()> start;
    std::function<QWidget*()> widget;
    QPoint later;  // a point far from the press, for moves after the release
    Qt::MouseButton button;
  };

  // The saddle z = p u v, so that p's cursor shows, with the sphere about its
  // middle.
  void DrawSaddle() {
    SetFormulas("u", "v", "p u v");
    Type(TBasicSurfForm::TagRadius, "0.5");
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
  }

  std::vector<Gesture> Gestures() {
    return {
        {"a left drag setting the radius",
         [this] {
           Press(Form->Drawing3D, Qt::LeftButton, ViewCentre);
           DragTo(Form->Drawing3D, {260, 200});
         },
         [this] { return Form->Drawing3D; }, {330, 120}, Qt::LeftButton},
        {"a right drag turning the view",
         [this] {
           Press(Form->Drawing3D, Qt::RightButton, ViewCentre);
           DragTo(Form->Drawing3D, {240, 200});
         },
         [this] { return Form->Drawing3D; }, {330, 120}, Qt::RightButton},
        {"a left drag zooming the parameter plane",
         [this] {
           Form->DrawOnParametersPlane1->trigger();
           Press(Form->drawing2D, Qt::LeftButton, {246, 300});
           DragTo(Form->drawing2D, {246, 280});
         },
         [this] { return Form->drawing2D; }, {246, 100}, Qt::LeftButton},
        {"a drag of p's cursor",
         [this] {
           const int left = Form->pCursor->x();
           Press(Form->pCursor, Qt::LeftButton, {2, 2});
           DragTo(Form->pCursor, {2 - 40, 2});
           ASSERT_EQ(Form->pCursor->x(), left - 38);
         },
         [this] { return Form->pCursor; }, {2 - 120, 2}, Qt::LeftButton},
    };
  }

  GestureState State() const {
    return {Form->Cut.Sphere.Radius, Form->CurveView.PlaneScale, Form->Document.Surface.ParamValue[0],
            Form->Cut.Renderer->AxisX, Form->pCursor->x()};
  }

  bool AnyGestureUnderWay() const {
    return Form->Drag.LeftDrag || Form->Drag.RightDrag || Form->Drag.CursorDrag[0] ||
           Form->Drag.CursorDrag[1] || Form->Drag.CursorDrag[2] || Form->Drag.CursorDrag[3];
  }
};

TEST_F(GestureEndTest, ADragEndsWhenItsReleaseWentElsewhere) {
  const struct Ending {
    const char* what;
    std::function<void(const Gesture&)> end;
  } endings[] = {
      {"at a move without the button", [](const Gesture& gesture) { Hover(gesture.widget(), gesture.later); }},
      {"as a modal window opens",
       [this](const Gesture&) {
         QDialog box(Form.get());
         box.setModal(true);
         box.show();
         EXPECT_FALSE(AnyGestureUnderWay());
       }},
  };
  for (const Ending& ending : endings) {
    for (const Gesture& gesture : Gestures()) {
      SCOPED_TRACE(std::string(gesture.what) + " " + ending.what);
      SetUp();
      DrawSaddle();
      gesture.start();
      ASSERT_TRUE(AnyGestureUnderWay());
      const GestureState dragged = State();

      ending.end(gesture);
      EXPECT_FALSE(AnyGestureUnderWay());
      EXPECT_EQ(State(), dragged);
      // A view drag that ends so is rasterised at full quality, which lets
      // picking work again.
      EXPECT_TRUE(Form->Cut.Renderer->MapsValid);
      // Later moves change nothing, without the button or with it held, as
      // the window system may send them once a box has gone.
      Hover(gesture.widget(), gesture.later + QPoint(30, 30));
      DragTo(gesture.widget(), gesture.later);
      EXPECT_EQ(State(), dragged);
      // The button's release, when it comes at last, finds nothing to end.
      Release(gesture.widget(), gesture.button, gesture.later);
    }
  }
}

TEST_F(GestureEndTest, ACursorDraggedTillAModalWindowOpenedIsAtRestAgain) {
  DrawSaddle();
  Press(Form->pCursor, Qt::LeftButton, {2, 2});
  DragTo(Form->pCursor, {2 - 40, 2});
  QDialog box(Form.get());
  box.setModal(true);
  box.show();
  EXPECT_EQ(Form->pCursor->palette().color(QPalette::Window), QColor(TBasicSurfForm::CursorRestColour));
  box.close();
  Release(Form->pCursor, Qt::LeftButton, {2 - 40, 2});
}

}  // namespace
