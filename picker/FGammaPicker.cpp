#include "FGammaPicker.h"

#include <QMouseEvent>
#include <QTabBar>
#include <cmath>

#include "PaintBox.h"
#include "ResStrings.h"

namespace {

constexpr int ClientWidth = 386, ClientHeight = 206;
constexpr TPixelPoint HSBoxPlace = {6, 32}, LBoxPlace = {178, 32};

constexpr TPixelWord DiskCentreGrey = 0x00999999;
constexpr double DiskLightness = 0.6;
const TColour CurveColour = Qt::white;
const TColour NodeColour = Qt::black;
const TColour BoxBackground = Qt::white;

// The curve is sampled once per column of the L box, t = c / 200, both for
// the lightness columns and for the HS box's polyline; the L box's own curve
// takes every second of those samples.
constexpr int ColumnSamples = LightBoxWidth;
constexpr int LightCurveSteps = LightBoxWidth / 2;
constexpr int LastNode = RampNodeCount - 1;

// Half sizes of the node marks: node 7's square, node 0's disc, the others'.
constexpr int SquareHalf = 3, FirstDiscHalf = 4, DiscHalf = 3;

constexpr double GrabDistance = 5;       // a press nearer than this grabs a node
constexpr double TurnDeadZone = 10;      // no turning this near the centre
constexpr int LightDragLimit = LightRange;  // rows with |Y - LightMiddle| below this

int Round(double value) { return static_cast<int>(std::lrint(value)); }

// Where the HS box shows a node.
TPixelPoint PixelOfNode(const TVector& node) { return {Round(node.x), Round(node.y)}; }

// The row of the L box that shows a vertical offset z.
int LightRowOf(double z) { return Round(z) + LightMiddle; }

// The column of the L box that shows node i, at t = i / 7.
int LightColumnOf(int i) { return i * LightBoxWidth / LastNode; }

TPixelPoint PixelOf(const QMouseEvent* event) {
  const QPointF position = event->position();
  return {static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y()))};
}

bool Contains(const TRectangle& rect, const TPixelPoint& p) {
  return p.x >= rect.Left && p.x < rect.Right && p.y >= rect.Top && p.y < rect.Bottom;
}

bool LeftDown(const QMouseEvent* event) { return event->buttons() & Qt::LeftButton; }

TRectangle SquareAround(const TPixelPoint& centre, int half) {
  return {centre.x - half, centre.y - half, centre.x + half, centre.y + half};
}

void Ellipse(TCanvas& canvas, const TRectangle& box) {
  canvas.Ellipse(box.Left, box.Top, box.Right, box.Bottom);
}

// The marks of the two end nodes, which both boxes draw alike: node 7's
// square and node 0's disc filled with the current brush, then the square
// outlined with the pen on a black brush.
void DrawEndNodes(TCanvas& canvas, const TRectangle& lastSquare, const TRectangle& firstDisc) {
  canvas.FillRect(lastSquare);
  Ellipse(canvas, firstDisc);
  canvas.Brush.Color = NodeColour;
  canvas.MoveTo(lastSquare.Left, lastSquare.Top);
  canvas.LineTo(lastSquare.Left, lastSquare.Bottom);
  canvas.LineTo(lastSquare.Right, lastSquare.Bottom);
  canvas.LineTo(lastSquare.Right, lastSquare.Top);
  canvas.LineTo(lastSquare.Left, lastSquare.Top);
}

void SetWhitePenAndBrush(TCanvas& canvas) {
  canvas.Pen.Color = BoxBackground;
  canvas.Brush = {BoxBackground, TBrushStyle::Solid};
}

// The whole bitmap white through its canvas; gives the bitmap's rectangle.
TRectangle FillWhite(TBitmap& bitmap) {
  const TRectangle rect = {0, 0, bitmap.Width(), bitmap.Height()};
  bitmap.Canvas().Brush = {BoxBackground, TBrushStyle::Solid};
  bitmap.Canvas().FillRect(rect);
  return rect;
}

TPaintBox* CreateBox(QWidget* parent, const TPixelPoint& place, int width, int height) {
  auto* box = new TPaintBox(parent, place.x, place.y, width, height);
  box->setFixedSize(width, height);
  return box;
}

}  // namespace

TGammaPicker::TGammaPicker(QWidget* owner, TGammaPickerOwner& mainWindow)
    : QWidget(owner, Qt::Tool),
      MainWindow(mainWindow),
      HueBitmap(HueBoxSize, HueBoxSize),
      LightBitmap(LightBoxWidth, LightBoxHeight) {
  setWindowTitle(ResStrings::sColorPalettes);
  setFixedSize(ClientWidth, ClientHeight);
  QPalette white = palette();
  white.setColor(QPalette::Window, BoxBackground);
  setPalette(white);
  setAutoFillBackground(true);

  // The tab strip paints its own background, so that switching tabs repaints
  // the strip only and not the window, whose repaint notifies.
  GammaTabs = new QTabBar(this);
  GammaTabs->setAutoFillBackground(true);
  HSBox = CreateBox(this, HSBoxPlace, HueBoxSize, HueBoxSize);
  LBox = CreateBox(this, LBoxPlace, LightBoxWidth, LightBoxHeight);

  SetWhitePenAndBrush(LBox->Canvas());
  LightRect = FillWhite(LightBitmap);

  GammaTabs->addTab(ResStrings::sObverseTab);
  GammaTabs->addTab(ResStrings::sReverseTab);
  GammaTabs->setGeometry(0, 0, ClientWidth, GammaTabs->sizeHint().height());

  SetWhitePenAndBrush(HSBox->Canvas());
  HueRect = FillWhite(HueBitmap);

  PaintHueDisk();

  connect(GammaTabs, &QTabBar::currentChanged, this, [this] { OnChangeGammaTabs(); });
  HSBox->OnPaint = [this] { PaintHSBox(); };
  HSBox->OnMouseDown = [this](QMouseEvent* event) { MouseDownInHSBox(event); };
  HSBox->OnMouseMove = [this](QMouseEvent* event) { MouseMoveInHSBox(event); };
  HSBox->OnMouseUp = [this](QMouseEvent*) { MouseUpInHSBox(); };
  LBox->OnPaint = [this] { PaintLBox(); };
  LBox->OnMouseDown = [this](QMouseEvent* event) { MouseDownInLBox(event); };
  LBox->OnMouseMove = [this](QMouseEvent* event) { MouseMoveInLBox(event); };
  LBox->OnMouseUp = [this](QMouseEvent*) { MouseUpInLBox(); };
}

void TGammaPicker::paintEvent(QPaintEvent*) { OnPaintPicker(); }

// Every repaint of the window rebuilds the current palette and recolours the
// main window's picture.
void TGammaPicker::OnPaintPicker() { ShowSide(CurrentSide, true); }

void TGammaPicker::OnChangeGammaTabs() { ShowSide(GammaTabs->currentIndex(), false); }

void TGammaPicker::DispatchGammaChange() { MainWindow.GammaChanged(CurrentSide); }

void TGammaPicker::DispatchBackgroundChange() { MainWindow.BackgroundChanged(CurrentSide); }

void TGammaPicker::ShowSide(int side, bool notify) {
  CurrentSide = side;
  ReleaseNodes();
  PaintHueDisk();
  PaintHSBox();
  BuildSidePalette(side);
  LBox->Canvas().Draw(0, 0, LightBitmap);
  DrawHsCurve();
  DrawLightCurve();
  if (notify) DispatchGammaChange();
}

void TGammaPicker::Refresh() {
  HSBox->Canvas().Draw(0, 0, HueBitmap);
  BuildSidePalette(CurrentSide);
  DrawHsCurve();
  LBox->Canvas().Draw(0, 0, LightBitmap);
  DrawLightCurve();
  DispatchGammaChange();
}

// Painting

// Each pixel of the disk at a fixed lightness; the exact centre grey.
void TGammaPicker::PaintHueDisk() {
  const TPixelRows rows = HueBitmap.Rows();
  for (int y = 0; y < HueBitmap.Height(); ++y) {
    for (int x = 0; x < HueBitmap.Width(); ++x) {
      const TDiskPosition position = InHueDisk(x, y);
      if (!position.Inside) continue;
      const THueSat hs = HueSatAt(x, y);
      rows[y][x] = ImageWord(position.Distance == 0 ? DiskCentreGrey : HslToPixel(hs.h, hs.s, DiskLightness));
    }
  }
}

// Column c of the L box: one hue and saturation from white at the top row to
// black at the bottom.
void TGammaPicker::PaintLightColumn(const THueSat& hs, int c) {
  const TPixelRows rows = LightBitmap.Rows();
  const int lastRow = LightBitmap.Height() - 1;
  for (int r = 0; r <= lastRow; ++r) rows[r][c] = ImageWord(HslToPixel(hs.h, hs.s, 1 - double(r) / lastRow));
}

void TGammaPicker::PaintHSBox() {
  TCanvas& canvas = HSBox->Canvas();
  canvas.Draw(0, 0, HueBitmap);
  canvas.Pen.Mode = TPenMode::Copy;
  canvas.Pen.Color = CurveColour;
  canvas.Brush.Color = NodeColour;
  DrawHsCurve();
}

void TGammaPicker::PaintLBox() {
  TCanvas& canvas = LBox->Canvas();
  canvas.Draw(0, 0, LightBitmap);
  canvas.Brush.Color = NodeColour;
  DrawLightCurve();
}

// The curve as a white polyline through every second column sample, over
// the HS box as it stands; the lightness columns are painted from the same
// samples. Then the node marks, and the L box's curve.
void TGammaPicker::DrawHsCurve() {
  TCanvas& canvas = HSBox->Canvas();
  canvas.Pen.Color = CurveColour;
  canvas.Pen.Mode = TPenMode::Copy;
  PrepareRampSpline();

  TVector P = RampPoint(1.0 / ColumnSamples);
  PaintLightColumn(HueSatAt(P.x, P.y), 1);
  canvas.MoveTo(Round(P.x), Round(P.y));
  for (int c = 2; c < ColumnSamples; ++c) {
    P = RampPoint(double(c) / ColumnSamples);
    if (c % 2 == 1) canvas.LineTo(Round(P.x), Round(P.y));
    PaintLightColumn(HueSatAt(P.x, P.y), c);
  }

  const TVector* node = RampNodes[CurrentSide];
  const TPixelPoint last = PixelOfNode(node[LastNode]);
  canvas.LineTo(last.x, last.y);
  DrawEndNodes(canvas, SquareAround(last, SquareHalf), SquareAround(PixelOfNode(node[0]), FirstDiscHalf));
  for (int i = 1; i < LastNode; ++i) Ellipse(canvas, SquareAround(PixelOfNode(node[i]), DiscHalf));
  DrawLightCurve();
}

// The lightness profile: column x of the L box shows t = x / 200.
void TGammaPicker::DrawLightCurve() {
  TCanvas& canvas = LBox->Canvas();
  PrepareLightSpline();
  canvas.Pen.Color = CurveColour;
  canvas.Pen.Mode = TPenMode::Copy;
  canvas.MoveTo(0, LightRowOf(RampPoint(0).z));
  const int columnsPerStep = LightBoxWidth / LightCurveSteps;
  for (int k = 1; k < LightCurveSteps; ++k)
    canvas.LineTo(columnsPerStep * k, LightRowOf(RampPoint(double(k) / LightCurveSteps).z));

  const TVector* node = RampNodes[CurrentSide];
  const double z0 = node[0].z, z7 = node[LastNode].z;
  canvas.LineTo(LightBoxWidth - 1, LightRowOf(z7));
  // Node 7's column is 200, just outside the box; its square is drawn from
  // four columns left of it to two beyond.
  DrawEndNodes(canvas, {LightBoxWidth - 4, LightRowOf(z7 - SquareHalf), LightBoxWidth + 2, LightRowOf(z7 + SquareHalf)},
               {-FirstDiscHalf, LightRowOf(z0 - FirstDiscHalf), FirstDiscHalf, LightRowOf(z0 + FirstDiscHalf)});
  for (int i = 1; i < LastNode; ++i) {
    const int x = LightColumnOf(i);
    Ellipse(canvas, {x - DiscHalf, LightRowOf(node[i].z - DiscHalf), x + DiscHalf, LightRowOf(node[i].z + DiscHalf)});
  }
}

// Mouse in the HS box

void TGammaPicker::MouseDownInHSBox(const QMouseEvent* event) {
  MovingCurve = false;
  TurningDisk = false;
  if (!LeftDown(event)) return;
  const TPixelPoint point = PixelOf(event);
  const Qt::KeyboardModifiers keys = event->modifiers();
  TVector* node = RampNodes[CurrentSide];

  if (keys & Qt::ControlModifier) {
    MovingCurve = InHueDisk(point.x, point.y).Distance < DiskRadius;
    LastPoint = point;
  } else if (keys & Qt::AltModifier) {
    if (Contains(HueRect, point)) PickBackground(HueBitmap.Pixel(point.x, point.y));
  } else if (keys & Qt::ShiftModifier) {
    // All nodes on the point: one hue and saturation, the lightness kept.
    if (InHueDisk(point.x, point.y).Distance >= DiskRadius) return;
    for (int i = 0; i < RampNodeCount; ++i) {
      node[i].x = point.x;
      node[i].y = point.y;
    }
    Refresh();
    LastPoint = point;
  } else {
    TurningDisk = true;
    LastPoint = point;
    for (int i = 0; i < RampNodeCount; ++i) {
      NodeGrabbed[i] = std::hypot(point.x - node[i].x, point.y - node[i].y) < GrabDistance;
      if (NodeGrabbed[i]) {
        TurningDisk = false;
        break;
      }
    }
  }
}

void TGammaPicker::MouseMoveInHSBox(const QMouseEvent* event) {
  const TPixelPoint point = PixelOf(event);
  if (!Contains(HueRect, point) || !LeftDown(event)) return;
  if (MovingCurve && (event->modifiers() & Qt::ControlModifier)) {
    MoveCurve(point);
  } else if (TurningDisk) {
    TurnDisk(point);
  } else {
    DragNode(point);
  }
}

void TGammaPicker::MouseUpInHSBox() { ReleaseNodes(); }

// The whole curve follows the cursor while every node stays inside the disk;
// a step that would push one out is refused, and leaving the disk with the
// cursor ends the move.
void TGammaPicker::MoveCurve(const TPixelPoint& point) {
  MovingCurve = InHueDisk(point.x, point.y).Distance < DiskRadius;
  if (!MovingCurve) return;
  const int dx = point.x - LastPoint.x, dy = point.y - LastPoint.y;
  TVector* node = RampNodes[CurrentSide];
  for (int i = 0; i < RampNodeCount; ++i)
    if (InHueDisk(node[i].x + dx, node[i].y + dy).Distance >= DiskRadius) return;
  for (int i = 0; i < RampNodeCount; ++i) {
    node[i].x += dx;
    node[i].y += dy;
  }
  Refresh();
  LastPoint = point;
}

// Turns the disk by the angle the cursor swept around its centre, from the
// sine of that angle (asin x ~ x + x^3 / 6), so that the colours follow the
// cursor.
void TGammaPicker::TurnDisk(const TPixelPoint& point) {
  const TPixelPoint a = {LastPoint.x - DiskCentre.x, LastPoint.y - DiskCentre.y};
  const TPixelPoint b = {point.x - DiskCentre.x, point.y - DiskCentre.y};
  const double lengthA = std::sqrt(double(a.x) * a.x + double(a.y) * a.y);
  const double lengthB = std::sqrt(double(b.x) * b.x + double(b.y) * b.y);
  if (lengthA > TurnDeadZone && lengthB > TurnDeadZone) {
    const double sine = (double(a.x) * b.y - double(a.y) * b.x) / (lengthA * lengthB);
    const double angle = sine * (1 + sine * sine / 6);
    HueTurn[CurrentSide] = static_cast<float>(HueTurn[CurrentSide] - angle);
    PaintHueDisk();
    Refresh();
  }
  LastPoint = point;
}

void TGammaPicker::DragNode(const TPixelPoint& point) {
  TVector* node = RampNodes[CurrentSide];
  for (int i = 0; i < RampNodeCount; ++i) {
    if (!NodeGrabbed[i] || (node[i].x == point.x && node[i].y == point.y)) continue;
    if (InHueDisk(point.x, point.y).Inside) {
      node[i].x = point.x;
      node[i].y = point.y;
      Refresh();
    }
    return;
  }
}

// Mouse in the L box

void TGammaPicker::MouseDownInLBox(const QMouseEvent* event) {
  const TPixelPoint point = PixelOf(event);
  if (LeftDown(event)) {
    const TVector* node = RampNodes[CurrentSide];
    for (int i = 0; i < RampNodeCount; ++i) {
      NodeGrabbed[i] = std::hypot(LightMiddle + node[i].z - point.y, point.x - LightColumnOf(i)) < GrabDistance;
      if (NodeGrabbed[i]) break;
    }
  }
  if ((event->modifiers() & Qt::AltModifier) && Contains(LightRect, point))
    PickBackground(LightBitmap.Pixel(point.x, point.y));
}

// Only z changes, so the HS box and the lightness columns stay as they are.
void TGammaPicker::MouseMoveInLBox(const QMouseEvent* event) {
  const TPixelPoint point = PixelOf(event);
  if (!Contains(LightRect, point) || !LeftDown(event)) return;
  if (std::abs(point.y - LightMiddle) >= LightDragLimit) return;
  TVector* node = RampNodes[CurrentSide];
  for (int i = 0; i < RampNodeCount; ++i) {
    if (!NodeGrabbed[i] || LightMiddle + node[i].z == point.y) continue;
    LBox->Canvas().Draw(0, 0, LightBitmap);
    node[i].z = point.y - LightMiddle;
    BuildSidePalette(CurrentSide);
    DrawLightCurve();
    DispatchGammaChange();
    return;
  }
}

void TGammaPicker::MouseUpInLBox() { ReleaseNodes(); }

// Either box: the colour under the cursor becomes the background of both
// sides.
void TGammaPicker::PickBackground(TPixelWord pixel) {
  SetBackground(pixel);
  DispatchBackgroundChange();
}

void TGammaPicker::ReleaseNodes() { NodeGrabbed.fill(false); }
