#include "dxf/entity.h"

#include <cctype>
#include <cmath>

namespace orvanta::dxf {

void ocs_axes(const Coord3& n, Coord3& ax, Coord3& ay) {
  constexpr double limit = 1.0 / 64.0;
  const Coord3& w = (std::fabs(n.x) < limit && std::fabs(n.y) < limit) ? world_y_axis : world_z_axis;
  ax = unit_vector(cross_product(w, n));
  ay = unit_vector(cross_product(n, ax));
}

std::string DXF_Entity::type_word() const {
  std::string word = class_name();
  if (!word.empty()) word.pop_back();  // "Point_" -> "Point"
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

void DXF_Entity::build_ocs(const Coord3& extrusion) {
  if (same_coord(extrusion, world_z_axis)) {
    ocs_.reset();
    return;
  }
  Coord3 ax, ay;
  ocs_axes(extrusion, ax, ay);
  ocs_ = std::make_unique<Matrix44>(axes_matrix(ax, ay, extrusion));
}

Coord3 DXF_Entity::extrusion() const {
  if (!ocs_) return world_z_axis;
  return Coord3{ocs_->at(2, 0), ocs_->at(2, 1), ocs_->at(2, 2)};
}

void DXF_Entity::bind_block_list(Entity_List*) {}

void DXF_Entity::assign_colour_number(int32_t number) {
  colour_number_ = number;
  colour_ = aci_colour(number);
}

}  // namespace orvanta::dxf
