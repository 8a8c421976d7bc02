/*
 * Moves a DataRecord into the object's compact form and back. Assign splits the record between the
 * inline fields and the optional user block, and Full puts the two together again. A missing block
 * stands for user fields that are all zero or empty.
 */
#include "tracking/object_data.h"

namespace orvanta {

ObjectData& ObjectData::operator=(const ObjectData& other) {
  if (this == &other) return *this;
  id = other.id;
  type = other.type;
  status = other.status;
  landmark = other.landmark;
  distance = other.distance;
  description = other.description;
  x = other.x;
  y = other.y;
  z = other.z;
  velocity = other.velocity;
  map_ = other.map_;
  // The block has a single owner, so a copy gets a block of its own, or none if the source has
  // none.
  user_ = other.user_ ? std::make_unique<UserFields>(*other.user_) : nullptr;
  return *this;
}

void ObjectData::Assign(const DataRecord& r) {
  id = r.id;
  type = r.type;
  status = r.status;
  landmark = r.landmark;
  distance = r.distance;
  description = r.description;
  x = r.x;
  y = r.y;
  z = r.z;
  velocity = r.velocity;
  SetMap(r.map.view());
  // One set field is enough: a userInt2 of 5 with the rest empty still needs the whole block.
  const bool anyUser = r.userInt1 != 0 || r.userInt2 != 0 || r.userInt3 != 0 || !r.userText1.empty() ||
                       !r.userText2.empty() || !r.userText3.empty();
  if (!anyUser) {
    user_.reset();
    return;
  }
  // An existing block is reused, and all six fields are overwritten, so nothing of the previous
  // record remains.
  if (!user_) user_ = std::make_unique<UserFields>();
  *user_ = {r.userInt1, r.userInt2, r.userInt3, r.userText1, r.userText2, r.userText3};
}

DataRecord ObjectData::Full() const {
  DataRecord r;
  r.id = id;
  r.type = type;
  r.status = status;
  r.landmark = landmark;
  r.distance = distance;
  r.description = description;
  r.map.assign(map_);
  r.x = x;
  r.y = y;
  r.z = z;
  r.velocity = velocity;
  if (user_) {
    r.userInt1 = user_->userInt1;
    r.userInt2 = user_->userInt2;
    r.userInt3 = user_->userInt3;
    r.userText1 = user_->userText1;
    r.userText2 = user_->userText2;
    r.userText3 = user_->userText3;
  }
  return r;
}

}  // namespace orvanta
