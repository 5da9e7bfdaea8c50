// The in-process alternative to the solver's child process, measured on the same frame:
// Debian's libstellarsolver (its own star extraction and astrometry.net's solver as a
// library, the same index files). Built only where libstellarsolver-dev is installed; the
// counter "offArcsec" is the rms distance, over a grid of the frame's pixels, between its
// solution and solve-field's.
#include <QCoreApplication>
#include <cmath>
#include <cstdint>

#include <benchmark/benchmark.h>
#include <fitsio.h>
#include <stellarsolver.h>

#include "align/Wcs.h"
#include "host/solver/AstrometrySolver.h"
#include "support/SyntheticSky.h"

namespace {

void BM_StellarSolverInProcess1280x960(benchmark::State& state) {
  int argc = 1;
  char name[] = "kov_bench";
  char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  const kov::aligntest::Mount mount{{140.25778, 37.72, 1580}, 20, -10};
  const kov::aligntest::Camera camera;
  const kov::FrameImage frame =
      kov::aligntest::renderFrame(kov::aligntest::loadStars(false), mount, camera, 1798203600, 0, 1);
  kov::SolveHints hints;
  hints.scaleArcsecPerPixel = 20;
  const kov::SolvedFrame reference = kov::makeAstrometrySolver()->solve(frame, hints);

  FITSImage::Statistic stats;
  stats.dataType = TFLOAT;
  stats.bytesPerPixel = 4;
  stats.width = static_cast<uint16_t>(frame.width);
  stats.height = static_cast<uint16_t>(frame.height);
  stats.samples_per_channel = static_cast<uint32_t>(frame.pixels.size());
  stats.channels = 1;
  stats.size = static_cast<int64_t>(frame.pixels.size() * 4);
  stats.min[0] = 0;
  stats.max[0] = 65535;
  double off = 0;
  for (auto _ : state) {
    StellarSolver solver(SSolver::SOLVE, stats, reinterpret_cast<const uint8_t*>(frame.pixels.data()));
    solver.setProperty("ExtractorType", SSolver::EXTRACTOR_INTERNAL);
    solver.setProperty("SolverType", SSolver::SOLVER_STELLARSOLVER);
    solver.setParameterProfile(SSolver::Parameters::DEFAULT);
    solver.setIndexFolderPaths(QStringList() << "/usr/share/astrometry");
    solver.setSearchScale(18, 22, SSolver::ARCSEC_PER_PIX);
    solver.setSearchPositionInDegrees(0, 90);
    solver.setProperty("UseScale", true);
    solver.setProperty("UsePosition", true);
    if (!solver.solve() || !reference.solved) {
      state.SkipWithError("not solved");
      return;
    }
    WCSData wcs = solver.getWCSData();
    double sum = 0;
    int n = 0;
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 5; ++i) {
        const double x = (frame.width - 1) * i / 4.0, y = (frame.height - 1) * j / 4.0;  // 0-based pixels
        FITSImage::wcs_point p{};
        wcs.pixelToWCS(QPointF(x + 1, y + 1), p);  // its pixels counted as FITS counts them
        const kov::align::Vector3 a = kov::align::unitVector(p.ra, p.dec);
        const kov::align::Vector3 b = kov::align::pixelToSky(reference.wcs, x + 1, y + 1);
        const double d = std::hypot(std::hypot(a[0] - b[0], a[1] - b[1]), a[2] - b[2]) * 206264.806;
        sum += d * d;
        ++n;
      }
    off = std::sqrt(sum / n);
  }
  state.counters["offArcsec"] = off;
}
BENCHMARK(BM_StellarSolverInProcess1280x960)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
