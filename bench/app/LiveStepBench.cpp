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
//   LiveCentreKeyUp     a key release in the centre's u field with a new
//                       value: the whole Draw, which keeps the picture
// and the edge-cursor step of a torus that p moves, so that every step
// changes the surface; and, as peers measured in the same run, the stages
// the steps are made of:
//   PeerDragView        the renderer's drag redraw alone
//   PeerRenderKeptView  a render of the surface with the camera kept
//   PeerTraceAndShow    tracing the curve and drawing both views
//   PeerDraw            "Draw" called directly, rendering every time
// Every case runs with the renderer's work shared out among the program's
// worker threads (pool:1, as the window runs) and on the caller's thread
// alone (pool:0), in the same run. The live steps run with the window of the
// critical radii closed (critical:0) and open (critical:1), when the list
// follows every step that changes the surface or the centre (the grid's
// answer within the step, its certification on threads of its own beside
// the steps) and the surface view marks the critical points. Every case runs on the vector code (x87:0),
// as the window does, and on the x87 code alone (x87:1). Times are
// wall-clock times.
#include <benchmark/benchmark.h>

#include <QFrame>
#include <QLineEdit>
#include <cstdint>
#include <string>
#include <vector>

#include "CriticalRadiiWindow.h"
#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "OffscreenApplication.h"
#include "VectorEvaluation.h"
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
// The torus moved along x by p, which its edge cursor drags: every step
// changes the surface under the sphere.
const SurfaceDefinition MovingTorus = {"MovingTorus", "(2+cos(v))cos(u)+p", "(2+cos(v))sin(u)", "sin(v)",
                                       "-pi", "pi", "-pi", "pi", "1"};

TBasicSurfForm& DrawnForm(const SurfaceDefinition& surface, const benchmark::State& state) {
  EnsureOffscreenApplication();
  static TBasicSurfForm form;
  const int grid = static_cast<int>(state.range(0));
  form.Cut.Renderer->Workers = state.range(1) ? &WorkerPool::Shared() : nullptr;
  // The case's path, for its whole run.
  ChooseEvaluationPath(state.range(3) ? TEvaluationPath::X87 : VectorPathHere());
  const char* texts[] = {surface.x, surface.y, surface.z, surface.uMin, surface.uMax, surface.vMin, surface.vMax};
  for (int tag = 1; tag <= 7; ++tag) form.EditWithTag(tag)->setText(texts[tag - 1]);
  form.gridEdit->setText(QString::number(grid));
  form.centerUEdit->setText("0");
  form.centerVEdit->setText("0");
  form.radiusEdit->setText(surface.radius);
  form.OnDrawIt();
  form.CriticalRadiiWindow->setVisible(state.range(2) != 0);
  return form;
}

// The pixel nearest the view's centre, along its middle row, that shows the
// surface.
TPixelPoint SurfacePixel(TBasicSurfForm& form) {
  for (int dx = 0; dx < 200; ++dx) {
    for (int x : {200 - dx, 200 + dx}) {
      if (form.Cut.Renderer->DepthBuffer.At(x, 200).RecipDepth > 0) return {x, 200};
    }
  }
  return {200, 200};
}

void ReportCurve(benchmark::State& state, const TBasicSurfForm& form) {
  state.counters["nodes"] = form.Cut.NodeCount();
  if (!form.Cut.SurfaceReady) state.SkipWithError("the surface was not drawn");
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

// Key releases in a field whose text changes from one value to the other
// and back at every step.
void AlternatingKeyUps(benchmark::State& state, TBasicSurfForm& form, QLineEdit* field, const char* one,
                       const char* other) {
  bool second = false;
  for (auto _ : state) {
    second = !second;
    field->setText(second ? other : one);
    field->setModified(true);
    form.OnChangeEditField(field);
  }
}

void LiveParameterKeyUp(benchmark::State& state, const SurfaceDefinition& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  AlternatingKeyUps(state, form, form.pEdit, "0", "0.5");
  ReportCurve(state, form);
}

// A key release in the centre's u field with a new value: the whole Draw,
// which keeps the picture and, with the window open, finds the critical
// radii about the new centre.
void LiveCentreKeyUp(benchmark::State& state, const SurfaceDefinition& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  AlternatingKeyUps(state, form, form.centerUEdit, "0", "0.05");
  form.centerUEdit->setText("0");
  ReportCurve(state, form);
}

void PeerDragView(benchmark::State& state, const SurfaceDefinition& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  std::string errorText;
  int x = 200;
  for (auto _ : state) {
    const int from = x;
    x = x == 200 ? 210 : 200;
    form.Cut.Renderer->DragView({from, 200}, {x, 200}, 0, errorText);
  }
  ReportCurve(state, form);
}

void PeerRenderKeptView(benchmark::State& state, const SurfaceDefinition& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  std::string errorText;
  for (auto _ : state) {
    form.Cut.Renderer->RenderSurface(
        form.Cut.Rect3D, form.Document.Surface.UVMin,
        [&form](TVector& P, double u, double v) { form.Document.SurfacePoint(P, u, v); }, form.Document.Surface.UVMax,
        form.Document.Surface.GridSize, form.Document.Surface.GridSize, 0, false, false, errorText);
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
    // Placing the light again, where it is, touches the camera: the draw
    // renders again.
    form.Cut.Renderer->PlaceLight();
    form.OnDrawIt();
  }
  ReportCurve(state, form);
}

const bool Registered = [] {
  const struct {
    const char* name;
    void (*step)(benchmark::State&, const SurfaceDefinition&);
    bool live;
  } steps[] = {{"LiveRotationStep", LiveRotationStep, true},
               {"LiveRadiusDragStep", LiveRadiusDragStep, true},
               {"LiveEdgeCursorStep", LiveEdgeCursorStep, true},
               {"LiveKeyUpRedraw", LiveKeyUpRedraw, true},
               {"LiveParameterKeyUp", LiveParameterKeyUp, true},
               {"LiveCentreKeyUp", LiveCentreKeyUp, true},
               {"PeerDragView", PeerDragView, false},
               {"PeerRenderKeptView", PeerRenderKeptView, false},
               {"PeerTraceAndShow", PeerTraceAndShow, false},
               {"PeerDraw", PeerDraw, false}};
  const auto registered = [](const char* name, void (*step)(benchmark::State&, const SurfaceDefinition&), const SurfaceDefinition& surface, bool live) {
    benchmark::RegisterBenchmark((std::string(name) + "/" + surface.name).c_str(), step, surface)
        ->ArgNames({"grid", "pool", "critical", "x87"})
        ->ArgsProduct({{40, 127},
                       {1, 0},
                       live ? std::vector<std::int64_t>{0, 1} : std::vector<std::int64_t>{0},
                       {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  };
  for (const SurfaceDefinition* surface : {&StartUp, &Torus})
    for (const auto& step : steps) registered(step.name, step.step, *surface, step.live);
  registered("LiveEdgeCursorStep", LiveEdgeCursorStep, MovingTorus, true);
  return true;
}();

}  // namespace
