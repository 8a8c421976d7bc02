/*
 * Lets a DataRecord field be chosen at run time although the field table is a compile-time tuple.
 * Each function passes withDataField a generic step, which runs on the one matching field.
 */
#include "tracking/record_fields.h"

#include "base/number_format.h"

namespace orvanta {

bool parseInt32Line(std::string_view text, std::int32_t& out) { return parseInt32(text, out); }

namespace {
// Runs f on the DataRecord field of that index.
template <class F>
void withDataField(DataField which, F&& f) {
  // The fields differ in type, so the tuple cannot be indexed by a variable; all are visited and
  // compared.
  forEachField<DataRecord>([&](const auto& field) {
    if (field.index == static_cast<int>(which)) f(field);
  });
}
}  // namespace

std::string dataFieldText(const DataRecord& r, DataField which) {
  std::string out;
  withDataField(which, [&](const auto& f) { appendFieldText(out, r, f); });
  return out;
}

bool setDataFieldText(DataRecord& r, DataField which, std::string_view text) {
  // Stays false if no field matches, as with DataField::Count.
  bool ok = false;
  withDataField(which, [&](const auto& f) { ok = setFieldText(r, f, text); });
  return ok;
}

std::size_t dataFieldCapacity(DataField which) {
  std::size_t capacity = 0;
  withDataField(which, [&](const auto& f) {
    // Leaves out the length byte: 65 bytes hold 64 characters.
    if (f.kind == FieldKind::Text) capacity = f.bytes - 1;
  });
  return capacity;
}

void copyDataField(DataRecord& to, const DataRecord& from, DataField which) {
  withDataField(which, [&](const auto& f) { to.*(f.member) = from.*(f.member); });
}

}  // namespace orvanta
