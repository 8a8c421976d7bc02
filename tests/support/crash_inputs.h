// The inputs a fuzzer once found failing, kept under tests/fixtures/ and
// replayed by a test forever after. A missing folder fails the test: lost
// fixtures must not pass unnoticed. A folder holding none (only its
// .gitkeep) is a fuzzer that has found nothing yet.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::test {

inline std::vector<std::filesystem::path> CrashInputs(const std::string& folder) {
  const std::filesystem::path dir = std::filesystem::path(ORVANTA_FIXTURES_DIR) / folder / "crashes";
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".")) files.push_back(entry.path());
  EXPECT_FALSE(ec) << dir << ": " << ec.message();
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace orvanta::test
