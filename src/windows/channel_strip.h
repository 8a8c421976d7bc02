// The channel strip at the top of the messages center: one row per server
// channel with its kind, address, state, records per second over the last
// five seconds and the time of its last record. The widget only shows what
// it is given; the rates come from RecordRates, sampled once a second.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "channels/channel_status.h"

class QGridLayout;
class QLabel;

namespace orvanta {

struct ChannelStripEntry {
  ChannelStatus channel;
  double perSecond = 0;
};

// Records per second of each channel over its last kSlots samples. Sample
// is called about once a second with the channels' running counts; each
// slot holds the records and the time between two samples.
class RecordRates {
 public:
  static constexpr int kSlots = 5;
  std::vector<ChannelStripEntry> Sample(const std::vector<ChannelStatus>& channels, std::int64_t nowMs);

 private:
  struct Ring {
    std::uint64_t lastCount = 0;
    std::int64_t lastMs = 0;
    std::array<std::uint64_t, kSlots> records{};
    std::array<std::int64_t, kSlots> ms{};
    int next = 0;
  };
  std::unordered_map<std::string, Ring> rings_;
};

// The texts of one row: kind and address, state, rate, last record.
std::array<QString, 4> ChannelStripCells(const ChannelStripEntry& entry);

class ChannelStrip : public QWidget {
 public:
  explicit ChannelStrip(QWidget* parent);
  void SetEntries(const std::vector<ChannelStripEntry>& entries);
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // A row's cells joined by two blanks (tests, tools).
  QString RowText(int row) const;
  // Height the rows take (0 without channels).
  int RowsHeight() const;

  static constexpr int kRowHeight = 16;

 private:
  QGridLayout* grid_ = nullptr;
  std::vector<std::array<QLabel*, 4>> rows_;
};

}  // namespace orvanta
