#include "base/component_registry.h"

#include <gtest/gtest.h>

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
