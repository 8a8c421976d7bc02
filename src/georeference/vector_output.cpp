/*
 * Builds a vector file under a working name and moves it to its final path only on success. The
 * caller's callback fills the dataset between creation and closing. Errors are gathered in order
 * of preference: the callback's text, GDAL's last message, then a general sentence.
 */
#include "georeference/vector_output.h"

#include <cpl_error.h>

#include <filesystem>

namespace orvanta {

bool WriteVectorFile(const std::string& path, const std::vector<const char*>& drivers,
                     const std::string& partSuffix,
                     const std::function<bool(GDALDatasetH, OGRSpatialReferenceH, std::string&)>& fill,
                     std::string& error) {
  GDALAllRegister();
  GDALDriverH driver = nullptr;
  for (const char* name : drivers)
    if (!driver) driver = GDALGetDriverByName(name);
  if (!driver) {
    error = std::string("GDAL has no ") + drivers.front() + " driver";
    return false;
  }
  const std::string part = path + partSuffix;
  std::error_code ignored;
  std::filesystem::remove(part, ignored);
  CPLPushErrorHandler(CPLQuietErrorHandler);
  // Clears older errors so that the check after closing sees only those raised by this write.
  CPLErrorReset();
  bool ok = false;
  {
    GDALDatasetH ds = GDALCreate(driver, part.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    OSRSetWellKnownGeogCS(wgs84, "WGS84");
    OSRSetAxisMappingStrategy(wgs84, OAMS_TRADITIONAL_GIS_ORDER);
    ok = ds && fill(ds, wgs84, error);
    if (ds) GDALClose(ds);  // the driver writes the file out here
    OSRDestroySpatialReference(wgs84);
  }
  // Closing flushes the data and can fail after the callback has succeeded; that shows only in
  // GDAL's last error.
  if (ok && CPLGetLastErrorType() >= CE_Failure) ok = false;
  if (ok) {
    // The rename must follow the close, or an unfinished file could replace the old one.
    std::filesystem::rename(part, path, ignored);
    if (ignored) {
      error = ignored.message();
      ok = false;
    }
  }
  if (!ok) {
    if (error.empty()) error = CPLGetLastErrorMsg();
    if (error.empty()) error = "the file can't be written";
    std::filesystem::remove(part, ignored);
  }
  CPLPopErrorHandler();
  return ok;
}

}  // namespace orvanta
