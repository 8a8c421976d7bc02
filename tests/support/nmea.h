// NMEA 0183 and AIS sentences as a receiver sends them, written by the
// tests to feed a real gpsd: checksums, and AIS messages packed into
// six-bit armoured payloads (ITU-R M.1371, types 1 and 5).
#pragma once

#include <QDateTime>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orvanta::test {

// "$BODY*CS\r\n" (or "!BODY..."), CS the XOR of the body's bytes.
inline std::string Sentence(char lead, const std::string& body) {
  unsigned sum = 0;
  for (unsigned char c : body) sum ^= c;
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return lead + body + tail;
}

// A fix at `lat`, `lon` (degrees) at the given UTC time: RMC and GGA.
inline std::string Fix(double lat, double lon, const QDateTime& utc) {
  auto angle = [](double v, int degreeDigits) {
    const double a = std::fabs(v);
    const int d = static_cast<int>(a);
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%07.4f", degreeDigits, d, (a - d) * 60);
    return std::string(text);
  };
  const std::string time = utc.toString("hhmmss.zzz").left(9).toStdString();
  const std::string date = utc.toString("ddMMyy").toStdString();
  const std::string la = angle(lat, 2) + (lat < 0 ? ",S" : ",N"), lo = angle(lon, 3) + (lon < 0 ? ",W" : ",E");
  return Sentence('$', "GPRMC," + time + ",A," + la + "," + lo + ",005.0,090.0," + date + ",,,A") +
         Sentence('$', "GPGGA," + time + "," + la + "," + lo + ",1,08,0.9,650.0,M,50.0,M,,");
}

// Bits packed most significant first.
class AisBits {
 public:
  AisBits& Put(std::int64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1) != 0);
    return *this;
  }
  // Six-bit text, padded with '@'.
  AisBits& Text(const std::string& text, int chars) {
    for (int i = 0; i < chars; ++i) {
      const char c = i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : '@';
      Put(c >= 64 ? c - 64 : c, 6);
    }
    return *this;
  }
  // The armoured payload and its fill bits.
  std::pair<std::string, int> Armoured() const {
    std::string out;
    const int fill = static_cast<int>((6 - bits_.size() % 6) % 6);
    std::vector<bool> bits = bits_;
    bits.insert(bits.end(), static_cast<std::size_t>(fill), false);
    for (std::size_t i = 0; i < bits.size(); i += 6) {
      int v = 0;
      for (std::size_t k = 0; k < 6; ++k) v = v << 1 | bits[i + k];
      char c = static_cast<char>(v + 48);
      if (c > 87) c = static_cast<char>(c + 8);
      out += c;
    }
    return {out, fill};
  }

 private:
  std::vector<bool> bits_;
};

// A class A position report (type 1).
inline std::string AisPosition(std::uint32_t mmsi, double lat, double lon, double knots = 10) {
  AisBits b;
  b.Put(1, 6).Put(0, 2).Put(mmsi, 30).Put(0, 4).Put(-128, 8).Put(std::lround(knots * 10), 10).Put(1, 1);
  b.Put(std::lround(lon * 600000), 28).Put(std::lround(lat * 600000), 27).Put(900, 12).Put(90, 9).Put(30, 6);
  b.Put(0, 2).Put(0, 3).Put(0, 1).Put(0, 19);
  const auto [payload, fill] = b.Armoured();
  return Sentence('!', "AIVDM,1,1,,A," + payload + "," + std::to_string(fill));
}

// Static and voyage data (type 5), in its two sentences; `order` 21 sends
// the second part first.
inline std::string AisStatic(std::uint32_t mmsi, const std::string& name, int shipType, int sequence,
                             bool outOfOrder = false) {
  AisBits b;
  b.Put(5, 6).Put(0, 2).Put(mmsi, 30).Put(0, 2).Put(9999999, 30).Text("EA1234", 7).Text(name, 20).Put(shipType, 8);
  b.Put(50, 9).Put(10, 9).Put(5, 6).Put(5, 6).Put(1, 4).Put(12, 4).Put(18, 5).Put(10, 5).Put(0, 6).Put(60, 8);
  b.Text("VALENCIA", 20).Put(0, 1).Put(0, 1);
  const auto [payload, fill] = b.Armoured();
  const std::string seq = std::to_string(sequence);
  const std::string first = Sentence('!', "AIVDM,2,1," + seq + ",A," + payload.substr(0, 60) + ",0");
  const std::string second = Sentence('!', "AIVDM,2,2," + seq + ",A," + payload.substr(60) + "," + std::to_string(fill));
  return outOfOrder ? second + first : first + second;
}

}  // namespace orvanta::test
