// Each wire record's fields, described once: name, payload offset and the
// member that holds the value (whose type gives the kind and the capacity).
// Encoding and decoding, the session log entries and their reader, the object
// file and the object data dialog all walk these tables, so a field cannot be
// added in one place and missed in another.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "tracking/wire_records.h"

namespace orvanta {

enum class FieldKind { Integer, Boolean, Text };

template <class T>
struct FieldTraits;
template <>
struct FieldTraits<std::int32_t> {
  static constexpr FieldKind kind = FieldKind::Integer;
  static constexpr std::size_t bytes = 4;
};
template <>
struct FieldTraits<bool> {
  static constexpr FieldKind kind = FieldKind::Boolean;
  static constexpr std::size_t bytes = 1;
};
template <std::size_t N>
struct FieldTraits<ShortString<N>> {
  static constexpr FieldKind kind = FieldKind::Text;
  static constexpr std::size_t bytes = N + 1;  // length byte and N characters
};

// In text files an empty line reads as 0 for the optional integers (the user
// integers); every other integer line must hold a number.
enum class EmptyLine { Invalid, Zero };

template <class Record, class T>
struct Field {
  using Value = T;
  static constexpr FieldKind kind = FieldTraits<T>::kind;
  static constexpr std::size_t bytes = FieldTraits<T>::bytes;

  int index;  // position in its record's table
  std::string_view name;
  std::size_t offset;  // from the first payload byte
  T Record::*member;
  EmptyLine empty = EmptyLine::Invalid;

  constexpr std::size_t end() const { return offset + bytes; }
};

template <class Record, class T>
constexpr Field<Record, T> field(int index, std::string_view name, std::size_t offset, T Record::*member,
                                 EmptyLine empty = EmptyLine::Invalid) {
  return {index, name, offset, member, empty};
}

// The fields of DataRecord, in wire order. The enumeration names them for the
// files whose order differs from the wire's.
enum class DataField : int {
  Id, Type, Status, Landmark, Distance, Description, Map, X, Y, Z, Velocity,
  UserInt1, UserInt2, UserInt3, UserText1, UserText2, UserText3, Count
};

template <class Record>
struct RecordFields;

template <>
struct RecordFields<DataRecord> {
  using R = DataRecord;
  static constexpr auto all = std::make_tuple(
      field(0, "id", 0, &R::id), field(1, "type", 4, &R::type), field(2, "status", 8, &R::status),
      field(3, "landmark", 12, &R::landmark), field(4, "distance", 16, &R::distance),
      field(5, "description", 20, &R::description), field(6, "map", 85, &R::map), field(7, "x", 214, &R::x),
      field(8, "y", 231, &R::y), field(9, "z", 248, &R::z), field(10, "velocity", 265, &R::velocity),
      field(11, "user integer 1", 284, &R::userInt1, EmptyLine::Zero),
      field(12, "user integer 2", 288, &R::userInt2, EmptyLine::Zero),
      field(13, "user integer 3", 292, &R::userInt3, EmptyLine::Zero), field(14, "user text 1", 296, &R::userText1),
      field(15, "user text 2", 361, &R::userText2), field(16, "user text 3", 490, &R::userText3));
};

template <>
struct RecordFields<PositionRecord> {
  using R = PositionRecord;
  static constexpr auto all =
      std::make_tuple(field(0, "id", 0, &R::id), field(1, "type", 4, &R::type), field(2, "status", 8, &R::status),
                      field(3, "x", 12, &R::x), field(4, "y", 29, &R::y), field(5, "z", 46, &R::z),
                      field(6, "velocity", 63, &R::velocity));
};

template <>
struct RecordFields<MessageRecord> {
  using R = MessageRecord;
  static constexpr auto all = std::make_tuple(field(0, "sender", 0, &R::sender), field(1, "text", 17, &R::text));
};

// The 20 leading bytes of a map record are not interpreted.
template <>
struct RecordFields<MapRecord> {
  using R = MapRecord;
  static constexpr auto all =
      std::make_tuple(field(0, "map type", 20, &R::mapType), field(1, "map name", 24, &R::mapName));
};

template <>
struct RecordFields<IdentifyReply> {
  using R = IdentifyReply;
  static constexpr auto all =
      std::make_tuple(field(0, "channel key", 0, &R::channelKey), field(1, "map name", 17, &R::mapName));
};

template <>
struct RecordFields<ObjectAck> {
  using R = ObjectAck;
  static constexpr auto all =
      std::make_tuple(field(0, "id", 0, &R::id), field(1, "type", 4, &R::type), field(2, "status", 8, &R::status));
};

template <>
struct RecordFields<LandmarkAlert> {
  using R = LandmarkAlert;
  static constexpr auto all = std::make_tuple(
      field(0, "landmark id", 0, &R::landmarkId), field(1, "landmark type", 4, &R::landmarkType),
      field(2, "object id", 8, &R::objectId), field(3, "object type", 12, &R::objectType), field(4, "x", 16, &R::x),
      field(5, "y", 33, &R::y), field(6, "z", 50, &R::z), field(7, "velocity", 67, &R::velocity));
};

// Calls f(field) for every field of Record, in table order.
template <class Record, class F>
constexpr void forEachField(F&& f) {
  std::apply([&](const auto&... fields) { (f(fields), ...); }, RecordFields<Record>::all);
}

template <class Record>
constexpr std::size_t fieldCount() {
  return std::tuple_size_v<std::remove_cvref_t<decltype(RecordFields<Record>::all)>>;
}

// The layout rules every table keeps: indexes in order, fields in offset
// order without overlap, integers on multiples of 4, everything inside the
// payload, and a payload holding integers padded to a multiple of 4.
template <class Record>
constexpr bool wellFormed() {
  bool ok = true, hasInteger = false;
  int expected = 0;
  std::size_t end = 0;
  forEachField<Record>([&](const auto& f) {
    ok = ok && f.index == expected++ && f.offset >= end && f.end() <= Record::payloadSize;
    if (f.kind == FieldKind::Integer) {
      hasInteger = true;
      ok = ok && f.offset % 4 == 0;
    }
    end = f.end();
  });
  const std::size_t padding = Record::payloadSize - end;
  return ok && (hasInteger ? Record::payloadSize % 4 == 0 && padding < 4 : padding == 0);
}

static_assert(wellFormed<DataRecord>() && fieldCount<DataRecord>() == static_cast<std::size_t>(DataField::Count));
static_assert(wellFormed<PositionRecord>() && wellFormed<MessageRecord>() && wellFormed<MapRecord>());
static_assert(wellFormed<IdentifyReply>() && wellFormed<ObjectAck>() && wellFormed<LandmarkAlert>());

// ---- fields as lines of text (session log, object file, dialog) ----

// Appends the field's text: an integer in decimal, a flag as "1" or "0", a
// text with CR and LF turned into blanks so it stays one line.
template <class Record, class T>
void appendFieldText(std::string& out, const Record& r, const Field<Record, T>& f) {
  const T& v = r.*(f.member);
  if constexpr (std::is_same_v<T, std::int32_t>) {
    char digits[12];
    std::size_t n = 0;
    std::uint32_t magnitude = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (v < 0) out.push_back('-');
    while (n > 0) out.push_back(digits[--n]);
  } else if constexpr (std::is_same_v<T, bool>) {
    out.push_back(v ? '1' : '0');
  } else {
    for (char c : v.view()) out.push_back(c == '\r' || c == '\n' ? ' ' : c);
  }
}

// Sets the field from one line of text; false when an integer line does not
// hold a number. A flag is true for exactly "1"; a text is cut to capacity.
bool parseInt32Line(std::string_view text, std::int32_t& out);
template <class Record, class T>
bool setFieldText(Record& r, const Field<Record, T>& f, std::string_view text) {
  T& v = r.*(f.member);
  if constexpr (std::is_same_v<T, std::int32_t>) {
    if (text.empty() && f.empty == EmptyLine::Zero) {
      v = 0;
      return true;
    }
    return parseInt32Line(text, v);
  } else if constexpr (std::is_same_v<T, bool>) {
    v = text == "1";
    return true;
  } else {
    v.assign(text);
    return true;
  }
}

// The same two steps for a DataRecord field named at run time, for files
// whose line order is not the wire's.
std::string dataFieldText(const DataRecord& r, DataField which);
bool setDataFieldText(DataRecord& r, DataField which, std::string_view text);
// Capacity of a text field (0 for the others).
std::size_t dataFieldCapacity(DataField which);

// Copies the listed field's value from one record to another.
void copyDataField(DataRecord& to, const DataRecord& from, DataField which);

}  // namespace orvanta
