// Cost of the diagram of the critical radii over a family of cuts: 200
// samples of the centre walking round the torus's tube, and along u on the
// start-up surface, at grid 40, with the pool and on one thread; beside it
// the peer, the critical radii of one sample, as the list in their window
// finds them, measured in the same run.
#include <benchmark/benchmark.h>

#include <QLineEdit>

#include <numbers>

#include "CriticalRadii.h"
#include "CriticalRadiiDiagramExport.h"
#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "OffscreenApplication.h"
#include "WorkerPool.h"

namespace {

struct TSurfaceTexts {
  const char *x, *y, *z, *uMin, *uMax, *vMin, *vMax;
};

const TSurfaceTexts StartUp = {"v(16 u^5 - 20 u^3 + 5 u)", "v(128 u^8- 256 u^6 + 160 u^4 -32 u^2)", "v", "-1", "1",
                               "-1", "1"};
const TSurfaceTexts Torus = {"(2+cos(v))cos(u)", "(2+cos(v))sin(u)", "sin(v)", "-pi", "pi", "-pi", "pi"};

constexpr int Grid = 40;
constexpr int Samples = 200;

// The surface drawn at grid 40 with its centre at (0.3, 0.2); range(0)
// chooses the pool (1) or the calling thread alone (0).
TBasicSurfForm& DrawnForm(const TSurfaceTexts& surface, const benchmark::State& state) {
  EnsureOffscreenApplication();
  static TBasicSurfForm form;
  form.Cut.Renderer->Workers = state.range(0) ? &WorkerPool::Shared() : nullptr;
  const char* texts[] = {surface.x, surface.y, surface.z, surface.uMin, surface.uMax, surface.vMin, surface.vMax};
  for (int tag = 1; tag <= 7; ++tag) form.EditWithTag(tag)->setText(texts[tag - 1]);
  form.gridEdit->setText(QString::number(Grid));
  form.centerUEdit->setText("0.3");
  form.centerVEdit->setText("0.2");
  form.radiusEdit->setText("1");
  form.OnDrawIt();
  return form;
}

void Diagram(benchmark::State& state, const TSurfaceTexts& surface, TDiagramSettings settings) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  if (!form.Cut.SurfaceReady) state.SkipWithError("the surface was not drawn");
  std::size_t curves = 0;
  for (auto _ : state) curves = FormDiagram(form.Cut, settings).Curves.size();
  state.counters["curves"] = static_cast<double>(curves);
}

// The peer: one sample's critical radii, found again as the list finds them
// for a new centre.
void OneSample(benchmark::State& state, const TSurfaceTexts& surface) {
  TBasicSurfForm& form = DrawnForm(surface, state);
  if (!form.Cut.SurfaceReady) state.SkipWithError("the surface was not drawn");
  std::size_t rows = 0;
  for (auto _ : state) {
    form.Cut.Sphere.CentreUV.u = form.Cut.Sphere.CentreUV.u == 0.3 ? 0.31 : 0.3;
    form.Document.SurfacePoint(form.Cut.Sphere.Centre, form.Cut.Sphere.CentreUV.u, form.Cut.Sphere.CentreUV.v);
    rows = form.Cut.CriticalRadii->Current().size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void TorusDiagram(benchmark::State& state) {
  Diagram(state, Torus, {TDiagramSubject::CentreV, -std::numbers::pi, std::numbers::pi, Samples});
}
void StartUpDiagram(benchmark::State& state) { Diagram(state, StartUp, {TDiagramSubject::CentreU, -1, 1, Samples}); }
void TorusOneSample(benchmark::State& state) { OneSample(state, Torus); }
void StartUpOneSample(benchmark::State& state) { OneSample(state, StartUp); }

}  // namespace

BENCHMARK(TorusDiagram)->ArgName("pool")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TorusOneSample)->ArgName("pool")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartUpDiagram)->ArgName("pool")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartUpOneSample)->ArgName("pool")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
