/*
 * Turns the dialog's texts into a landmark record. Only the distance can refuse the record; a
 * status or user integer that does not convert falls back to 0.
 */
#include "tracking/landmark_record.h"

#include "settings/object_types.h"
#include "base/number_format.h"

namespace orvanta {

namespace {

std::string oneLine(std::string text) {
  // Characters are replaced, not removed, so the length stays the same and a CR LF pair becomes
  // two spaces.
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return text;
}

// Blank as a trim sees it: nothing but spaces and control characters.
bool blank(const std::string& text) {
  // The cast matters where char is signed: an accented letter such as 0xE9 would be negative there
  // and count as blank.
  for (char c : text)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

}  // namespace

std::string LandmarkDescription(const std::string& entered) {
  return blank(entered) ? kDefaultLandmarkDescription : entered;
}

std::optional<DataRecord> LandmarkRecordFrom(const LandmarkEntries& e) {
  DataRecord r;
  if (!parseInt32(e.distance, r.distance)) return std::nullopt;
  r.id = 0;
  r.type = kLandmarkType;
  r.status = strToIntDef(e.status, 0);
  r.landmark = true;
  r.description = oneLine(LandmarkDescription(e.description));
  r.x = "0";
  r.y = "0";
  r.z = "0";
  r.velocity = "0";
  r.userInt1 = strToIntDef(e.user1, 0);
  r.userInt2 = strToIntDef(e.user2, 0);
  r.userInt3 = strToIntDef(e.user3, 0);
  r.userText1 = oneLine(e.user4);
  r.userText2 = oneLine(e.user5);
  std::string joined;
  for (const std::string& line : e.user6Lines) joined += line;
  r.userText3 = oneLine(std::move(joined));
  return r;
}

}  // namespace orvanta
