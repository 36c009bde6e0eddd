// Cost of the diagram of the critical radii over a family of cuts: 200
// samples of the centre walking round the torus's tube, and along u on the
// start-up surface, at grid 40, with the pool and on one thread; beside it
// the peer, the diagram's search of one sample, measured in the same run.
// The plot in the diagram's window: the pointer's line at a move, and the
// cross moved and painted.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLineEdit>

#include <numbers>

#include "CriticalRadiiDiagramExport.h"
#include "CriticalRadiiDiagramPlot.h"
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
const QSize PlotSize(620, 380);  // as the window shows it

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

const TDiagramSettings TorusWalk{TDiagramSubject::CentreV, -std::numbers::pi, std::numbers::pi, Samples};
const TDiagramSettings StartUpWalk{TDiagramSubject::CentreU, -1, 1, Samples};

// The peer: the family's first member alone, searched as the diagram
// searches each of its samples.
TDiagramSettings FirstMember(TDiagramSettings settings) {
  settings.Samples = 1;
  return settings;
}

void TorusDiagram(benchmark::State& state) { Diagram(state, Torus, TorusWalk); }
void StartUpDiagram(benchmark::State& state) { Diagram(state, StartUp, StartUpWalk); }
void TorusOneSample(benchmark::State& state) { Diagram(state, Torus, FirstMember(TorusWalk)); }
void StartUpOneSample(benchmark::State& state) { Diagram(state, StartUp, FirstMember(StartUpWalk)); }

// The torus's diagram in a plot of the window's size.
TCriticalRadiiDiagramPlot& TorusPlot(benchmark::State& state) {
  TBasicSurfForm& form = DrawnForm(Torus, state);
  static TCriticalRadiiDiagramPlot plot(nullptr, [](double, double) {}, [] {}, [](const QString&) {});
  plot.resize(PlotSize);
  plot.Show(FormDiagram(form.Cut, TorusWalk), TorusWalk);
  return plot;
}

// The pointer's line along a row of the plot.
void PlotHover(benchmark::State& state) {
  TCriticalRadiiDiagramPlot& plot = TorusPlot(state);
  const QRectF inside = plot.Frame().Plot;
  double x = inside.left();
  std::size_t length = 0;
  for (auto _ : state) {
    x = x + 1 < inside.right() ? x + 1 : inside.left();
    length = plot.TextAt({x, inside.center().y()}).size();
  }
  state.counters["characters"] = static_cast<double>(length);
}

// The cross moved across the plot and the plot painted, as the screen
// would take it.
void PlotCross(benchmark::State& state) {
  TCriticalRadiiDiagramPlot& plot = TorusPlot(state);
  QImage screen(PlotSize, QImage::Format_RGB32);
  double value = TorusWalk.From;
  const double step = (TorusWalk.To - TorusWalk.From) / 100;
  for (auto _ : state) {
    value = value + step < TorusWalk.To ? value + step : TorusWalk.From;
    plot.ShowCross(value, 1.5);
    plot.render(&screen);
  }
}

}  // namespace

BENCHMARK(TorusDiagram)->ArgName("pool")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TorusOneSample)->ArgName("pool")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartUpDiagram)->ArgName("pool")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartUpOneSample)->ArgName("pool")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlotHover)->ArgName("pool")->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PlotCross)->ArgName("pool")->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
