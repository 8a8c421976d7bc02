// The things the control owns and finds again by name: scene objects,
// channels. They are kept in the order they were made (painting, hit tests
// and sends follow it) and indexed by name, so a record finds its object in
// O(1). A name is unique: adding or renaming to a name another item holds
// throws DuplicateNameError, which is how "this object exists already" is
// told apart from "make it". An empty name is allowed for any number of
// items and is never indexed.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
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
    if (!name.empty() && index_.count(name)) throw DuplicateNameError(name);
    T* raw = item.get();
    items_.push_back(std::move(item));
    if (!name.empty()) index_.emplace(name, raw);
    return *raw;
  }

  // Renames an owned item; throws DuplicateNameError and keeps the old name
  // when the new one is taken by another item.
  void rename(T& item, const std::string& newName) {
    const std::string oldName = item.componentName();
    if (oldName == newName) return;
    if (!newName.empty() && index_.count(newName)) throw DuplicateNameError(newName);
    if (!oldName.empty()) index_.erase(oldName);
    item.setComponentName(newName);
    if (!newName.empty()) index_.emplace(newName, &item);
  }

  // Looks up by any string-like name without building a std::string.
  T* find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
  }
  bool contains(std::string_view name) const { return index_.find(name) != index_.end(); }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T& at(size_t i) const { return *items_[i]; }

  // Iteration in creation order.
  typename Items::const_iterator begin() const { return items_.begin(); }
  typename Items::const_iterator end() const { return items_.end(); }

  void clear() {
    index_.clear();
    items_.clear();
  }

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };

  Items items_;
  std::unordered_map<std::string, T*, NameHash, std::equal_to<>> index_;
};

}  // namespace orvanta
