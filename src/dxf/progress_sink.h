// How the reader shows its progress and messages. The control's progress form
// implements it with real pauses; tools and tests use one that does not wait.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvanta::dxf {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // Steps of the whole operation (0 means 100); then shown.
  virtual void SetMaxSteps(int32_t steps) { (void)steps; }
  virtual void ShowProgress() {}
  virtual void SetProgressText(const std::string& text) { (void)text; }
  virtual void StepProgress(int32_t n) { (void)n; }
  // Repaint now: the caller keeps the user-interface thread busy.
  virtual void Refresh() {}
  // Keeps a message readable; blocks the caller for that long.
  virtual void Pause(int32_t ms) { (void)ms; }
  virtual void CloseProgress() {}
};

// Keeps every text shown and counts steps and pauses; never waits.
class RecordingProgress : public ProgressSink {
 public:
  void SetMaxSteps(int32_t steps) override { max_steps = steps; }
  void SetProgressText(const std::string& text) override { texts.push_back(text); }
  void StepProgress(int32_t n) override { steps += n; }
  void Pause(int32_t ms) override { paused_ms += ms; }
  void CloseProgress() override { closed = true; }

  int32_t max_steps = 0;
  int64_t steps = 0;
  int64_t paused_ms = 0;
  bool closed = false;
  std::vector<std::string> texts;
};

}  // namespace orvanta::dxf
