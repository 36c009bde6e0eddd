// The live gestures in a real window: the program runs on a virtual X
// screen and is driven with the window system's own mouse and keyboard, and
// every check is on what the screen shows. This is where mouse tracking and
// the mapping of the modifier keys are proved.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "OrbicutScreen.h"
#include "SurfaceFiles.h"
#include "XSession.h"

namespace {

// The plane z = 0 over [-1, 1]^2 with the sphere of radius 0.5 about its
// middle: every pixel near the view's centre shows the surface.
const QStringList PlaneDefinition = {"u",  "v", "0",  "-1", "1", "-1", "1", "40", "-3", "1", "3", "-5",
                                     "1",  "5", "-3", "1",  "3", "-5", "1", "5",  "0",  "0", "0.5"};

// The same plane lifted by a z that overflows where |u - 0.0123| < 0.001, a
// band between two columns of grid vertices: it is drawn, but a curve that
// crosses the band is not. The sphere about (-0.5, 0) keeps off the band.
const QStringList BandDefinition = {"u",  "v", "sqrt(0.000001-(u-0.0123)^2)*10^313",
                                    "-1", "1", "-1", "1", "40", "-3", "1", "3", "-5",
                                    "1",  "5", "-3", "1", "3", "-5", "1", "5", "-0.5", "0", "0.1"};

class LiveInteraction : public ::testing::Test {
 protected:
  // Starts the program with the surface drawn, as opening its file at start
  // does.
  void SetUp() override {
    ASSERT_TRUE(Folder.isValid());
    const QString file = WriteSurfaceFile(Folder.path(), "surface.oRb", Definition());
    Session = std::make_unique<TXSession>();
    Session->StartProgram(ORBICUT_PROGRAM, {file});
    const QImage shown = Session->WaitForScreen(&TOrbicutScreen::Shown, "the main window");
    Screen = std::make_unique<TOrbicutScreen>(shown);
    Drawn = Session->WaitForScreen([this](const QImage& picture) { return Screen->SurfaceShown(picture); },
                                   "the plane drawn at start");
  }

  virtual QStringList Definition() const { return PlaneDefinition; }

  QPoint InView3D(int x, int y) const { return Screen->InView3D({x, y}); }

  QTemporaryDir Folder;
  std::unique_ptr<TXSession> Session;
  std::unique_ptr<TOrbicutScreen> Screen;
  QImage Drawn;
};

TEST_F(LiveInteraction, HoverWritesTheSurfacePointIntoTheStatusLine) {
  Session->MoveTo(InView3D(200, 200));
  Session->WaitForChange(Screen->StatusLine(), Drawn, "the surface point in the status line");
}

TEST_F(LiveInteraction, RightDragTurnsTheViewAndTheModifierKeysMoveAndZoomIt) {
  const QRect view = Screen->View3D();
  Session->Drag(3, InView3D(150, 200), {80, 0}, 10);
  const QImage turned = Session->WaitForChange(view, Drawn, "the turned view");

  // Ctrl moves the picture with the pointer, pixel for pixel.
  Session->KeyDown("ctrl");
  Session->Drag(3, InView3D(200, 200), {0, 30}, 10);
  Session->KeyUp("ctrl");
  const QImage moved = Session->WaitForChange(view, turned, "the moved view");
  EXPECT_LT(ShareOfDifferentPixels(turned, moved, view.adjusted(10, 10, -10, -40), {0, 30}), 0.01);

  // Shift zooms: moving up enlarges the surface, so less background shows.
  Session->KeyDown("shift");
  Session->Drag(3, InView3D(200, 250), {0, -50}, 10);
  Session->KeyUp("shift");
  const QImage zoomed = Session->WaitForChange(view, moved, "the zoomed view");
  EXPECT_LT(CountColour(zoomed, view, TOrbicutScreen::SurfaceBackgroundColour),
            CountColour(moved, view, TOrbicutScreen::SurfaceBackgroundColour));
}

TEST_F(LiveInteraction, LeftDragSetsTheRadiusAndTracesTheCurveAgain) {
  Session->Drag(1, InView3D(200, 200), {40, 0}, 5);
  const QImage dragged = Session->WaitForChange(Screen->RadiusField(), Drawn, "the radius of the drag");
  Session->WaitForChange(Screen->View2D(), Drawn, "the curve for the new radius");
  EXPECT_GT(ShareOfDifferentPixels(Drawn, dragged, Screen->View3D()), 0);
}

// A keystroke in the radius draws the new sphere over the picture the user
// turned to: only the sphere's outline and the curve change, while going
// back to the first camera would change most of the view.
TEST_F(LiveInteraction, TypingInTheRadiusKeepsTheTurnedView) {
  const QRect view = Screen->View3D();
  Session->Drag(3, InView3D(150, 250), {70, -60}, 10);
  const QImage turned = Session->WaitForSteadyScreen(
      view, [&](const QImage& picture) { return ShareOfDifferentPixels(Drawn, picture, view) > 0; },
      "the turned view");
  const double turning = ShareOfDifferentPixels(Drawn, turned, view);

  Session->Click(Screen->RadiusField().center());
  Session->Key("End");
  Session->Type("5");
  const QImage typed = Session->WaitForChange(view, turned, "the sphere of radius 0.55");
  EXPECT_LT(ShareOfDifferentPixels(turned, typed, view), turning / 4);
  EXPECT_GT(ShareOfDifferentPixels(Drawn, typed, view), turning / 2);
}

// Return in a field draws, as the Draw button does.
TEST_F(LiveInteraction, ReturnInAFieldDraws) {
  Session->Click(Screen->ZField().center());
  Session->Key("ctrl+a");
  Session->Type("u v");
  Session->Key("Return");
  Session->WaitForChange(Screen->View3D(), Drawn, "the saddle drawn");
}

TEST_F(LiveInteraction, EdgeCursorTurnsRedUnderThePointerAndDragsItsParameter) {
  // Let the surface use p: its cursor appears on the top edge.
  Session->Click(Screen->ZField().center());
  Session->Key("ctrl+a");
  Session->Type("p u v");
  Session->Click(Screen->DrawButton().center());
  const QRect strip = Screen->PCursorStrip();
  const QImage withCursor = Session->WaitForScreen(
      [&](const QImage& picture) { return CountColour(picture, strip, TOrbicutScreen::CursorRestColour) > 0; },
      "p's cursor");
  // p = 1 in -3..3 stands at 4 + 400 (1 + 3)/6, rounded.
  const int start = 271;
  ASSERT_EQ(withCursor.pixel(Screen->PCursorAt(start)) & 0xFFFFFF, TOrbicutScreen::CursorRestColour);

  Session->MoveTo(Screen->PCursorAt(start));
  Session->WaitForScreen(
      [&](const QImage& picture) {
        return (picture.pixel(Screen->PCursorAt(start)) & 0xFFFFFF) == TOrbicutScreen::CursorActiveColour;
      },
      "the cursor turned red under the pointer");

  Session->ButtonDown(1);
  Session->DragTo(Screen->PCursorAt(start), Screen->PCursorAt(start + 60), 10);
  Session->ButtonUp(1);
  Session->WaitForChange(Screen->PField(), withCursor, "p's new value");
  Session->WaitForChange(Screen->View3D(), withCursor, "the surface drawn with the new p");
  const QImage after = Session->Screenshot();
  EXPECT_NE(after.pixel(Screen->PCursorAt(start + 60)) & 0xFFFFFF, TOrbicutScreen::PanelColour);
  EXPECT_EQ(after.pixel(Screen->PCursorAt(start)) & 0xFFFFFF, TOrbicutScreen::PanelColour);
}

class BandInteraction : public LiveInteraction {
 protected:
  QStringList Definition() const override { return BandDefinition; }
};

// A radius drag into the band cannot trace its curve there: no box opens
// (the status line names the failure), the radius field keeps the last
// radius whose curve was traced, and the view shows that sphere.
TEST_F(BandInteraction, ADragIntoTheBandKeepsTheLastSphereThatTraced) {
  ASSERT_EQ(Session->WindowsNamed("surface").size(), 1);
  const QImage before = Session->WaitForSteadyScreen(Screen->View3D(), [](const QImage&) { return true; },
                                                     "the surface drawn");
  // The centre far left of the band, the last radii beyond it.
  Session->MoveTo(InView3D(60, 200));
  Session->ButtonDown(1);
  Session->DragTo(InView3D(60, 200), InView3D(260, 200), 10);
  Session->ButtonUp(1);
  Session->WaitForChange(Screen->RadiusField(), before, "the radius of the steps before the band");
  const QImage after = Session->WaitForSteadyScreen(Screen->View3D(), [](const QImage&) { return true; },
                                                    "the views after the drag");
  EXPECT_TRUE(Session->WindowsNamed("Orbicut").isEmpty()) << "a box opened";
  EXPECT_GT(ShareOfDifferentPixels(before, after, Screen->View3D()), 0) << "the sphere of the last step";
}

}  // namespace
