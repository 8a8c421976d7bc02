// The "View" tab of the configuration dialog: what the operator sees beyond
// the control's defaults (labels, heading arrows, trails, faded quiet
// objects), the messages center's stamps, alert quiet time, channel strip
// and place, and a map that fills its window.
#pragma once

#include <QWidget>

#include "settings/view_options.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace orvanta {

class ViewTab : public QWidget {
  Q_OBJECT
 public:
  explicit ViewTab(QWidget* parent);

  void ShowValues(const ViewOptions& options);
  // What the tab shows; what it has no control for stays as shown.
  ViewOptions Values() const;

  QCheckBox* chklabels = nullptr;
  QCheckBox* chkheading = nullptr;
  QSpinBox* edtrail = nullptr;
  QSpinBox* edstale = nullptr;
  QCheckBox* chkstamps = nullptr;
  QSpinBox* edquiet = nullptr;
  QCheckBox* chkchannels = nullptr;
  QComboBox* cbcenterplace = nullptr;
  QCheckBox* chkfill = nullptr;
  QCheckBox* chkscalebar = nullptr;
  QCheckBox* chkclusters = nullptr;

 private:
  ViewOptions shown_;
};

}  // namespace orvanta
