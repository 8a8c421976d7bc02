/*
 * Checks a find list through its visible rows. A list is built from a component registry and the
 * path of the map on show, or from rows filled in by hand, and is then filtered and sorted. Filter
 * and sort order stay in the list from one call to the next, so the steps of a test build on each
 * other and their order matters.
 */
#include "windows/find_list.h"

#include <gtest/gtest.h>

#include "support/listed_objects.h"

using namespace orvanta;

namespace {

// Goes through size() and row(), so the result reflects the filter and the sort order in force.
std::vector<std::string> shown(const FindList& list) {
  std::vector<std::string> out;
  for (size_t i = 0; i < list.size(); ++i) out.push_back(list.row(i).description);
  return out;
}

// The order of the arguments becomes the component order that ties and unsorted lists fall back
// on.
FindList rowsOf(std::initializer_list<std::tuple<const char*, int, int>> rows) {
  std::vector<FindRow> out;
  for (const auto& [description, type, id] : rows) {
    FindRow r;
    r.description = description;
    r.type = type;
    r.id = id;
    r.typeText = std::to_string(type);
    r.idText = std::to_string(id);
    r.folded = FindList::Fold(description);
    out.push_back(r);
  }
  return FindList(std::move(out));
}

}  // namespace

TEST(FindList, ObjectsOfAllMapsAndOfTheMapOnShowInComponentOrder) {
  test::ListedObjects o;
  o.add(101, 7, "bus seven", "");                       // map "ALL"
  o.add(100, 1001, "depot", "/data/city.dxf");          // the map on show
  o.add(102, 3, "on another map", "/data/port.dxf");
  o.add(101, 8, "replayed", "", "OBJREPRO_101_e8");
  o.add(100, 1002, "deleted", "/data/city.dxf", "OBJDELETED__12345");
  o.registry.at(4).MapName = "NONE";  // as deletion leaves it
  o.add(103, -4, "ambulance", "ALL");
  const FindList list(o.registry, "/data/city.dxf");
  // Six objects go in and three come out. The one on port.dxf, the replayed one and the deleted
  // one are left out, while an empty map name and "ALL" both pass.
  EXPECT_EQ(shown(list), (std::vector<std::string>{"bus seven", "depot", "ambulance"}));
  EXPECT_EQ(list.row(2).typeText, "103");
  EXPECT_EQ(list.row(2).idText, "-4");
  EXPECT_EQ(FindList::ObjectNameOf(list.row(2)), "OBJZEL_103_e-4");
  EXPECT_EQ(FindList(ComponentRegistry<TObjetoEscena>(), "/data/city.dxf").total(), 0u);
}

TEST(FindList, FilterMatchesDescriptionTypeOrIdWithoutRegardToCase) {
  FindList list = rowsOf({{"Bus Seven", 101, 7}, {"DEPOT north", 100, 1001}, {"\xC1rea \xD1", 109, 17},
                          {"ambulance", 103, 70}});
  // The cases run in order on one list. The last follows "zzz", which left nothing, so it passes
  // only if a new filter searches the full set again.
  const struct {
    const char* filter;
    std::vector<std::string> rows;
  } cases[] = {
      {"", {"Bus Seven", "DEPOT north", "\xC1rea \xD1", "ambulance"}},
      {"bus", {"Bus Seven"}},
      {"NORTH", {"DEPOT north"}},
      {"\xE1rea \xF1", {"\xC1rea \xD1"}},  // accented letters of code page 1252
      {"7", {"Bus Seven", "\xC1rea \xD1", "ambulance"}},  // ids 7, 17, 70
      {"100", {"DEPOT north"}},  // the type
      {"zzz", {}},
      {"e", {"Bus Seven", "DEPOT north", "\xC1rea \xD1", "ambulance"}},  // wider again
  };
  for (const auto& c : cases) {
    list.SetFilter(c.filter);
    EXPECT_EQ(shown(list), c.rows) << c.filter;
  }
}

TEST(FindList, SortsByAColumnEitherWayAndBack) {
  FindList list = rowsOf({{"charlie", 102, 30}, {"Alpha", 101, 20}, {"bravo", 101, 10}, {"alpha", 103, 5}});
  list.Sort(0, true);
  EXPECT_EQ(shown(list), (std::vector<std::string>{"Alpha", "alpha", "bravo", "charlie"}));
  list.Sort(0, false);
  // Alpha still precedes alpha: descending order does not reverse rows that compare equal.
  EXPECT_EQ(shown(list), (std::vector<std::string>{"charlie", "bravo", "Alpha", "alpha"}));
  // The sort before left bravo ahead of Alpha. Both have type 101, and Alpha leads again because
  // it was added first.
  list.Sort(1, true);  // equal types keep the component order
  EXPECT_EQ(shown(list), (std::vector<std::string>{"Alpha", "bravo", "charlie", "alpha"}));
  list.Sort(2, true);  // identifiers as numbers: 5 before 10
  EXPECT_EQ(shown(list), (std::vector<std::string>{"alpha", "bravo", "Alpha", "charlie"}));
  list.SetFilter("a");  // the filter keeps the order chosen, and the order the filter
  list.Sort(2, false);
  EXPECT_EQ(shown(list), (std::vector<std::string>{"charlie", "Alpha", "bravo", "alpha"}));
  list.SetFilter("alpha");
  list.Sort(-1, true);
  EXPECT_EQ(shown(list), (std::vector<std::string>{"Alpha", "alpha"}));
}

TEST(FindList, FilterNarrowsTenThousandRows) {
  std::vector<FindRow> rows(10000);
  for (int i = 0; i < 10000; ++i) {
    rows[i].description = "Vehicle " + std::to_string(i);
    rows[i].type = 101 + i % 12;
    rows[i].id = i;
    rows[i].typeText = std::to_string(rows[i].type);
    rows[i].idText = std::to_string(i);
    rows[i].folded = FindList::Fold(rows[i].description);
  }
  FindList list(std::move(rows));
  std::vector<size_t> sizes;
  // "vehicle 9" fits 9, 90-99, 900-999 and 9000-9999, which is 1 + 10 + 100 + 1000 = 1111 rows.
  // The final, shorter text must bring rows back, from 1 to 111.
  for (const char* typed : {"v", "ve", "vehicle 9", "vehicle 99", "vehicle 999", "vehicle 9999", "vehicle 99"}) {
    list.SetFilter(typed);
    sizes.push_back(list.size());
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{10000, 10000, 1111, 111, 11, 1, 111}));
  EXPECT_EQ(list.row(0).idText, "99");
}
