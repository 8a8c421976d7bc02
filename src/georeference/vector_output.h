// Writing a vector file through GDAL the way every writer here does: into
// a file beside it, renamed over it only once whole, so that a failed write
// leaves the old file (or none) and no half file. For the writers of this
// folder only: their callers never see GDAL's types.
#pragma once

#include <gdal.h>
#include <ogr_srs_api.h>

#include <functional>
#include <string>
#include <vector>

namespace orvanta {

// Creates `path` + `partSuffix` with the driver (the first of `drivers`
// GDAL has), hands it and a WGS84 system (longitude first) to `fill`, and
// puts it in place. False, with `error` saying why, when anything fails;
// GDAL's complaints come back there, not on the terminal.
bool WriteVectorFile(const std::string& path, const std::vector<const char*>& drivers,
                     const std::string& partSuffix,
                     const std::function<bool(GDALDatasetH, OGRSpatialReferenceH wgs84, std::string& error)>& fill,
                     std::string& error);

}  // namespace orvanta
