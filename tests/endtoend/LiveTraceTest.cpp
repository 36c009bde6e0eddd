// The curve through a live drag in a real window: the program runs on a
// virtual X screen, p's edge cursor is dragged with the window system's own
// mouse, and the curve view is read from the screen after every step.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "OrbicutScreen.h"
#include "SurfaceFiles.h"
#include "XSession.h"

namespace {

// The torus with tube radius q = 1 about a circle of radius p = 2 (p from 1
// to 4), cut by the sphere of radius 1 about its outer point (3, 0, 0).
const QStringList TorusDefinition = {
    "(p + q cos(v)) cos(u)", "(p + q cos(v)) sin(u)", "q sin(v)", "-pi", "pi", "-pi", "pi", "40", "1", "2",
    "4", "0.2", "1", "2", "-3", "1", "3", "-5", "1", "5", "0", "0", "1"};

// A curve on the stereographic projection is a line of some hundred pixels.
constexpr int CurvePixels = 100;

// p from 2 to 4 pulls the torus away under the sphere, whose centre stays in
// space, until its inner equator passes through the centre: the curve moves
// across the parameter plane, and the view shows it after every step.
TEST(LiveTrace, TheCurveStaysInViewWhileACursorPullsTheSurfaceAway) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = WriteSurfaceFile(folder.path(), "torus.oRb", TorusDefinition);
  TXSession session;
  session.StartProgram(ORBICUT_PROGRAM, {file});
  const TOrbicutScreen screen(session.WaitForScreen(&TOrbicutScreen::Shown, "the main window"));
  const QRect view = screen.View2D();
  const auto curveShown = [&](const QImage& picture) {
    return CountColour(picture, view, TOrbicutScreen::FlatCurveColour) > CurvePixels;
  };
  QImage shown = session.WaitForSteadyScreen(view, curveShown, "the torus and its curve drawn at start");

  // p = 2 in 1 ... 4 stands at 4 + 400 (2 - 1)/3, rounded.
  int position = 137;
  session.MoveTo(screen.PCursorAt(position));
  session.ButtonDown(1);
  for (position += 25; position <= 404; position += 25) {
    SCOPED_TRACE(position);
    session.MoveTo(screen.PCursorAt(position));
    shown = session.WaitForChange(screen.PField(), shown, "p's value for the step");
    shown = session.WaitForSteadyScreen(view, [](const QImage&) { return true; }, "the curve for the step");
    EXPECT_GT(CountColour(shown, view, TOrbicutScreen::FlatCurveColour), CurvePixels);
  }
  session.ButtonUp(1);
}

}  // namespace
