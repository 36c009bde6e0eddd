// Cost of one refresh of the colour picker while the user drags, from the
// mouse event to the recoloured and repainted 3D view, on the drawn start-up
// surface; its parts; and, as the peer measured in the same run, rendering
// the surface again, which the recolouring spares.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <cmath>
#include <string>

#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "OffscreenApplication.h"
#include "PaintBox.h"

namespace {

// The main window drawn with its start-up definition; the picker is its own.
TBasicSurfForm& DrawnForm() {
  EnsureOffscreenApplication();
  static TBasicSurfForm form;
  if (!form.Cut.SurfaceReady) form.OnDrawIt();
  return form;
}

TGammaPicker& Picker() { return *DrawnForm().GammaPicker; }

void SendLeftButton(TPaintBox* box, QEvent::Type type, QPoint point) {
  QMouseEvent event(type, point, box->mapToGlobal(point), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(box, &event);
}

// A press at from, then one timed move per iteration, back and forth between
// to and from so that every move changes something.
void DragInBox(benchmark::State& state, TPaintBox* box, QPoint from, QPoint to) {
  SendLeftButton(box, QEvent::MouseButtonPress, from);
  bool forth = true;
  for (auto _ : state) {
    SendLeftButton(box, QEvent::MouseMove, forth ? to : from);
    forth = !forth;
  }
  SendLeftButton(box, QEvent::MouseButtonRelease, from);
}

// A node grabbed in the HS box and dragged: palette, curve and columns, the
// L box, and the 3D view recoloured at 400 x 400 and repainted.
void NodeDragRefresh(benchmark::State& state) {
  const TVector node = Picker().RampNodes[Picker().CurrentSide][3];
  const QPoint grabbed(std::lrint(node.x), std::lrint(node.y));
  DragInBox(state, Picker().HSBox, grabbed, grabbed + QPoint(10, 20));
}
BENCHMARK(NodeDragRefresh)->Unit(benchmark::kMillisecond);

// Turning the disk adds the repaint of the whole disk.
void DiskTurnRefresh(benchmark::State& state) { DragInBox(state, Picker().HSBox, {142, 82}, {142, 92}); }
BENCHMARK(DiskTurnRefresh)->Unit(benchmark::kMillisecond);

// A lightness drag in the L box redraws neither the disk nor the columns.
void LightnessDragRefresh(benchmark::State& state) {
  const double z = Picker().RampNodes[Picker().CurrentSide][3].z;
  const QPoint grabbed(3 * LightBoxWidth / 7, LightMiddle + static_cast<int>(std::lrint(z)));
  DragInBox(state, Picker().LBox, grabbed, grabbed + QPoint(0, 20));
}
BENCHMARK(LightnessDragRefresh)->Unit(benchmark::kMillisecond);

// Parts of a refresh

void PaletteRebuild(benchmark::State& state) {
  for (auto _ : state) Picker().BuildSidePalette(0);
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
    form.Cut.Renderer->RenderSurface(
        form.Cut.Rect3D, form.Document.Surface.UVMin,
        [&form](TVector& P, double u, double v) { form.Document.SurfacePoint(P, u, v); }, form.Document.Surface.UVMax,
        form.Document.Surface.GridSize, form.Document.Surface.GridSize, 0, false, false, errorText);
    form.Drawing3D->Invalidate();
    benchmark::DoNotOptimize(form.Drawing3D->Surface());
  }
  if (!errorText.empty()) state.SkipWithError(errorText.c_str());
}
BENCHMARK(RenderAgain)->Unit(benchmark::kMillisecond);

}  // namespace
