// An object's last DataRecord as the object keeps it. What the record path
// and the screen read all the time (numbers, description, position texts)
// is held inline; the user's fields, read only when the record is wanted
// whole, live in a block of their own that exists only while one of them
// is set. With 100,000 objects this is most of their memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tracking/short_string.h"
#include "tracking/wire_records.h"

namespace orvanta {

class ObjectData {
 public:
  std::int32_t id = 0;
  std::int32_t type = 0;
  std::int32_t status = 0;
  bool landmark = false;
  std::int32_t distance = 0;
  ShortString<16> x;
  ShortString<16> y;
  ShortString<16> z;
  ShortString<16> velocity;
  ShortString<64> description;

  ObjectData() = default;
  explicit ObjectData(const DataRecord& r) { Assign(r); }
  ObjectData(const ObjectData& other) { *this = other; }
  ObjectData& operator=(const ObjectData& other);
  ObjectData(ObjectData&&) noexcept = default;
  ObjectData& operator=(ObjectData&&) noexcept = default;

  // Every field of the record.
  void Assign(const DataRecord& r);
  // The record as it came, every field.
  DataRecord Full() const;

  std::string_view Map() const { return map_; }
  void SetMap(std::string_view map) { map_ = std::string(map.substr(0, 128)); }

 private:
  struct UserFields {
    std::int32_t userInt1 = 0, userInt2 = 0, userInt3 = 0;
    ShortString<64> userText1;
    ShortString<128> userText2;
    ShortString<255> userText3;
  };
  std::string map_;  // the map field; short, or the same for many objects
  std::unique_ptr<UserFields> user_;
};

}  // namespace orvanta
