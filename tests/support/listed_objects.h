// Scene objects without a map control, for what lists them (the find
// dialog and its rows): a registry filled by type, id, description and map.
#pragma once

#include <memory>
#include <string>

#include "base/component_registry.h"
#include "tracking/scene_object.h"

namespace orvanta::test {

struct ListedObjects {
  ComponentRegistry<TObjetoEscena> registry;
  // Named as the control names it unless `name` is given.
  void add(int type, int id, const std::string& description, const std::string& map = "",
           const std::string& name = "") {
    DataRecord r;
    r.type = type;
    r.id = id;
    r.description = description;
    r.map = map;
    auto object = std::make_unique<TObjetoEscena>(false, r, "/nonexistent/");
    object->setComponentName(name.empty() ? TObjetoEscena::ObjectName(type, id) : name);
    registry.add(std::move(object));
  }
};

}  // namespace orvanta::test
