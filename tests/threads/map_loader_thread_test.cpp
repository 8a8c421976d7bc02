// A map read on a worker while this thread polls its progress, abandons it
// part way or waits for it: whatever the moment, the result is whole or
// nothing, and no data is shared unguarded.
#include "scene/map_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "support/temp_dir.h"

namespace orvanta {
namespace {

std::string drawingOf(int lines) {
  std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
  for (int i = 0; i < lines; ++i)
    text += "0\r\nLINE\r\n8\r\nROADS\r\n10\r\n" + std::to_string(i) + "\r\n20\r\n0\r\n11\r\n" + std::to_string(i) +
            "\r\n21\r\n50\r\n";
  // No header, tables or blocks: the reader also pauses on its messages.
  return text + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

TEST(MapLoadJob, PolledCancelledOrAwaitedAtAnyMoment) {
  test::TempDir dir;
  const std::string source = dir.file("source.dxf");
  ASSERT_TRUE(writeFileAtomic(source, drawingOf(20000)));
  int loaded = 0, cancelled = 0;
  for (int round = 0; round < 12; ++round) {
    MapLoadJob::Request request;
    request.path = source;
    request.type = 1;
    if (round % 2 == 1) {  // copied in first, as a map from another folder is
      request.copyTo = dir.file("copy" + std::to_string(round) + ".dxf");
      request.sideFiles = {{dir.file("source_dxf.GEO"), dir.file("copy_dxf.GEO")}};
    }
    MapLoadJob job(request);
    int64_t steps = 0;
    for (int poll = 0; poll < round * 3 && !job.finished(); ++poll) {
      const MapLoadJob::Progress progress = job.takeProgress();
      EXPECT_GE(progress.steps, steps);
      steps = progress.steps;
    }
    if (round % 3 == 0) job.cancel();
    MapLoadJob::Result result = job.takeResult();
    if (result.outcome == MapLoadJob::Outcome::Cancelled) {
      EXPECT_EQ(result.drawing, nullptr);
      ++cancelled;
    } else {
      ASSERT_EQ(result.outcome, MapLoadJob::Outcome::Loaded);
      ASSERT_NE(result.drawing, nullptr);
      EXPECT_FALSE(result.drawing->failed());
      ++loaded;
    }
  }
  EXPECT_GT(loaded, 0);
  // A job dropped while it runs stops and joins its thread.
  for (int round = 0; round < 4; ++round) MapLoadJob({source, 1, {}, {}, {}});
  SUCCEED() << cancelled << " cancelled";
}

}  // namespace
}  // namespace orvanta
