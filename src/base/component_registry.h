// The things the control owns and finds again by name: scene objects,
// channels. They are kept in the order they were made (painting, hit tests
// and sends follow it) and indexed by name, so a record finds its object in
// O(1). A name is unique: adding or renaming to a name another item holds
// throws DuplicateNameError, which is how "this object exists already" is
// told apart from "make it". An empty name is allowed for any number of
// items and is never indexed.
//
// The index is open addressing over (hash, name, item) slots, the name
// being the item's own: a lookup reads one slot and then the item it finds,
// which the caller reads next anyway, so a record costs one cache line more
// than the object it moves.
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
    if (!name.empty()) insert(raw);
    return *raw;
  }

  // Renames an owned item; throws DuplicateNameError and keeps the old name
  // when the new one is taken by another item.
  void rename(T& item, const std::string& newName) {
    const std::string oldName = item.componentName();
    if (oldName == newName) return;
    if (!newName.empty() && contains(newName)) throw DuplicateNameError(newName);
    if (!oldName.empty()) erase(item);
    item.setComponentName(newName);
    if (!newName.empty()) insert(&item);
  }

  // Looks up by any string-like name without building a std::string.
  T* find(std::string_view name) const {
    if (slots_.empty() || name.empty()) return nullptr;
    const std::size_t h = hashOf(name);
    for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (!s.item) return nullptr;
      if (s.hash == h && *s.name == name) return s.item;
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
    std::size_t hash = 0;
    const std::string* name = nullptr;  // the item's own, renamed only through here
    T* item = nullptr;                  // nullptr: empty
  };

  static std::size_t hashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }
  std::size_t mask() const { return slots_.size() - 1; }

  void insert(T* item) {
    // At most half full, so probes stay short.
    if ((indexed_ + 1) * 2 > slots_.size()) grow();
    place({hashOf(item->componentName()), &item->componentName(), item});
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

  // Takes the item out under its current name; the slots after it that
  // probed past it move back, so no lookup ever stops short.
  void erase(const T& item) {
    const std::size_t h = hashOf(item.componentName());
    std::size_t i = h & mask();
    while (slots_[i].item != &item) i = (i + 1) & mask();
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
  }

  Items items_;
  std::vector<Slot> slots_;  // a power of two long
  std::size_t indexed_ = 0;
};

}  // namespace orvanta
