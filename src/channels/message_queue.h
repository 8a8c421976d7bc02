// Messages gathered to go out together, each kept whole: the replies of a
// batch, a replay's records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace orvanta {

class MessageQueue {
 public:
  void add(std::span<const std::uint8_t> bytes) {
    parts_.push_back({bytes_.size(), bytes.size()});
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  bool empty() const { return parts_.empty(); }
  std::size_t count() const { return parts_.size(); }
  std::span<const std::uint8_t> part(std::size_t i) const {
    return std::span<const std::uint8_t>(bytes_.data() + parts_[i].first, parts_[i].second);
  }
  // Every message, one after the other (a stream).
  std::span<const std::uint8_t> all() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::pair<std::size_t, std::size_t>> parts_;
};

}  // namespace orvanta
