// The critical radii diagram in a real window: Preferences > "Critical Radii
// Diagram" opens it beside the main window, the diagram is drawn there, and
// the window system's own pointer moving over it and clicking in it names
// the curves and takes the main window's cut to the point clicked.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "OrbicutScreen.h"
#include "SurfaceFiles.h"
#include "XSession.h"

namespace {

// The plane z = 0 over [-1, 1]^2 with the sphere of radius 0.5 about its
// middle.
const QStringList PlaneDefinition = {"u",  "v", "0",  "-1", "1", "-1", "1", "40", "-3", "1", "3", "-5",
                                     "1",  "5", "-3", "1",  "3", "-5", "1", "5",  "0",  "0", "0.5"};
const char* const WindowTitle = "Critical Radii Diagram";
constexpr QRgb PlotWhite = 0xFFFFFF;

TEST(DiagramWindow, AClickInTheDiagramDrawsTheCutThere) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = WriteSurfaceFile(folder.path(), "plane.oRb", PlaneDefinition);
  TXSession session;
  session.StartProgram(ORBICUT_PROGRAM, {file});
  const TOrbicutScreen screen(session.WaitForScreen(&TOrbicutScreen::Shown, "the main window"));
  const QImage drawn = session.WaitForScreen([&](const QImage& picture) { return screen.SurfaceShown(picture); },
                                             "the plane drawn at start");

  // The fifth item, after "Critical Radii", once the window has the keyboard.
  session.Click(screen.QuietSpot());
  session.Key("alt+p Down Down Down Down Down Return");
  const QRect window = session.WaitForWindow(WindowTitle);
  // The diagram's curves: the plot's middle is no longer all white.
  const QRect middle(window.center() - QPoint(100, 100), QSize(200, 200));
  const QImage diagram = session.WaitForSteadyScreen(
      middle, [&](const QImage& picture) { return CountColour(picture, middle, PlotWhite) < middle.width() * middle.height(); },
      "the diagram drawn");

  // The pointer's line below the plot names where the pointer is.
  session.MoveTo(window.center());
  session.WaitForChange(window, diagram, "the pointer's line");

  session.Click(window.center() + QPoint(40, -30));
  session.WaitForChange(screen.RadiusField(), drawn, "the radius clicked");
  session.WaitForChange(screen.View2D(), drawn, "the cut clicked");
  EXPECT_TRUE(session.ProgramRunning());
}

}  // namespace
