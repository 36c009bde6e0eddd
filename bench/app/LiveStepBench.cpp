// Cost of one live step of the window, driven through its handlers as the
// mouse and the keyboard drive them, for the start-up definition and a torus
// at grid 40 and 127:
//   LiveRotationStep    a right-drag move that turns the 3D view
//   LiveRadiusDragStep  a left-drag move that sets the radius and re-traces
//   LiveEdgeCursorStep  a move of p's edge cursor: re-render and re-trace
//   LiveKeyUpRedraw     a key release in the radius field: the whole Draw,
//                       which keeps the picture of the unchanged surface
//   LiveParameterKeyUp  a key release in p's field with a new value: the
//                       whole Draw, which keeps the picture, since neither
//                       surface uses p
// and, as peers measured in the same run, the stages the steps are made of:
//   PeerDragView        the renderer's drag redraw alone
//   PeerRenderKeptView  a render of the surface with the camera kept
//   PeerTraceAndShow    tracing the curve and drawing both views
//   PeerDraw            "Draw" called directly, rendering every time
// Every case runs with the renderer's work shared out among the program's
// worker threads (pool:1, as the window runs) and on the caller's thread
// alone (pool:0), in the same run. Times are wall-clock times.
#include <benchmark/benchmark.h>

#include <QFrame>
#include <QLineEdit>
#include <string>

#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "OffscreenApplication.h"
#include "WorkerPool.h"

namespace {

struct SurfaceDefinition {
  const char* name;
  const char *x, *y, *z;
  const char *uMin, *uMax, *vMin, *vMax;
  const char* radius;
};

// The window's own texts at start.
const SurfaceDefinition StartUp = {"StartUp", "v(16 u^5 - 20 u^3 + 5 u)", "v(128 u^8- 256 u^6 + 160 u^4 -32 u^2)",
                                   "v", "-1", "1", "-1", "1", "0.1"};
const SurfaceDefinition Torus = {"Torus", "(2+cos(v))cos(u)", "(2+cos(v))sin(u)", "sin(v)",
                                 "-pi", "pi", "-pi", "pi", "1"};

TBasicSurfForm& DrawnForm(const SurfaceDefinition& surface, const benchmark::State& state) {
  EnsureOffscreenApplication();
  static TBasicSurfForm form;
  const int grid = static_cast<int>(state.range(0));
  form.Renderer->Workers = state.range(1) ? &WorkerPool::Shared() : nullptr;
  const char* texts[] = {surface.x, surface.y, surface.z, surface.uMin, surface.uMax, surface.vMin, surface.vMax};
  for (int tag = 1; tag <= 7; ++tag) form.EditWithTag(tag)->setText(texts[tag - 1]);
  form.gridEdit->setText(QString::number(grid));
  form.centerUEdit->setText("0");
  form.centerVEdit->setText("0");
  form.radiusEdit->setText(surface.radius);
  form.OnDrawIt();
  return form;
}

// The pixel nearest the view's centre, along its middle row, that shows the
// surface.
TPixelPoint SurfacePixel(TBasicSurfForm& form) {
  for (int dx = 0; dx < 200; ++dx) {
    for (int x : {200 - dx, 200 + dx}) {
      if (form.Renderer->DepthBuffer.At(x, 200).RecipDepth > 0) return {x, 200};
    }
  }
  return {200, 200};
}

void ReportCurve(benchmark::State& state, const TBasicSurfForm& form) {
  state.counters["nodes"] = form.NodeCount();
  if (!form.SurfaceReady) state.SkipWithError("the surface was not drawn");
}

void LiveRotationStep(benchmark::State& state, const SurfaceDefinition& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  form.OnMouseDown3D(ssRight, 200, 200);
  int x = 200;
  for (auto _ : state) {
    x = x == 200 ? 210 : 200;
    form.OnMouseMove3D(ssRight, x, 200);
  }
  form.OnMouseUp3D();
  ReportCurve(state, form);
}

void LiveRadiusDragStep(benchmark::State& state, const SurfaceDefinition& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  const TPixelPoint down = SurfacePixel(form);
  form.OnMouseDown3D(ssLeft, down.x, down.y);
  // Two pointer positions a pixel apart: every move counts.
  int x = down.x + 30;
  for (auto _ : state) {
    x = x == down.x + 30 ? down.x + 31 : down.x + 30;
    form.OnMouseMove3D(ssLeft, x, down.y);
  }
  form.OnMouseUp3D();
  ReportCurve(state, form);
}

void LiveEdgeCursorStep(benchmark::State& state, const SurfaceDefinition& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  QFrame* cursor = form.pCursor;
  form.OnMouseDownCursor(cursor, Qt::LeftButton, 2, 2);
  int position = cursor->x();
  for (auto _ : state) {
    position = position == 200 ? 210 : 200;
    form.OnMouseMoveCursor(cursor, ssLeft, position - cursor->x(), 2);
  }
  form.OnMouseUpCursor(cursor);
  ReportCurve(state, form);
}

void LiveKeyUpRedraw(benchmark::State& state, const SurfaceDefinition& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  form.radiusEdit->setModified(true);
  for (auto _ : state) form.OnChangeEditField(form.radiusEdit);
  ReportCurve(state, form);
}

void LiveParameterKeyUp(benchmark::State& state, const SurfaceDefinition& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  bool other = false;
  for (auto _ : state) {
    other = !other;
    form.pEdit->setText(other ? "0.5" : "0");
    form.pEdit->setModified(true);
    form.OnChangeEditField(form.pEdit);
  }
  ReportCurve(state, form);
}

void PeerDragView(benchmark::State& state, const SurfaceDefinition& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  std::string errorText;
  int x = 200;
  for (auto _ : state) {
    const int from = x;
    x = x == 200 ? 210 : 200;
    form.Renderer->DragView({from, 200}, {x, 200}, 0, errorText);
  }
  ReportCurve(state, form);
}

void PeerRenderKeptView(benchmark::State& state, const SurfaceDefinition& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  std::string errorText;
  for (auto _ : state) {
    form.Renderer->RenderSurface(
        form.Rect3D, form.UVMin, [&form](TVector& P, double u, double v) { form.SurfacePoint(P, u, v); },
        form.UVMax, form.GridSize, form.GridSize, 0, false, false, errorText);
  }
  ReportCurve(state, form);
}

void PeerTraceAndShow(benchmark::State& state, const SurfaceDefinition& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  for (auto _ : state) form.TraceAndShow();
  ReportCurve(state, form);
}

void PeerDraw(benchmark::State& state, const SurfaceDefinition& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  for (auto _ : state) {
    // As if something had touched the picture since: the draw renders again.
    ++form.Renderer->Revision;
    form.OnDrawIt();
  }
  ReportCurve(state, form);
}

const bool Registered = [] {
  const struct {
    const char* name;
    void (*step)(benchmark::State&, const SurfaceDefinition&);
  } steps[] = {{"LiveRotationStep", LiveRotationStep},
               {"LiveRadiusDragStep", LiveRadiusDragStep},
               {"LiveEdgeCursorStep", LiveEdgeCursorStep},
               {"LiveKeyUpRedraw", LiveKeyUpRedraw},
               {"LiveParameterKeyUp", LiveParameterKeyUp},
               {"PeerDragView", PeerDragView},
               {"PeerRenderKeptView", PeerRenderKeptView},
               {"PeerTraceAndShow", PeerTraceAndShow},
               {"PeerDraw", PeerDraw}};
  for (const SurfaceDefinition* surface : {&StartUp, &Torus}) {
    for (const auto& step : steps) {
      benchmark::RegisterBenchmark((std::string(step.name) + "/" + surface->name).c_str(), step.step, *surface)
          ->ArgNames({"grid", "pool"})
          ->ArgsProduct({{40, 127}, {1, 0}})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  return true;
}();

}  // namespace
