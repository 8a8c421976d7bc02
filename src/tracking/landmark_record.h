// What the landmark dialog makes of its fields when accepted: the record of
// a user landmark (type 100) without position, map or identifier, which the
// placement adds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tracking/wire_records.h"

namespace orvanta {

inline constexpr const char* kMissingDistanceMessage = "Missing value: overtaking \"distance\" to landmark.";
inline constexpr const char* kDefaultLandmarkDescription = "USER LANDMARK";

// The texts of the dialog's edits, code page 1252.
struct LandmarkEntries {
  std::string description;
  std::string distance;
  std::string status;
  std::string user1, user2, user3;  // the three user integers
  std::string user4, user5;         // user texts 1 and 2
  std::vector<std::string> user6Lines;  // the memo, line by line
};

// The description the record gets: the text, or "USER LANDMARK" when it is
// blank.
std::string LandmarkDescription(const std::string& entered);

// Nothing when the distance is not an integer (the dialog then shows
// kMissingDistanceMessage and stays open). Blank numbers give 0; the memo's
// lines are joined with nothing between them. Line breaks and NULs become
// blanks so that every text stays one line of the object file.
std::optional<DataRecord> LandmarkRecordFrom(const LandmarkEntries& entries);

}  // namespace orvanta
