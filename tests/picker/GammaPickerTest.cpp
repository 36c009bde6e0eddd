// The colour picker window driven with real mouse events: each gesture
// checked on the ramp nodes and on the 3D view as the user sees it
// recoloured; what both boxes show; tabs, repaints and the Preferences
// command.
#include <QAction>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "FRenderSurface.h"
#include "FormFixture.h"
#include "picker/FGammaPicker.h"

namespace {

constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Black = 0x000000;
// One of the two colours the 3D view may show on top of the palette colours; the other is White.
constexpr QRgb SphereColour = 0xFFAA22;
// The hue disk at lightness 0.6, full saturation: hue 0.25 at the top of
// the rim, 0.75 at the bottom; on the reverse, turned a quarter, the bottom
// has hue 0.5.
constexpr QRgb ObverseTopOfRim = 0x33FF99;
// At lightness 0.6 and full saturation the chroma is 0.8, so the channels run from 0.2 to 1, that
// is 0x33 to 0xFF, with 0x99 halfway. Hue 0.75 puts red at the top, green at the bottom and blue
// halfway.
constexpr QRgb ObverseBottomOfRim = 0xFF3399;
constexpr QRgb ReverseBottomOfRim = 0xFFFF33;

// A pixel a box should show, and why.
struct PixelCase {
  QPoint point;
  QRgb colour;
  const char* what;
};

// The mask drops the alpha byte, which an opaque image reports as 0xFF, so that the result
// compares equal to palette words and to the constants above.
QRgb PixelWord(const QImage& image, QPoint p) { return image.pixel(p) & 0xFFFFFF; }

// Twice the HSL lightness, 0 to 510, kept doubled to stay in whole numbers. For 0x33FF99 it is 255
// + 51 = 306, which is 0.6 of 510.
int Lightness2(QRgb pixel) {
  const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
  return std::max({r, g, b}) + std::min({r, g, b});
}

bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class GammaPickerTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    // Borrowed from the form, which owns the picker; closing the window hides it and leaves this
    // pointer good.
    Picker = Form->GammaPicker.get();
  }

  // Goes through the menu command, as a user would. A failed ASSERT leaves just this function, so
  // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
  void OpenPicker() {
    Form->ColorPalettes->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Picker));
    QCoreApplication::processEvents();
  }

  void Press(TPaintBox* box, QPoint p, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(box, button, keys, p);
  }
  void MoveTo(TPaintBox* box, QPoint p, Qt::KeyboardModifiers keys = {}) {
    // QTest::mouseMove takes no modifier keys, so the event is sent through mouseEvent, which
    // does; the Ctrl drags depend on it.
    QTest::mouseEvent(QTest::MouseMove, box, Qt::NoButton, keys, p);
  }
  void Release(TPaintBox* box, QPoint p, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(box, button, keys, p);
  }
  // A single move event lies between press and release, so the box sees one jump from one point to
  // the other. Tests that need intermediate positions call Press, MoveTo and Release themselves.
  void Drag(TPaintBox* box, QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
    Press(box, from, keys);
    MoveTo(box, to, keys);
    Release(box, to, keys);
  }

  // The deep copy keeps its pixels when the view is redrawn, so an image taken before a gesture
  // can be compared with one taken after it.
  QImage View3D() const { return Form->Drawing3D->Surface().copy(); }
  // Points into the picker's live array for the side current at the time of the call. Ask again
  // after a change of tab, and copy the nodes to remember them.
  TVector* Nodes() const { return Picker->RampNodes[Picker->CurrentSide]; }
  // Where the HS box shows node i.
  QPoint HsPoint(int i) const { return QPoint(std::lrint(Nodes()[i].x), std::lrint(Nodes()[i].y)); }

  TGammaPicker* Picker = nullptr;
};

// The surface drawn and the picker open, as a user starts editing.
class DrawnPickerTest : public GammaPickerTest {
 protected:
  // The surface is drawn before the picker opens, so every gesture in these tests has a picture to
  // recolour. The nodes are saved last, when nothing in the set-up can move them any more.
  void SetUp() override {
    GammaPickerTest::SetUp();
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
    ASSERT_NO_FATAL_FAILURE(OpenPicker());
    std::copy(&Nodes()[0], &Nodes()[RampNodeCount], StartNodes);
  }

  // Every pixel of the 3D view is the palette colour of its side and shade,
  // but where the sphere's circle or the curve lie over it; those are few.
  void ExpectViewShowsThePalettes() const {
    const QImage view = View3D();
    const byteMap& shades = Form->Cut.Renderer->ShadeMap;
    int overlaid = 0;
    for (int y = 0; y < view.height(); ++y) {
      for (int x = 0; x < view.width(); ++x) {
        // The top bit of a shade word is the side and the low 15 bits are the palette entry:
        // 0x8005 means entry 5 of side 1.
        const std::uint16_t w = shades.At(x, y);
        const QRgb shown = PixelWord(view, {x, y});
        if (shown == SidePalettes[w >> 15][w & 0x7FFF]) continue;
        // A pixel that differs from its palette colour has to be one of the two overlay colours; a
        // stale palette colour left by an incomplete repaint stops the check here.
        ASSERT_TRUE(shown == White || shown == SphereColour) << x << "," << y;
        ++overlaid;
      }
    }
    // Less than one pixel in a hundred may be overlaid; without this bound a view gone all white
    // would pass.
    EXPECT_LT(overlaid, view.width() * view.height() / 100);
  }

  // The offsets count from StartNodes, not from the step before, and are the same for all nodes.
  // Lightness is compared exactly, since moves in the HS box must not touch z.
  void ExpectNodesMovedBy(double dx, double dy) const {
    for (int i = 0; i < RampNodeCount; ++i) {
      // Steps add up in whole pixels to fractional defaults.
      EXPECT_DOUBLE_EQ(Nodes()[i].x, StartNodes[i].x + dx) << i;
      EXPECT_DOUBLE_EQ(Nodes()[i].y, StartNodes[i].y + dy) << i;
      EXPECT_EQ(Nodes()[i].z, StartNodes[i].z) << i;
    }
  }

  // The nodes of the current side as they were at the end of SetUp, the reference for every later
  // move.
  TVector StartNodes[RampNodeCount];
};

TEST_F(GammaPickerTest, IsAHiddenToolWindowOfTheMainWindowThatStartsOnTheObverse) {
  EXPECT_TRUE(Picker->isHidden());
  EXPECT_EQ(Picker->parentWidget(), Form.get());
  EXPECT_EQ(Picker->windowType(), Qt::Tool);
  EXPECT_EQ(Picker->windowTitle(), "Color Palettes");
  EXPECT_EQ(Picker->minimumSize(), QSize(386, 206));
  EXPECT_EQ(Picker->maximumSize(), QSize(386, 206));

  ASSERT_EQ(Picker->GammaTabs->count(), 2);
  EXPECT_EQ(Picker->GammaTabs->tabText(0), "Standard, Obverse");
  EXPECT_EQ(Picker->GammaTabs->tabText(1), "Standard, Reverse");
  EXPECT_EQ(Picker->GammaTabs->currentIndex(), 0);
  const struct {
    const TPaintBox* box;
    QRect geometry;
  } boxes[] = {{Picker->HSBox, {6, 32, 164, 164}}, {Picker->LBox, {178, 32, 200, 164}}};
  for (const auto& b : boxes) {
    // mapTo gives the box's place relative to the picker window, whatever widgets lie between the
    // two.
    EXPECT_EQ(QRect(b.box->mapTo(Picker, QPoint(0, 0)), b.box->size()), b.geometry);
    EXPECT_EQ(b.box->minimumSize(), b.geometry.size());
    EXPECT_EQ(b.box->maximumSize(), b.geometry.size());
  }

  // Start-up ends on side 0: its nodes current, its disk unturned in the box.
  EXPECT_EQ(Picker->CurrentSide, 0);
  for (int side = 0; side < SideCount; ++side) {
    EXPECT_EQ(SidePalettes[side][0], DefaultBackground);
    for (int n = 0; n < RampNodeCount; ++n) {
      const TVector expected = DefaultRampNode(side, n);
      EXPECT_EQ(Picker->RampNodes[side][n].x, expected.x);
      EXPECT_EQ(Picker->RampNodes[side][n].y, expected.y);
      EXPECT_EQ(Picker->RampNodes[side][n].z, expected.z);
    }
  }
  // The box is 164 pixels wide with the disk's centre at 82 and its radius 80, so row 162 is the
  // bottom of the rim. Had the reverse been left showing, this pixel would be ReverseBottomOfRim.
  EXPECT_EQ(PixelWord(Picker->HSBox->Surface(), {82, 162}), ObverseBottomOfRim);
}

TEST_F(GammaPickerTest, PaletteCommandShowsTheWindowAndBringsItToTheFront) {
  ASSERT_NO_FATAL_FAILURE(OpenPicker());
  EXPECT_TRUE(QTest::qWaitForWindowActive(Picker));

  // Closing only hides the window; the command shows the same one again.
  Picker->close();
  EXPECT_TRUE(Picker->isHidden());
  EXPECT_EQ(Form->GammaPicker.get(), Picker);
  // Gives the focus to the main window first, so that the wait after the command proves the
  // command brought the picker forward.
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  ASSERT_NO_FATAL_FAILURE(OpenPicker());
  EXPECT_TRUE(QTest::qWaitForWindowActive(Picker));

  // Already shown, behind the main window: brought to the front.
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Form->ColorPalettes->trigger();
  EXPECT_TRUE(Picker->isVisible());
  EXPECT_TRUE(QTest::qWaitForWindowActive(Picker));
}

TEST_F(GammaPickerTest, HueBoxShowsTheDiskAtFixedLightnessAndWhiteAroundIt) {
  // Grey at lightness 0.6 is 153, or 0x99, in each channel. The default nodes of this side lie in
  // rows 16 to 32 near column 80, clear of all the points tested, so the bare disk shows there.
  const PixelCase cases[] = {
      {{82, 82}, 0x999999, "the exact centre is grey"},
      {{82, 2}, ObverseTopOfRim, "the top of the rim is hue 0.25 at full saturation"},
      {{82, 162}, ObverseBottomOfRim, "the bottom of the rim is hue 0.75"},
      {{82, 1}, White, "one pixel beyond the rim is white"},
      {{0, 0}, White, "a corner is white"},
  };
  const QImage shown = Picker->HSBox->Surface();
  for (const auto& c : cases) {
    // The bitmap and the painted box are checked apart, which tells a wrong disk from a disk
    // wrongly copied to the screen.
    EXPECT_EQ(Picker->HueBitmap.Pixel(c.point.x(), c.point.y()), c.colour) << c.what;
    EXPECT_EQ(PixelWord(shown, c.point), c.colour) << c.what;
  }
}

TEST_F(GammaPickerTest, BoxesShowTheCurveItsNodesAndTheLightnessColumns) {
  // Nodes evenly along a line across the disk, from dark to light: the
  // curve is that line, and the marks lie apart.
  for (int i = 0; i < RampNodeCount; ++i) Picker->RampNodes[0][i] = {30.0 + 15 * i, 82, 70.0 - 20 * i};
  // The nodes were written straight into the array, so the curve and both boxes have to be brought
  // up to date before their surfaces are read.
  Picker->ShowSide(0, false);

  const QImage hs = Picker->HSBox->Surface();
  // Node i is at column 30 + 15 i, so nodes 0 and 1 are at 30 and 45 with the curve at 37 between
  // them. Node 7 is at 135, and its outline reaches 3 pixels to either side, to 132 and 138.
  const PixelCase hsCases[] = {
      {{30, 82}, Black, "node 0's disc"},
      {{60, 82}, Black, "node 2's disc"},
      {{120, 82}, Black, "node 6's disc"},
      {{135, 82}, Black, "node 7's square"},
      {{132, 79}, White, "the corner of node 7's outline"},
      {{138, 85}, White, "the opposite corner of node 7's outline"},
      {{37, 82}, White, "the curve between nodes 0 and 1"},
      {{82, 82}, White, "the curve between nodes 3 and 4"},
      {{148, 82}, Picker->HueBitmap.Pixel(148, 82), "the disk beyond node 7"},
      {{82, 90}, Picker->HueBitmap.Pixel(82, 90), "the disk beside the curve"},
  };
  for (const auto& c : hsCases) EXPECT_EQ(PixelWord(hs, c.point), c.colour) << "HS box: " << c.what;

  // In the L box node i sits in column 200 i / 7, on row 82 + z.
  const QImage light = Picker->LBox->Surface();
  // Node 3 has z = 70 - 60 = 10, hence column 600 / 7 = 85 and row 92. Node 7 falls on column 200,
  // one past the last column 199, so just the left part of its mark is visible.
  const PixelCase lightCases[] = {
      {{0, 152}, Black, "node 0's disc on the left edge"},
      {{28, 132}, Black, "node 1"},
      {{85, 92}, Black, "node 3"},
      {{171, 32}, Black, "node 6"},
      {{198, 12}, Black, "node 7's square, cut by the right edge"},
      {{196, 12}, White, "the left side of node 7's outline"},
      {{14, 142}, White, "the curve between nodes 0 and 1"},
      {{0, 40}, White, "column 0, never painted"},
      {{100, 0}, White, "the top row of a column"},
      {{100, 163}, Black, "the bottom row of a column"},
  };
  for (const auto& c : lightCases) EXPECT_EQ(PixelWord(light, c.point), c.colour) << "L box: " << c.what;

  // Each column holds one hue and saturation from white to black: the
  // lightness falls row by row.
  for (int c = 1; c < LightBoxWidth; c += 33)
    for (int r = 1; r < LightBoxHeight; ++r)
      EXPECT_LE(Lightness2(Picker->LightBitmap.Pixel(c, r)), Lightness2(Picker->LightBitmap.Pixel(c, r - 1)) + 1)
          << c << "," << r;
}

TEST_F(DrawnPickerTest, DraggingANodeMovesItAloneAndRecoloursTheView) {
  const QImage before = View3D();
  // The target is about 44 pixels from the centre, well inside the radius of 80. The drag must
  // keep z, which belongs to the L box.
  Drag(Picker->HSBox, HsPoint(3), {120, 60});
  for (int i = 0; i < RampNodeCount; ++i) {
    const TVector expected = i == 3 ? TVector{120, 60, StartNodes[3].z} : StartNodes[i];
    EXPECT_EQ(Nodes()[i].x, expected.x) << i;
    EXPECT_EQ(Nodes()[i].y, expected.y) << i;
    EXPECT_EQ(Nodes()[i].z, expected.z) << i;
  }
  EXPECT_GT(DifferentPixels(before, View3D()), 1000);
  ExpectViewShowsThePalettes();

  // A node is not dragged out of the disk.
  const QImage moved = View3D();
  // The point (2, 2) is about 113 pixels from the centre. The move is refused outright: the node
  // stays where it was and is not put on the nearest point of the rim.
  Drag(Picker->HSBox, {120, 60}, {2, 2});
  EXPECT_EQ(Nodes()[3].x, 120);
  EXPECT_EQ(Nodes()[3].y, 60);
  EXPECT_EQ(DifferentPixels(moved, View3D()), 0);

  // The release let go of the node: a later drag that neither moves the
  // curve nor turns the disk moves nothing.
  Drag(Picker->HSBox, {160, 150}, {100, 100}, Qt::ControlModifier);
  EXPECT_EQ(Nodes()[3].x, 120);
  EXPECT_EQ(Nodes()[3].y, 60);
}

TEST_F(DrawnPickerTest, CtrlDragMovesTheWholeCurveWhileEveryNodeStaysInTheDisk) {
  const QImage before = View3D();
  const struct {
    QPoint cursor;
    int dx, dy;
    const char* what;
  } steps[] = {
      {{92, 87}, 10, 5, "the curve follows the cursor"},
      {{92, 67}, 10, 5, "a step that would push node 2 out of the disk moves nothing"},
      {{92, 80}, 10, -2, "the drag goes on from the last accepted position"},
      {{160, 150}, 10, -2, "the cursor leaves the disk and the move ends"},
      {{92, 85}, 10, -2, "coming back does not resume it"},
  };
  // All steps belong to one press, since what is tested is the state the picker carries from one
  // move to the next.
  Press(Picker->HSBox, {82, 82}, Qt::ControlModifier);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    MoveTo(Picker->HSBox, step.cursor, Qt::ControlModifier);
    ExpectNodesMovedBy(step.dx, step.dy);
  }
  Release(Picker->HSBox, {92, 85}, Qt::ControlModifier);
  EXPECT_GT(DifferentPixels(before, View3D()), 1000);
  ExpectViewShowsThePalettes();
}

TEST_F(DrawnPickerTest, ShiftClickPutsEveryNodeOnThePointKeepingTheLightness) {
  const QImage before = View3D();
  uint32_t paletteBefore[PaletteSize];
  // Copies the entries themselves, because the click rewrites the palette in place and the
  // lightness is compared entry by entry below.
  std::copy(std::begin(SidePalettes[0]), std::end(SidePalettes[0]), paletteBefore);

  // Outside the disk nothing happens.
  Press(Picker->HSBox, {5, 5}, Qt::ShiftModifier);
  Release(Picker->HSBox, {5, 5}, Qt::ShiftModifier);
  ExpectNodesMovedBy(0, 0);
  EXPECT_EQ(DifferentPixels(before, View3D()), 0);

  // Straight below the centre: hue 0.75, where red leads and green is least.
  Press(Picker->HSBox, {82, 140}, Qt::ShiftModifier);
  Release(Picker->HSBox, {82, 140}, Qt::ShiftModifier);
  for (int i = 0; i < RampNodeCount; ++i) {
    EXPECT_EQ(Nodes()[i].x, 82) << i;
    EXPECT_EQ(Nodes()[i].y, 140) << i;
    EXPECT_EQ(Nodes()[i].z, StartNodes[i].z) << i;
  }
  // Entry 0 is the background and no part of the ramp, so the check starts at 1.
  for (int k = 1; k < PaletteSize; ++k) {
    const QRgb entry = SidePalettes[0][k];
    // Equality is allowed because near black or white the rounded channels can coincide.
    EXPECT_TRUE(qRed(entry) >= qBlue(entry) && qBlue(entry) >= qGreen(entry)) << k;
    // The nodes keep z, so lightness should stay; the 2 leaves room for rounding in the largest
    // and the smallest channel.
    EXPECT_NEAR(Lightness2(entry), Lightness2(paletteBefore[k]), 2) << k;
  }
  EXPECT_GT(DifferentPixels(before, View3D()), 1000);
  ExpectViewShowsThePalettes();
}

TEST_F(DrawnPickerTest, PlainDragTurnsTheDiskAndItsColoursFollowTheCursor) {
  const QImage before = View3D();
  // Read before the drag, because turning redraws the bitmap.
  const QRgb underCursor = Picker->HueBitmap.Pixel(142, 82);
  // The press is 60 pixels right of the centre, far from every node, and carries no modifier key;
  // that makes it a turn of the disk. Moving 10 pixels down sweeps about 0.165 radians.
  Drag(Picker->HSBox, {142, 82}, {142, 92});

  EXPECT_LT(Picker->HueTurn[0], 0);   // turned clockwise on the screen
  // The radius grows from 60 to 60.8 during the drag, so the saturation under the cursor rises by
  // about 0.01. With rounding this shifts a channel by a level or two, hence the tolerance.
  EXPECT_TRUE(Near(Picker->HueBitmap.Pixel(142, 92), underCursor, 2)) << std::hex << underCursor;
  // The nodes stay put while the colours turn beneath them; that alone is what changes the palette
  // and the view.
  ExpectNodesMovedBy(0, 0);
  EXPECT_GT(DifferentPixels(before, View3D()), 1000);
  ExpectViewShowsThePalettes();
}

TEST_F(DrawnPickerTest, NoTurningNearTheCentreButTheLastPositionFollowsTheCursor) {
  const QRgb farOut = Picker->HueBitmap.Pixel(140, 82);
  const struct {
    QPoint cursor;
    bool turned;
    const char* what;
  } steps[] = {
      {{90, 80}, false, "the press lay within 10 pixels of the centre"},
      {{140, 82}, false, "the last position lay within 10 pixels of the centre"},
      {{140, 92}, true, "a sweep from the last position, out of reach of the centre"},
  };
  Press(Picker->HSBox, {85, 85});
  for (const auto& step : steps) {
    MoveTo(Picker->HSBox, step.cursor);
    EXPECT_EQ(Picker->HueTurn[0] != 0, step.turned) << step.what;
  }
  Release(Picker->HSBox, {140, 92});
  // The colour that was at (140, 82) has followed the cursor, so the turn was measured from the
  // last position and not from the press.
  EXPECT_TRUE(Near(Picker->HueBitmap.Pixel(140, 92), farOut, 2)) << std::hex << farOut;
}

TEST_F(DrawnPickerTest, AltClickInEitherBoxPicksTheBackgroundOfBothSides) {
  const QRgb lightColumn = PixelWord(Picker->LBox->Surface(), {100, 40});
  // The curve and the outside are white too. A white sample would make the L box cases look the
  // same as the column 0 case.
  ASSERT_NE(lightColumn, White);
  const struct {
    TPaintBox* box;
    Qt::MouseButton button;
    QPoint point;
    QRgb background;
    const char* what;
  } cases[] = {
      {Picker->HSBox, Qt::LeftButton, {82, 2}, ObverseTopOfRim, "the disk's colour under the cursor"},
      {Picker->HSBox, Qt::LeftButton, {1, 1}, White, "outside the disk: white"},
      {Picker->HSBox, Qt::RightButton, {82, 2}, DefaultBackground, "the HS box needs the left button"},
      {Picker->LBox, Qt::LeftButton, {100, 40}, lightColumn, "a lightness column's colour"},
      {Picker->LBox, Qt::RightButton, {100, 40}, lightColumn, "the L box takes any button"},
      {Picker->LBox, Qt::LeftButton, {0, 40}, White, "column 0 of the L box: white"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts back a known background before each case, so that a click without effect is seen as
    // such. SetBackground changes just the palettes, and BackgroundChanged then has the main
    // window recolour its view.
    TGammaRamps::SetBackground(DefaultBackground);
    Form->BackgroundChanged(0);
    Press(c.box, c.point, Qt::AltModifier, c.button);
    Release(c.box, c.point, Qt::AltModifier, c.button);
    EXPECT_EQ(SidePalettes[0][0], c.background);
    EXPECT_EQ(SidePalettes[1][0], c.background);
    // The corner of the 3D view lies off the surface, so it shows entry 0.
    EXPECT_EQ(PixelWord(View3D(), {0, 0}), c.background);
  }
  ExpectNodesMovedBy(0, 0);
}

TEST_F(DrawnPickerTest, LightnessDragMovesANodeUpAndDownWithinRows3To161) {
  const QImage before = View3D();
  const QImage hueBefore = Picker->HueBitmap.Image().copy();
  const QImage columnsBefore = Picker->LightBitmap.Image().copy();
  const struct {
    int row;
    double z;
    const char* what;
  } steps[] = {
      {60, -22, "the node follows the cursor"},
      {2, -22, "row 2 is out of reach"},
      {3, -79, "row 3 is the lightest"},
      {162, -79, "row 162 is out of reach"},
      {161, 79, "row 161 is the darkest"},
  };
  const int column = 3 * 200 / 7;
  // Node 3 starts at z = 12, so the press lands on row 94 in column 600 / 7 = 85, right on its
  // mark.
  Press(Picker->LBox, {column, LightMiddle + int(std::lrint(StartNodes[3].z))});
  for (const auto& step : steps) {
    MoveTo(Picker->LBox, {column, step.row});
    EXPECT_EQ(Nodes()[3].z, step.z) << step.what;
  }
  Release(Picker->LBox, {column, 161});

  for (int i = 0; i < RampNodeCount; ++i) {
    EXPECT_EQ(Nodes()[i].x, StartNodes[i].x) << i;
    EXPECT_EQ(Nodes()[i].y, StartNodes[i].y) << i;
    if (i != 3) {
      EXPECT_EQ(Nodes()[i].z, StartNodes[i].z) << i;
    }
  }
  // Lightness changes neither the disk nor the columns' hues.
  EXPECT_EQ(Picker->HueBitmap.Image(), hueBefore);
  // LightBitmap holds the columns without the curve and marks, which are drawn over it in the box;
  // those do move.
  EXPECT_EQ(Picker->LightBitmap.Image(), columnsBefore);
  EXPECT_GT(DifferentPixels(before, View3D()), 1000);
  ExpectViewShowsThePalettes();
}

TEST_F(DrawnPickerTest, ChangingTheTabDoesNotNotifyButARepaintOfTheWindowDoes) {
  // A background the main window has not been told about.
  constexpr QRgb Untold = 0x123456;
  // Writes the palettes without telling the form, so the view goes on showing the old background
  // until something notifies it. That makes a notification visible in one pixel.
  TGammaRamps::SetBackground(Untold);
  const QImage before = View3D();

  QTest::mouseClick(Picker->GammaTabs, Qt::LeftButton, {}, Picker->GammaTabs->tabRect(1).center());
  QCoreApplication::processEvents();
  EXPECT_EQ(Picker->CurrentSide, 1);
  // The picker itself has changed to the other side, so the unchanged view below does not come
  // from a click that missed the tab.
  EXPECT_EQ(PixelWord(Picker->HSBox->Surface(), {82, 162}), ReverseBottomOfRim);
  EXPECT_EQ(DifferentPixels(before, View3D()), 0);

  // repaint paints at once, without waiting for the event loop, so the view can be read on the
  // next line.
  Picker->repaint();
  EXPECT_EQ(PixelWord(View3D(), {0, 0}), Untold);
  ExpectViewShowsThePalettes();
}

TEST_F(DrawnPickerTest, RecolouringNeverSamplesTheSurfaceAgain) {
  std::size_t samples = 0;
  // Keeps the original function, so that the replacement can count the points and still have them
  // computed. Points are counted, not calls, as one call may cover many.
  TEvaluatePoints evaluate = Form->Cut.Renderer->EvaluatePoints;
  Form->Cut.Renderer->EvaluatePoints = [&](std::span<const double> U, std::span<const double> V, std::span<TVector> P) {
    samples += P.size();
    evaluate(U, V, P);
  };
  const QImage before = View3D();
  Drag(Picker->HSBox, HsPoint(5), {60, 120});
  EXPECT_GT(DifferentPixels(before, View3D()), 1000);
  // The view has changed by now, so the zero shows that it was recoloured from the shades already
  // stored.
  EXPECT_EQ(samples, 0u);

  // The count does see sampling when there is some.
  Form->Cut.Renderer->SampleGrid();
  EXPECT_GT(samples, 0);
}

TEST_F(GammaPickerTest, BeforeAnyDrawTheViewStaysClearedWhateverThePicker) {
  ASSERT_NO_FATAL_FAILURE(OpenPicker());
  Press(Picker->HSBox, {82, 2}, Qt::AltModifier);
  Release(Picker->HSBox, {82, 2}, Qt::AltModifier);
  // Shows that the click did reach the palette; otherwise a white view would prove nothing.
  EXPECT_EQ(SidePalettes[0][0], ObverseTopOfRim);
  const QImage view = View3D();
  EXPECT_EQ(CountColour(view, White), view.width() * view.height());
}

}  // namespace
