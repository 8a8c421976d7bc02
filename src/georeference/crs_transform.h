// Coordinates from one reference system to another, through PROJ. A system
// is written as users write it: "EPSG:4326", a PROJ string, or WKT as GIS
// tools leave it in a .prj file.
#pragma once

#include <memory>
#include <span>
#include <string>

namespace orvanta {

class CrsTransform {
 public:
  // Null, with `error` saying which definition failed or that no operation
  // leads from one system to the other.
  static std::unique_ptr<CrsTransform> Create(const std::string& from, const std::string& to, std::string& error);
  ~CrsTransform();
  CrsTransform(const CrsTransform&) = delete;
  CrsTransform& operator=(const CrsTransform&) = delete;

  // Transforms the points in place, X as longitude or easting whatever axis
  // order the systems declare. A point that is not finite, lies outside
  // the area where the target system is used (when the source is in
  // degrees), or does not transform, comes out as NaN in both.
  void Transform(std::span<double> x, std::span<double> y) const;
  // The other way, target to source; points that don't transform come out
  // as NaN.
  void TransformBack(std::span<double> x, std::span<double> y) const;
  bool SourceIsGeographic() const { return sourceGeographic_; }
  // True when the target system is in degrees (distances on it are
  // measured on the ellipsoid).
  bool TargetIsGeographic() const { return targetGeographic_; }

 private:
  struct Handles;
  explicit CrsTransform(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
  bool sourceGeographic_ = false;
  bool targetGeographic_ = false;
  // The target's area of use in degrees, checked when the source is in
  // degrees; west > east when it crosses the antimeridian.
  double west_ = -180, south_ = -90, east_ = 180, north_ = 90;
};

}  // namespace orvanta
