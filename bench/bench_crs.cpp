// Positions from WGS84 to a projected system through PROJ, in batches as
// the record path hands them over.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "georeference/crs_transform.h"

namespace {

// Times the transform on batches of 1, 64 and 1000 random points, so that the fixed cost of a call
// can be told from the cost of a point.
void BM_PositionsTransformedInBatches(benchmark::State& state) {
  std::string error;
  const auto transform = orvanta::CrsTransform::Create("EPSG:4326", "EPSG:25830", error);
  if (!transform) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::size_t batch = static_cast<std::size_t>(state.range(0));
  std::mt19937 random(7);
  std::uniform_real_distribution<double> lon(-3.8, -3.6), lat(40.3, 40.5);
  std::vector<double> lons(batch), lats(batch), x(batch), y(batch);
  for (std::size_t i = 0; i < batch; ++i) {
    lons[i] = lon(random);
    lats[i] = lat(random);
  }
  for (auto _ : state) {
    // Transform works in place, so each pass starts again from the degrees; without the copy the
    // second pass would take metres for degrees.
    x = lons;
    y = lats;
    transform->Transform(x, y);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * batch));
}
BENCHMARK(BM_PositionsTransformedInBatches)->Arg(1)->Arg(64)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
