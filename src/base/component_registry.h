// The things the control owns and finds again by name: scene objects,
// channels. They are kept in the order they were made (painting, hit tests
// and sends follow it) and indexed by name, so a record finds its object in
// O(1). A name is unique: adding or renaming to a name another item holds
// throws DuplicateNameError, which is how "this object exists already" is
// told apart from "make it". An empty name is allowed for any number of
// items and is never indexed.
//
// The index is open addressing over slots of eight bytes: the name's hash
// and the item's place in the creation order (items are never taken out
// one by one, so places hold). Ten thousand names take 256 KB of slots,
// which stay in the processor's cache under a flood of records: a lookup
// reads one slot, the item's pointer and then the item, which the caller
// reads next anyway.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

class DuplicateNameError : public std::runtime_error {
 public:
  explicit DuplicateNameError(const std::string& name)
      : std::runtime_error("A component named " + name + " already exists.") {}
};

// T must provide `const std::string& componentName() const` and
// `void setComponentName(std::string)`; the registry is the only caller of
// the setter so that the index always matches.
template <class T>
class ComponentRegistry {
 public:
  using Items = std::vector<std::unique_ptr<T>>;

  T& add(std::unique_ptr<T> item) {
    const std::string& name = item->componentName();
    if (!name.empty() && contains(name)) throw DuplicateNameError(name);
    T* raw = item.get();
    items_.push_back(std::move(item));
    if (!name.empty()) insert(items_.size() - 1);
    return *raw;
  }

  // Renames an owned item; throws DuplicateNameError and keeps the old name
  // when the new one is taken by another item.
  void rename(T& item, const std::string& newName) {
    const std::string oldName = item.componentName();
    if (oldName == newName) return;
    if (!newName.empty() && contains(newName)) throw DuplicateNameError(newName);
    // An indexed item's place comes from its slot; an unnamed one's from a walk.
    const std::size_t place = oldName.empty() ? placeOf(item) : erase(item);
    item.setComponentName(newName);
    if (!newName.empty()) insert(place);
  }

  // Looks up by any string-like name without building a std::string.
  T* find(std::string_view name) const {
    if (slots_.empty() || name.empty()) return nullptr;
    const std::uint32_t h = hashOf(name);
    for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
      const Slot s = slots_[i];
      if (!s.item) return nullptr;
      if (s.hash == h) {
        T* item = items_[s.item - 1].get();
        if (item->componentName() == name) return item;
      }
    }
  }
  bool contains(std::string_view name) const { return find(name) != nullptr; }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T& at(size_t i) const { return *items_[i]; }

  // Iteration in creation order.
  typename Items::const_iterator begin() const { return items_.begin(); }
  typename Items::const_iterator end() const { return items_.end(); }

  void clear() {
    slots_.clear();
    indexed_ = 0;
    items_.clear();
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;  // its low bits are the slot the probe starts at
    std::uint32_t item = 0;  // the item's place in items_ plus one; 0: empty
  };

  static std::uint32_t hashOf(std::string_view name) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
  }
  std::size_t mask() const { return slots_.size() - 1; }

  std::size_t placeOf(const T& item) const {
    const auto at = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == &item; });
    if (at == items_.end()) throw std::logic_error("renaming an item the registry does not own");
    return static_cast<std::size_t>(at - items_.begin());
  }

  void insert(std::size_t place) {
    // At most half full, so probes stay short.
    if ((indexed_ + 1) * 2 > slots_.size()) grow();
    this->place({hashOf(items_[place]->componentName()), static_cast<std::uint32_t>(place + 1)});
    ++indexed_;
  }

  void place(Slot slot) {
    std::size_t i = slot.hash & mask();
    while (slots_[i].item) i = (i + 1) & mask();
    slots_[i] = slot;
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(16, old.size() * 2), Slot{});
    for (const Slot& s : old)
      if (s.item) place(s);
  }

  // Takes the item out under its current name and gives its place; the
  // slots after it that probed past it move back, so no lookup ever stops
  // short.
  std::size_t erase(const T& item) {
    std::size_t i = hashOf(item.componentName()) & mask();
    for (;; i = (i + 1) & mask()) {
      if (!slots_[i].item) throw std::logic_error("renaming an item the registry does not own");
      if (items_[slots_[i].item - 1].get() == &item) break;
    }
    const std::size_t place = slots_[i].item - 1;
    slots_[i] = Slot{};
    --indexed_;
    for (std::size_t j = (i + 1) & mask(); slots_[j].item; j = (j + 1) & mask()) {
      const std::size_t home = slots_[j].hash & mask();
      // Slot j may move to the hole at i when its home is not in (i, j].
      const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (between) continue;
      slots_[i] = slots_[j];
      slots_[j] = Slot{};
      i = j;
    }
    return place;
  }

  Items items_;
  std::vector<Slot> slots_;  // a power of two long
  std::size_t indexed_ = 0;
};

}  // namespace orvanta
