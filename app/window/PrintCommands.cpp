// The File menu's "Print Curve..." and "Print Surface...": each prints its
// view as a square picture with the definition written around it. The surface
// is rendered again at a higher resolution for the page.
#include <QAction>
#include <QFrame>
#include <exception>
#include <string>

#include "Bitmap32.h"
#include "Canvas.h"
#include "CriticalRadii.h"
#include "CurveFigure.h"
#include "DialogSeams.h"
#include "FBasicSurfForm.h"
#include "Overlays.h"
#include "FRenderSurface.h"
#include "PaintBox.h"
#include "PrintLayout.h"
#include "Printer.h"
#include "SizedPicture.h"
#include "SurfaceFile.h"

namespace {

const char* const PrintingCancelled = "Printing cancelled";
const char* const PrintTitle = "Orbicut";
const char* const TitleFont = "Arial";
const char* const DataFont = "Helvetica";

// The renderer draws the surface again at this size for the page.
const TRectangle PrinterPicture = {0, 0, 1026, 1026};
constexpr double PointsPerInch = 72;
const QColor OutlineColour(0x00, 0x00, 0x00);
const QColor FrameColour(0x80, 0x80, 0x80);
// The frame of the surface picture: pen width w = picture width / 400 + 1,
// drawn 5 w outside the picture.
constexpr int FrameWidthDivisor = 400;
constexpr int FrameMarginPens = 5;

// Sets a flag for as long as it lives, so that every way out clears it.
class TRaisedFlag {
 public:
  explicit TRaisedFlag(bool& flag) : Flag(flag) { Flag = true; }
  ~TRaisedFlag() { Flag = false; }
  TRaisedFlag(const TRaisedFlag&) = delete;
  TRaisedFlag& operator=(const TRaisedFlag&) = delete;

 private:
  bool& Flag;
};

// One document on the printer, ended however its drawing ends.
class TPrintDocument {
 public:
  explicit TPrintDocument(TPrinter& printer) : Printer(printer) { Printer.BeginDoc(); }
  ~TPrintDocument() { Printer.EndDoc(); }
  TPrintDocument(const TPrintDocument&) = delete;
  TPrintDocument& operator=(const TPrintDocument&) = delete;

 private:
  TPrinter& Printer;
};

// Lines from corner to corner around rect, back to its top-left corner.
void DrawOutline(TCanvas& canvas, const TRectangle& rect) {
  canvas.MoveTo(rect.Left, rect.Top);
  canvas.LineTo(rect.Right, rect.Top);
  canvas.LineTo(rect.Right, rect.Bottom);
  canvas.LineTo(rect.Left, rect.Bottom);
  canvas.LineTo(rect.Left, rect.Top);
}

void DrawFrameAround(TCanvas& canvas, const TRectangle& picture) {
  const int w = (picture.Right - picture.Left) / FrameWidthDivisor + 1;
  const int m = FrameMarginPens * w;
  canvas.Pen.Width = w;
  canvas.Pen.Color = FrameColour;
  DrawOutline(canvas, {picture.Left - m, picture.Top - m, picture.Right + m, picture.Bottom + m});
}

}  // namespace

void TBasicSurfForm::ConnectPrintCommands() {
  connect(Print2D, &QAction::triggered, this, [this] { OnPrint2D(); });
  connect(Print3D, &QAction::triggered, this, [this] { OnPrint3D(); });
}

TPrinter& TBasicSurfForm::ThePrinter() {
  if (!Printer) Printer = std::make_unique<TPrinter>();
  return *Printer;
}

// Each command starts from one copy: what the last one asked for does not
// carry over.
bool TBasicSurfForm::AskPrinter() {
  TPrinter& printer = ThePrinter();
  printer.Device().setCopyCount(1);
  return RunPrintDialog(this, printer.Device());
}

// One page a copy with the curve view in its current mode, drawn for paper
// at the nodes' full precision.
void TBasicSurfForm::OnPrint2D() {
  if (!Cut.SurfaceReady) return;
  const TRaisedFlag printing(Document.File.PrintingNow);
  TPrinter& printer = ThePrinter();
  if (!AskPrinter()) {
    Inform(PrintingCancelled);
    return;
  }
  const int copies = printer.TakeCopies();
  if (copies < 1) return;
  printer.SetPortrait();
  const TRectangle picture = PrintRect(printer.PageWidth(), printer.PageHeight());
  const TCurveViewLook look = CurveViewLook(TFigureStyle::Paper, printer.Device().resolution() / PointsPerInch);
  {
    const TPrintDocument document(printer);
    TCanvas& canvas = printer.Canvas();
    for (int copy = 1; copy <= copies; ++copy) {
      printer.ClipToRect(picture);
      CurveView.DrawCurve2D(canvas, picture, look);
      printer.ResetClip();
      canvas.Pen.Color = OutlineColour;
      DrawOutline(canvas, picture);
      PrintData(canvas, picture);
      if (copy < copies) printer.NewPage();
    }
  }
  Drawing3D->Invalidate();
}

// One page with the surface rendered again at printer size on paper's white
// ground, its sphere and curve drawn on that picture in the paper's pens.
void TBasicSurfForm::OnPrint3D() {
  if (Document.File.PrintingNow || !Cut.SurfaceReady) return;
  const TRaisedFlag printing(Document.File.PrintingNow);
  TPrinter& printer = ThePrinter();
  if (!AskPrinter()) {
    Inform(PrintingCancelled);
    return;
  }
  printer.SetPortrait();
  const TRectangle picture = PrintRect(printer.PageWidth(), printer.PageHeight());
  const TPrintDocument document(printer);
  TCanvas& canvas = printer.Canvas();
  canvas.Brush.Style = TBrushStyle::Solid;

  // Printing is for paper: the surface on a white ground, as surface.pdf.
  TSizedPicture printerSized(Cut, PrinterPicture, [this] { Drawing3D->Invalidate(); },
                             CurveViewLook(TFigureStyle::Paper).Ground);
  printer.ClipToRect(picture);
  // The renderer's bitmap is two pixels wider and higher than the picture it
  // holds; the page shows the picture alone. The overlays go on this copy,
  // so that the renderer's picture stays the surface alone.
  TBitmap page(PrinterPicture.Right, PrinterPicture.Bottom);
  TCanvas& pageCanvas = page.Canvas();
  pageCanvas.Draw(0, 0, Cut.Renderer->Bitmap);
  // The overlays in points of the page the picture is stretched to.
  const double picturePoints = (picture.Right - picture.Left) * PointsPerInch / printer.Device().resolution();
  const TOverlayLook look = OverlayLook(TFigureStyle::Paper, PrinterPicture.Right / picturePoints);
  DrawSphere(Cut, pageCanvas, look);
  DrawCurve3D(Cut, pageCanvas, look);
  PrintBitmap(picture, page);
  printer.ResetClip();
  printerSized.Restore();

  DrawFrameAround(canvas, picture);
  PrintData(canvas, picture);
  Drawing3D->Invalidate();
}

// The picture as a device-independent bitmap; when that fails, through the
// canvas instead.
void TBasicSurfForm::PrintBitmap(const TRectangle& rect, TBitmap& bitmap) {
  TPrinter& printer = ThePrinter();
  bool failed = false;
  try {
    printer.StretchDeviceIndependentBitmap(rect, bitmap.Image());
  } catch (const std::exception& error) {
    Inform(QString::fromLocal8Bit(error.what()));
    failed = true;
  }
  if (failed) printer.Canvas().StretchDraw(rect, bitmap);
}

// The title and the file name above the picture; below it the formulas, the
// ranges, the parameters in use, the sphere and its critical radii, lines u
// apart. The texts are
// the fields' texts as typed. The canvas is the printer's: lines that would
// fall off the page go on on the next, from the height of the title.
void TBasicSurfForm::PrintData(TCanvas& canvas, const TRectangle& rect) {
  const int u = (rect.Top * 3) / 13;
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Font = {TitleFont, -((7 * u) / 10), true};
  int y = rect.Top - (5 * u) / 2;
  canvas.TextOut(rect.Left, y, PrintTitle);
  TPrinter& printer = ThePrinter();
  const TPageFlow flow{y, printer.PageHeight(), [&printer] { printer.NewPage(); }};

  canvas.Font.Height = -((3 * u) / 5);
  canvas.TextOut(rect.Left, y + u, FigureTitle(Document).toStdString());

  canvas.Font.Name = DataFont;
  canvas.Font.Bold = false;
  auto text = [this](int index) { return Document.EditFStrings[index].toStdString(); };
  y = rect.Bottom + u;
  const char* const formulaHeads[] = {"x(u,v) = ", "y(u,v) = ", "z(u,v) = "};
  for (int i = 0; i < 3; ++i) {
    PrintWrapped(canvas, formulaHeads[i] + text(1 + i), y, rect, u, flow);
    y += u;
  }
  PrintWrapped(canvas,
               text(TagUMin) + "  <  u  <  " + text(TagUMax) + " ,     " + text(TagVMin) + "  <  v  <  " +
                   text(TagVMax),
               y, rect, u, flow);

  const char* const parameterHeads[] = {"p = ", "q = ", "r = ", "s = "};
  std::string parameters;
  for (int i = 0; i < 4; ++i) {
    if (ParamCursors[i]->isHidden()) continue;
    if (!parameters.empty()) parameters += ",  ";
    parameters += parameterHeads[i] + text(ParamMinTag(i) + 1);
  }
  if (!parameters.empty()) {
    y += u;
    PrintWrapped(canvas, parameters, y, rect, u, flow);
  }

  y += u;
  PrintWrapped(canvas,
               "Sphere center = (" + text(TagCentreU) + ",  " + text(TagCentreV) + "),   Radius = " +
                   text(TagRadius),
               y, rect, u, flow);

  y += u;
  PrintWrapped(canvas, CriticalRadiiPrintLine(Cut.CriticalRadii->Current()), y, rect, u, flow);
}
