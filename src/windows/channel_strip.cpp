/*
 * Turns the running record counts of the channels into rates and shows them as rows of four
 * labels. RecordRates::Sample takes the counts with a clock reading and returns entries that pair
 * a status with its rate; ChannelStripCells formats an entry, and SetEntries puts the texts into
 * the grid. The rings live on between calls, so one RecordRates object has to see the successive
 * samples, while the strip itself keeps only its labels.
 */
#include "windows/channel_strip.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <numeric>

namespace orvanta {

// The rings are found by channel name, so names must differ: two channels with one name would mix
// their counts in one ring.
std::vector<ChannelStripEntry> RecordRates::Sample(const std::vector<ChannelStatus>& channels, std::int64_t nowMs) {
  std::vector<ChannelStripEntry> entries;
  entries.reserve(channels.size());
  for (const ChannelStatus& channel : channels) {
    auto [it, added] = rings_.try_emplace(channel.name);
    Ring& ring = it->second;
    // The first sight of a channel only stores a base to count from. A call with the same or an
    // earlier clock adds no slot, so a slot's time is above zero.
    if (!added && nowMs > ring.lastMs) {
      // A count below the last one means the channel began counting anew; subtracting would wrap
      // the unsigned value, so the slot gets 0.
      ring.records[ring.next] = channel.records >= ring.lastCount ? channel.records - ring.lastCount : 0;
      ring.ms[ring.next] = nowMs - ring.lastMs;
      ring.next = (ring.next + 1) % kSlots;
    }
    // The base moves only together with a slot, so records seen in a call that adds none are
    // counted by the next one that does.
    if (added || nowMs > ring.lastMs) {
      ring.lastCount = channel.records;
      ring.lastMs = nowMs;
    }
    const std::uint64_t records = std::accumulate(ring.records.begin(), ring.records.end(), std::uint64_t{0});
    const std::int64_t ms = std::accumulate(ring.ms.begin(), ring.ms.end(), std::int64_t{0});
    // Slots not yet filled add 0 to both sums, so the rate holds from the second sample on: 10 and
    // 20 records over 1000 ms each give 30 * 1000 / 2000 = 15.0.
    entries.push_back({channel, ms > 0 ? static_cast<double>(records) * 1000.0 / static_cast<double>(ms) : 0.0});
  }
  return entries;
}

std::array<QString, 4> ChannelStripCells(const ChannelStripEntry& entry) {
  const ChannelStatus& c = entry.channel;
  std::array<QString, 4> cells;
  const QString host = QString::fromStdString(c.host);
  // The TCP table names servers the control connects to; a UDP line names
  // the port the control listens on and the server it answers.
  if (c.kind == ChannelRef::Kind::Tcp)
    cells[0] = QString("TCP client %1:%2").arg(host).arg(c.port);
  else if (c.kind == ChannelRef::Kind::Receiver)
    cells[0] = QString("gpsd %1:%2").arg(host).arg(c.port);
  else
    cells[0] = QString("UDP server %1 for %2:%3").arg(c.port).arg(host).arg(c.remotePort);
  switch (c.state) {
    case ChannelStatus::State::Connected: cells[1] = "connected"; break;
    case ChannelStatus::State::Connecting: cells[1] = "connecting"; break;
    case ChannelStatus::State::Reconnecting: cells[1] = QString("reconnecting in %1 s").arg(c.retrySeconds); break;
    case ChannelStatus::State::Listening: cells[1] = "listening"; break;
    case ChannelStatus::State::PortBusy: cells[1] = "port busy"; break;
  }
  // One decimal below 10 keeps slow channels readable: 0.4 shows as "0.4", 12.4 as "12".
  cells[2] = QString("%1 rec/s").arg(entry.perSecond, 0, 'f', entry.perSecond < 10 ? 1 : 0);
  cells[3] = c.lastRecordMs > 0
                 ? "last " + QDateTime::fromMSecsSinceEpoch(c.lastRecordMs).toString("hh:mm:ss")
                 : QString("no records yet");
  return cells;
}

ChannelStrip::ChannelStrip(QWidget* parent) : QWidget(parent) {
  setObjectName("channelStrip");
  // Without this a child widget would not paint the Window colour set below.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xe8, 0xee, 0xf8));
  setPalette(pal);
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(6, 2, 6, 2);
  grid_->setHorizontalSpacing(12);
  grid_->setVerticalSpacing(0);
}

void ChannelStrip::SetEntries(const std::vector<ChannelStripEntry>& entries) {
  // Rows go and come at the end only, so the labels in use stay and just get new texts. Deleting a
  // label also takes it out of the grid.
  while (rows_.size() > entries.size()) {
    for (QLabel* label : rows_.back()) delete label;
    rows_.pop_back();
  }
  while (rows_.size() < entries.size()) {
    const int row = static_cast<int>(rows_.size());
    std::array<QLabel*, 4> labels{};
    for (int column = 0; column < 4; ++column) {
      labels[column] = new QLabel(this);
      labels[column]->setFixedHeight(kRowHeight);
      grid_->addWidget(labels[column], row, column, column == 2 ? Qt::AlignRight : Qt::AlignLeft);
    }
    rows_.push_back(labels);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::array<QString, 4> cells = ChannelStripCells(entries[i]);
    for (int column = 0; column < 4; ++column) rows_[i][column]->setText(cells[column]);
  }
}

QString ChannelStrip::RowText(int row) const {
  QStringList cells;
  for (const QLabel* label : rows_.at(static_cast<std::size_t>(row))) cells << label->text();
  return cells.join("  ");
}

// The 4 is the grid's top and bottom margin of 2 each: three rows take 3 * 16 + 4 = 52.
int ChannelStrip::RowsHeight() const { return rows_.empty() ? 0 : rowCount() * kRowHeight + 4; }

}  // namespace orvanta
