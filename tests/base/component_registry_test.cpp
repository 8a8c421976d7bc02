/*
 * Checks that a registry of named items keeps creation order, refuses a name already taken and
 * finds items by name after renames. Items with an empty name are exempt: several may exist, and a
 * search for the empty name finds none. The first test walks through small fixed cases; the second
 * compares thousands of random renames with a std::map kept in step.
 */
#include "base/component_registry.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace orvanta;

namespace {
struct Item {
  explicit Item(std::string n) : name(std::move(n)) {}
  const std::string& componentName() const { return name; }
  void setComponentName(std::string n) { name = std::move(n); }
  std::string name;
};
}  // namespace

TEST(ComponentRegistry, OrderUniquenessAndRename) {
  ComponentRegistry<Item> reg;
  reg.add(std::make_unique<Item>("b"));
  reg.add(std::make_unique<Item>("a"));
  reg.add(std::make_unique<Item>(""));
  reg.add(std::make_unique<Item>(""));
  // The refused item is not kept, so the size stays 4.
  EXPECT_THROW(reg.add(std::make_unique<Item>("a")), DuplicateNameError);
  ASSERT_EQ(reg.size(), 4u);
  EXPECT_EQ(reg.at(0).name, "b");
  EXPECT_EQ(reg.at(1).name, "a");

  Item& b = *reg.find("b");
  EXPECT_THROW(reg.rename(b, "a"), DuplicateNameError);
  EXPECT_EQ(b.name, "b");
  reg.rename(b, "c");
  EXPECT_EQ(reg.find("b"), nullptr);
  EXPECT_EQ(reg.find("c"), &b);
  EXPECT_EQ(&reg.at(0), &b);  // a rename keeps the creation order
  reg.add(std::make_unique<Item>("b"));  // the old name is free again
  EXPECT_EQ(reg.size(), 5u);
}

// Renames in random order (to new names, to empty and back) against a plain
// map: every name finds its item and no other, whatever the index moved.
TEST(ComponentRegistry, FindsEveryNameThroughManyRenames) {
  ComponentRegistry<Item> reg;
  std::map<std::string, Item*> model;
  for (int i = 0; i < 3000; ++i) {
    Item& item = reg.add(std::make_unique<Item>("object " + std::to_string(i)));
    model[item.name] = &item;
  }
  // The fixed seed repeats the same sequence in each run.
  std::mt19937 random(7);
  for (int step = 0; step < 20000; ++step) {
    Item& item = reg.at(random() % reg.size());
    const std::string newName = random() % 4 == 0 ? "" : "renamed " + std::to_string(random() % 5000);
    // Also true when the item already has newName, so renaming an item to its own name is expected
    // to throw as well.
    if (!newName.empty() && model.count(newName)) {
      EXPECT_THROW(reg.rename(item, newName), DuplicateNameError);
      continue;
    }
    // Has to come before the rename, which overwrites the old name.
    if (!item.name.empty()) model.erase(item.name);
    reg.rename(item, newName);
    if (!newName.empty()) model[newName] = &item;
  }
  for (const auto& [name, item] : model) ASSERT_EQ(reg.find(name), item) << name;
  // Covers the names in use and those given up or never given, which must yield nullptr.
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "renamed " + std::to_string(i);
    EXPECT_EQ(reg.find(name), model.count(name) ? model[name] : nullptr) << name;
  }
  EXPECT_EQ(reg.find(""), nullptr);
}
