/*
 * Converts coordinate pairs in place between two coordinate systems with PROJ. Create() builds the
 * operation and notes whether the source is geographic and where the target is meant to be used;
 * Transform() rejects pairs by these before converting, while TransformBack() converts without
 * such a test. A pair that fails has NaN in both values, so a point is either whole or absent. One
 * object must not serve two threads at once, as its calls share a PROJ context.
 */
#include "georeference/crs_transform.h"

#include <proj.h>

#include <cmath>
#include <limits>

namespace orvanta {

// Owns the PROJ objects, so an early return from Create() frees what was made up to there; null
// members are skipped. The context goes last, as the others live in it.
struct CrsTransform::Handles {
  PJ_CONTEXT* context = nullptr;
  PJ* source = nullptr;
  PJ* target = nullptr;
  PJ* operation = nullptr;
  ~Handles() {
    for (PJ* p : {operation, target, source})
      if (p) proj_destroy(p);
    if (context) proj_context_destroy(context);
  }
};

namespace {

bool isGeographic(PJ* crs) {
  const PJ_TYPE type = proj_get_type(crs);
  return type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS || type == PJ_TYPE_GEOGRAPHIC_CRS;
}

std::string lastError(PJ_CONTEXT* context) {
  const char* text = proj_context_errno_string(context, proj_context_errno(context));
  return text ? text : "unknown error";
}

}  // namespace

CrsTransform::CrsTransform(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
CrsTransform::~CrsTransform() = default;

std::unique_ptr<CrsTransform> CrsTransform::Create(const std::string& from, const std::string& to,
                                                   std::string& error) {
  auto h = std::make_unique<Handles>();
  h->context = proj_context_create();
  if (!h->context) {
    error = "PROJ could not start";
    return nullptr;
  }
  // Never fetch grids from the network: the control runs where there is none.
  proj_context_set_enable_network(h->context, 0);
  // PROJ's own messages go nowhere; failures are told through `error`.
  proj_log_level(h->context, PJ_LOG_NONE);
  // The result goes straight into the member passed as crs, so an object that turns out to be no
  // coordinate system is freed as well.
  auto read = [&](const std::string& definition, PJ*& crs) {
    // A PROJ string as users write it ("+proj=utm +zone=30 ...") names a
    // system only with +type=crs.
    std::string text = definition;
    if (text.rfind("+proj=", 0) == 0 && text.find("+type=crs") == std::string::npos) text += " +type=crs";
    crs = text.empty() ? nullptr : proj_create(h->context, text.c_str());
    if (crs && proj_is_crs(crs)) return true;
    error = "The coordinate system \"" + definition.substr(0, 80) + (definition.size() > 80 ? "..." : "") +
            "\" can't be read: " + (crs ? std::string("it is not a coordinate system") : lastError(h->context));
    return false;
  };
  if (!read(from, h->source) || !read(to, h->target)) return nullptr;
  PJ* raw = proj_create_crs_to_crs_from_pj(h->context, h->source, h->target, nullptr, nullptr);
  if (!raw) {
    error = "No transformation leads from \"" + from.substr(0, 80) + "\" to \"" + to.substr(0, 80) + "\"";
    return nullptr;
  }
  // Longitude or easting first, whatever the systems declare.
  h->operation = proj_normalize_for_visualization(h->context, raw);
  // The normalised operation is an object of its own, so the first one is released here, before
  // the test for failure.
  proj_destroy(raw);
  if (!h->operation) {
    error = "No transformation leads from \"" + from.substr(0, 80) + "\" to \"" + to.substr(0, 80) + "\"";
    return nullptr;
  }
  std::unique_ptr<CrsTransform> t(new CrsTransform(std::move(h)));
  t->sourceGeographic_ = isGeographic(t->handles_->source);
  t->targetGeographic_ = isGeographic(t->handles_->target);
  double west = 0, south = 0, east = 0, north = 0;
  // PROJ reports -1000 for bounds it doesn't know; the limits then keep their initial values.
  if (proj_get_area_of_use(t->handles_->context, t->handles_->target, &west, &south, &east, &north, nullptr) &&
      west > -1000) {
    t->west_ = west;
    t->south_ = south;
    t->east_ = east;
    t->north_ = north;
  }
  return t;
}

void CrsTransform::Transform(std::span<double> x, std::span<double> y) const {
  // Values beyond the shorter span stay untouched.
  const std::size_t n = std::min(x.size(), y.size());
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i = 0; i < n; ++i) {
    bool usable = std::isfinite(x[i]) && std::isfinite(y[i]);
    // The area of use is given in degrees, so only a geographic source can be compared with it.
    if (usable && sourceGeographic_) {
      // An area across the 180th meridian has its west above its east: from 170 to -170, the
      // longitudes 175 and -175 pass and 0 doesn't.
      const bool inLongitude = west_ <= east_ ? x[i] >= west_ && x[i] <= east_ : x[i] >= west_ || x[i] <= east_;
      usable = std::fabs(y[i]) <= 90 && std::fabs(x[i]) <= 180 && inLongitude && y[i] >= south_ && y[i] <= north_;
    }
    // The pair keeps its place, so the results still match the caller's indexes.
    if (!usable) x[i] = y[i] = kNaN;
  }
  proj_trans_generic(handles_->operation, PJ_FWD, x.data(), sizeof(double), n, y.data(), sizeof(double), n,
                     nullptr, 0, 0, nullptr, 0, 0);
  // PROJ marks a failed point with an infinite value; it becomes NaN, like the pairs rejected
  // before the call.
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) x[i] = y[i] = kNaN;
}

// Takes target coordinates and leaves source coordinates in the same spans, longitude or easting
// first in both.
void CrsTransform::TransformBack(std::span<double> x, std::span<double> y) const {
  const std::size_t n = std::min(x.size(), y.size());
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  proj_trans_generic(handles_->operation, PJ_INV, x.data(), sizeof(double), n, y.data(), sizeof(double), n,
                     nullptr, 0, 0, nullptr, 0, 0);
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) x[i] = y[i] = kNaN;
}

}  // namespace orvanta
