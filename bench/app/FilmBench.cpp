// Cost of a film's frames without the film: the start-up surface at grid 40,
// its radius swept from 0.05 to 1 in 120 frames written into a folder
//   FilmFrames        the whole sweep: 120 steps, frames composed and written
// and, as peers measured in the same run:
//   PeerSweepSteps    the 120 steps and their frames, nothing written
//   PeerFramePng      one frame made into PNG bytes, 120 times
// FilmFrames runs with the program's worker threads (pool:1, as the program
// runs) and on the caller's thread alone (pool:0). Times are wall-clock
// times.
#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QTemporaryDir>

#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "FilmSweep.h"
#include "OffscreenApplication.h"
#include "ViewExport.h"
#include "WorkerPool.h"

namespace {

const TSweep RadiusSweep = {TSweepSubject::Radius, 0.05, 1, 120};

// The window as it starts, drawn at grid 40.
TBasicSurfForm& StartUpForm(bool pool) {
  EnsureOffscreenApplication();
  static TBasicSurfForm form;
  form.gridEdit->setText("40");
  form.OnDrawIt();
  form.Cut.Renderer->Workers = pool ? &WorkerPool::Shared() : nullptr;
  return form;
}

void FilmFrames(benchmark::State& state) {
  TBasicSurfForm& form = StartUpForm(state.range(0) != 0);
  const QTemporaryDir folder;
  int frames = 0;
  for (auto _ : state) frames = WriteSweepFrames(WindowSweep(form), RadiusSweep, folder.path(), {}).FramesWritten;
  state.counters["frames"] = frames;
  if (frames != RadiusSweep.Frames) state.SkipWithError("not every frame was written");
}

void PeerSweepSteps(benchmark::State& state) {
  TBasicSurfForm& form = StartUpForm(true);
  const std::vector<double> plan = SweepFramePlan(RadiusSweep.From, RadiusSweep.To, RadiusSweep.Frames, {});
  for (auto _ : state) {
    for (double radius : plan) {
      TakeSweepStep(form, RadiusSweep.Subject, radius);
      benchmark::DoNotOptimize(FilmFrame(RepaintedViews(form)));
    }
  }
}

void PeerFramePng(benchmark::State& state) {
  TBasicSurfForm& form = StartUpForm(true);
  TakeSweepStep(form, RadiusSweep.Subject, 0.5);
  const QImage frame = FilmFrame(RepaintedViews(form));
  for (auto _ : state)
    for (int k = 0; k < RadiusSweep.Frames; ++k) benchmark::DoNotOptimize(PngBytes(frame));
}

BENCHMARK(FilmFrames)->ArgName("pool")->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(PeerSweepSteps)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(PeerFramePng)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace
