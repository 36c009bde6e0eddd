// Cost of one refresh of the colour picker while the user drags, from the
// mouse event to the recoloured and repainted 3D view, on the drawn start-up
// surface; its parts; and, as the peer measured in the same run, rendering
// the surface again, which the recolouring spares.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <string>

#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "PaintBox.h"

namespace {

// The main window drawn with its start-up definition; the picker is its own.
TBasicSurfForm& DrawnForm() {
  static QApplication* application = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "picker_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  (void)application;
  static TBasicSurfForm form;
  if (!form.SurfaceReady) form.OnDrawIt();
  return form;
}

QMouseEvent LeftButtonEvent(QEvent::Type type, QPoint point) {
  return QMouseEvent(type, point, point, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
}

// Moves between two points, so that every move changes something.
template <class Handler>
void DragBackAndForth(benchmark::State& state, Handler handle, QPoint a, QPoint b) {
  bool toB = true;
  for (auto _ : state) {
    QMouseEvent move = LeftButtonEvent(QEvent::MouseMove, toB ? b : a);
    handle(&move);
    toB = !toB;
  }
}

// A node grabbed in the HS box and dragged: palette, curve and columns, the
// L box, and the 3D view recoloured at 400 x 400 and repainted.
void NodeDragRefresh(benchmark::State& state) {
  TGammaPicker& picker = *DrawnForm().GammaPicker;
  const TVector node = picker.RampNodes[picker.CurrentSide][3];
  const QPoint grabbed(std::lrint(node.x), std::lrint(node.y));
  QMouseEvent press = LeftButtonEvent(QEvent::MouseButtonPress, grabbed);
  picker.MouseDownInHSBox(&press);
  DragBackAndForth(state, [&](QMouseEvent* move) { picker.MouseMoveInHSBox(move); }, grabbed,
                   grabbed + QPoint(10, 20));
  picker.MouseUpInHSBox();
}
BENCHMARK(NodeDragRefresh)->Unit(benchmark::kMillisecond);

// Turning the disk adds the repaint of the whole disk.
void DiskTurnRefresh(benchmark::State& state) {
  TGammaPicker& picker = *DrawnForm().GammaPicker;
  QMouseEvent press = LeftButtonEvent(QEvent::MouseButtonPress, {142, 82});
  picker.MouseDownInHSBox(&press);
  DragBackAndForth(state, [&](QMouseEvent* move) { picker.MouseMoveInHSBox(move); }, {142, 82}, {142, 92});
  picker.MouseUpInHSBox();
}
BENCHMARK(DiskTurnRefresh)->Unit(benchmark::kMillisecond);

// A lightness drag in the L box redraws neither the disk nor the columns.
void LightnessDragRefresh(benchmark::State& state) {
  TGammaPicker& picker = *DrawnForm().GammaPicker;
  const QPoint grabbed(3 * LightBoxWidth / 7, LightMiddle + std::lrint(picker.RampNodes[picker.CurrentSide][3].z));
  QMouseEvent press = LeftButtonEvent(QEvent::MouseButtonPress, grabbed);
  picker.MouseDownInLBox(&press);
  DragBackAndForth(state, [&](QMouseEvent* move) { picker.MouseMoveInLBox(move); }, grabbed,
                   grabbed + QPoint(0, 20));
  picker.MouseUpInLBox();
}
BENCHMARK(LightnessDragRefresh)->Unit(benchmark::kMillisecond);

// Parts of a refresh

void PaletteRebuild(benchmark::State& state) {
  TGammaPicker& picker = *DrawnForm().GammaPicker;
  for (auto _ : state) picker.BuildSidePalette(0);
}
BENCHMARK(PaletteRebuild)->Unit(benchmark::kMillisecond);

void RecolourView3D(benchmark::State& state) {
  TBasicSurfForm& form = DrawnForm();
  for (auto _ : state) {
    form.GammaChanged(0);
    benchmark::DoNotOptimize(form.Drawing3D->Surface());
  }
}
BENCHMARK(RecolourView3D)->Unit(benchmark::kMillisecond);

// The peer: the surface rendered again with the camera kept and repainted,
// as a refresh would cost without recolouring.
void RenderAgain(benchmark::State& state) {
  TBasicSurfForm& form = DrawnForm();
  std::string errorText;
  for (auto _ : state) {
    form.Renderer->RenderSurface(
        form.Rect3D, form.UVMin, [&form](TVector& P, double u, double v) { form.SurfacePoint(P, u, v); },
        form.UVMax, form.GridSize, form.GridSize, 0, false, false, errorText);
    form.Drawing3D->Invalidate();
    benchmark::DoNotOptimize(form.Drawing3D->Surface());
  }
  if (!errorText.empty()) state.SkipWithError(errorText.c_str());
}
BENCHMARK(RenderAgain)->Unit(benchmark::kMillisecond);

}  // namespace
