/*
 * Turns the lines of a session log into one track per object and readies those tracks for a map
 * file. ReadSessionBegin comes first, since its result gives ReadSessionTracks both the UTC base
 * for each point's time and the clock of the day that the filter's range is tested against.
 * ReadSessionTracks groups positions by type and id, and TracksInWgs84 then converts the finished
 * columns. Functions that can't read their text return an empty optional.
 */
#include "tracking/session_tracks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

#include "base/cp1252.h"
#include "tracking/scene_object.h"
#include "tracking/session_reader.h"

namespace orvanta {

std::optional<SessionBegin> ReadSessionBegin(const std::vector<std::string>& lines) {
  constexpr std::string_view kBegin = "ORVANTA BEGIN SESSION:";
  for (const std::string& line : lines) {
    if (line.rfind(kBegin, 0) != 0) continue;
    std::tm local{};
    if (std::sscanf(line.c_str() + kBegin.size(), " %d/%d/%d %d:%d:%d", &local.tm_mday, &local.tm_mon,
                    &local.tm_year, &local.tm_hour, &local.tm_min, &local.tm_sec) != 6)
      return std::nullopt;
    // Worked out before mktime, which may rewrite the fields, for instance when the hour falls in
    // a daylight saving gap. 18:30:00 gives 66600.
    const int secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    local.tm_mon -= 1;
    local.tm_year -= 1900;
    local.tm_isdst = -1;  // as the machine's zone had it that day
    const std::time_t utc = std::mktime(&local);
    if (utc == static_cast<std::time_t>(-1)) return std::nullopt;
    return SessionBegin{static_cast<std::int64_t>(utc), secondOfDay};
  }
  return std::nullopt;
}

std::vector<Track> TracksInWgs84(std::vector<SessionTrack> tracks, const CrsTransform& toWgs84, std::size_t& dropped) {
  std::vector<Track> out;
  for (SessionTrack& t : tracks) {
    // Both columns are transformed in place. A position that fails comes back with NaN as its x,
    // which the loop tests. dropped is only added to, so its start value is the caller's.
    toWgs84.Transform(t.x, t.y);
    Track track{std::move(t.name), {}};
    for (std::size_t i = 0; i < t.x.size(); ++i) {
      if (std::isnan(t.x[i])) {
        ++dropped;
        continue;
      }
      track.points.push_back({t.x[i], t.y[i], i < t.timeUtc.size() ? std::optional(t.timeUtc[i]) : std::nullopt});
    }
    if (!track.points.empty()) out.push_back(std::move(track));
  }
  return out;
}

std::optional<int> ClockSeconds(const std::string& text) {
  int h = 0, m = 0, s = 0;
  char end = 0;
  // The trailing %c catches leftovers: "12:30:00" fills three fields and passes, "12:30:00x" fills
  // four and is refused.
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &end) != 3 || h < 0 || h > 23 || m < 0 || m > 59 ||
      s < 0 || s > 59)
    return std::nullopt;
  return h * 3600 + m * 60 + s;
}

std::vector<SessionTrack> ReadSessionTracks(const std::vector<std::string>& lines, const SessionBegin& begin,
                                            const SessionTrackFilter& filter) {
  std::vector<SessionTrack> tracks;
  std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> index;
  const auto within = [&](std::int64_t secondOfSession) {
    if (!filter.from && !filter.to) return true;
    // Seconds from the first day's midnight, on the clock of the day.
    const std::int64_t clock = begin.secondOfDay + secondOfSession;
    const std::int64_t from = filter.from.value_or(0);
    std::int64_t to = filter.to.value_or(24 * 3600 - 1);
    // With from 22:00 (79200) and to 02:00 (7200), to becomes 93600, so 01:00 on the second day
    // (90000) lies within.
    if (to < from) to += 24 * 3600;
    for (std::int64_t day = 0; day * 24 * 3600 <= clock; ++day)
      if (clock >= from + day * 24 * 3600 && clock <= to + day * 24 * 3600) return true;
    return false;
  };
  ReadSessionEntries(lines, [&](const SessionEntry& e) {
    if (e.kind != SessionEntry::Kind::Data && e.kind != SessionEntry::Kind::Position) return true;
    const bool data = e.kind == SessionEntry::Kind::Data;
    const std::int32_t type = data ? e.data.type : e.position.type;
    const std::int32_t id = data ? e.data.id : e.position.id;
    if (!filter.ids.empty() && std::find(filter.ids.begin(), filter.ids.end(), id) == filter.ids.end()) return true;
    // The map keeps positions in tracks, not pointers, because push_back may move the elements.
    auto [at, added] = index.try_emplace({type, id}, tracks.size());
    if (added) {
      tracks.push_back({type, id, "TYPE " + std::to_string(type) + " ID " + std::to_string(id), {}, {}, {}});
    }
    SessionTrack& track = tracks[at->second];
    // The name is taken before the time test, so a description logged outside the range still
    // names the track.
    if (data && !e.data.description.view().empty()) track.name = cp1252::toUtf8(e.data.description.view());
    const std::int64_t second = e.stampMs / 1000;
    if (e.stampMs < 0 || !within(second)) return true;
    double x = 0, y = 0;
    const bool placed = data ? ConvertPosition(e.data.x.view(), e.data.y.view(), e.data.z.view(), x, y)
                             : ConvertPosition(e.position.x.view(), e.position.y.view(), e.position.z.view(), x, y);
    if (!placed) return true;
    track.x.push_back(x);
    track.y.push_back(y);
    track.timeUtc.push_back(begin.utc + second);
    return true;
  });
  std::erase_if(tracks, [](const SessionTrack& t) { return t.x.empty(); });
  return tracks;
}

}  // namespace orvanta
