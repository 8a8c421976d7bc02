/*
 * Builds the view settings page and moves a ViewOptions value into its controls and back.
 * ShowValues keeps the whole value and sets the controls; Values starts from that kept copy and
 * overwrites the fields that have a control. An option added here needs its line in both methods,
 * or edits to it are lost.
 */
#include "windows/view_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

namespace orvanta {

namespace {

QCheckBox* check(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  box->setGeometry(x, y, 260, 20);
  return box;
}

// Lays out one row from x: caption, box 155 to the right, unit 240 to the right. With x = 12 the
// box starts at 167 and the unit at 252.
QSpinBox* number(QWidget* parent, const char* name, const QString& caption, const QString& unit, int high, int x,
                 int y) {
  auto* label = new QLabel(caption, parent);
  label->setGeometry(x, y + 2, 150, 18);
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(0, high);
  box->setGeometry(x + 155, y, 80, 22);
  // Qt shows this text in place of the number at the box's minimum, while value() still returns 0.
  box->setSpecialValueText("off");  // 0
  auto* units = new QLabel(unit, parent);
  units->setGeometry(x + 240, y + 2, 70, 18);
  return box;
}

}  // namespace

ViewTab::ViewTab(QWidget* parent) : QWidget(parent) {
  setObjectName("TabView");

  // The controls have the group box as parent, so their positions count from its corner and move
  // with it.
  auto* objects = new QGroupBox("Objects on the map", this);
  objects->setGeometry(8, 8, 575, 132);
  chklabels = check(objects, "chklabels", "Labels under the objects", 12, 22);
  chkheading = check(objects, "chkheading", "Heading arrows", 300, 22);
  edtrail = number(objects, "edtrail", "Trail of the last", "positions", ViewOptions::kMaxTrailPoints, 12, 56);
  edstale = number(objects, "edstale", "Fade after no report for", "seconds", ViewOptions::kMaxSeconds, 12, 90);
  chkclusters = check(objects, "chkclusters", "Merge crowded objects", 340, 56);
  // The 260 pixels that check() gives would run from 340 to 600, past the group's width of 575;
  // 225 ends at 565.
  chkclusters->setFixedWidth(225);
  chkclusters->setToolTip("Where objects crowd, one mark with their count; a click on it zooms in");

  auto* center = new QGroupBox("Messages center", this);
  center->setGeometry(8, 148, 575, 132);
  chkstamps = check(center, "chkstamps", "Time stamps before the lines", 12, 22);
  chkchannels = check(center, "chkchannels", "Channel health strip", 300, 22);
  edquiet = number(center, "edquiet", "Same alert at most every", "seconds", ViewOptions::kMaxSeconds, 12, 56);
  auto* placeLabel = new QLabel("Opens", center);
  placeLabel->setGeometry(12, 92, 150, 18);
  cbcenterplace = new QComboBox(center);
  cbcenterplace->setObjectName("cbcenterplace");
  // The order has to match the numbers of ViewOptions::CenterPlace, because ShowValues and Values
  // cast directly between index and enumerator.
  cbcenterplace->addItems({"Over the map", "Below the map", "Where it was left"});
  cbcenterplace->setGeometry(167, 90, 160, 22);

  auto* window = new QGroupBox("Window", this);
  window->setGeometry(8, 288, 575, 60);
  chkfill = check(window, "chkfill", "The map fills its window", 12, 24);
  chkscalebar = check(window, "chkscalebar", "Scale bar in metres", 300, 24);
}

void ViewTab::ShowValues(const ViewOptions& o) {
  shown_ = o;
  chklabels->setChecked(o.labels);
  chkheading->setChecked(o.heading);
  // A spin box clamps to its range, so a number above the limit comes back from Values as the
  // limit.
  edtrail->setValue(o.trailPoints);
  edstale->setValue(o.staleSeconds);
  chkstamps->setChecked(o.timeStamps);
  edquiet->setValue(o.alertQuietSeconds);
  chkchannels->setChecked(o.channelStrip);
  cbcenterplace->setCurrentIndex(static_cast<int>(o.centerPlace));
  chkfill->setChecked(o.fillWindow);
  chkscalebar->setChecked(o.scaleBar);
  chkclusters->setChecked(o.clusters);
}

ViewOptions ViewTab::Values() const {
  ViewOptions o = shown_;
  o.labels = chklabels->isChecked();
  o.heading = chkheading->isChecked();
  o.trailPoints = edtrail->value();
  o.staleSeconds = edstale->value();
  o.timeStamps = chkstamps->isChecked();
  o.alertQuietSeconds = edquiet->value();
  o.channelStrip = chkchannels->isChecked();
  // The index is -1 when nothing is selected, as after an index outside the list; max turns that
  // into 0, the first place.
  o.centerPlace = static_cast<ViewOptions::CenterPlace>(std::max(0, cbcenterplace->currentIndex()));
  o.fillWindow = chkfill->isChecked();
  o.scaleBar = chkscalebar->isChecked();
  o.clusters = chkclusters->isChecked();
  return o;
}

}  // namespace orvanta
