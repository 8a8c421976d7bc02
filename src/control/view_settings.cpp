// The view options taken at once: what the engine keeps for painting, how
// the objects are painted, a repaint while objects may go quiet, and the
// messages center's channel strip.
#include <QTimer>

#include "control/zelmap.h"
#include "windows/messages_center.h"

namespace orvanta {

void Tzelmap::ApplyViewOptions(const ViewOptions& options) {
  const bool fillChanged = options.fillWindow != viewOptions_.fillWindow;
  viewOptions_ = options;
  if (fillChanged || options.fillWindow) ApplyControlSize();
  Engine.SetOptions({options.trailPoints, options.heading,
                     static_cast<std::int64_t>(options.alertQuietSeconds) * 1000});
  // An object goes quiet without any record to say so: look again every second.
  if (options.staleSeconds > 0) {
    if (!staleTimer_) {
      staleTimer_ = new QTimer(this);
      staleTimer_->setInterval(1000);
      connect(staleTimer_, &QTimer::timeout, this, &Tzelmap::SceneChanged);
    }
    staleTimer_->start();
  } else if (staleTimer_) {
    staleTimer_->stop();
  }
  if (MessagesCenter) MessagesCenter->ApplyViewOptions(options);
  SceneChanged();
}

}  // namespace orvanta
