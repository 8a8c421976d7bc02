// Each drawing owns its memory: freeing a drawing gives it back, whichever
// thread read it, and moving entities between drawings moves their memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "dxf/block_entities.h"
#include "dxf/dxf_object.h"
#include "dxf/point_entities.h"

namespace orvanta::dxf {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

constexpr size_t MB = size_t{1} << 20;

size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// A drawing of about `bytes` with the usual mix: lines, polylines, circles,
// texts longer than a short string holds, and block references.
std::string generated_drawing(size_t bytes) {
  std::string out;
  out.reserve(bytes + 4096);
  auto g = [&](int code, const std::string& value) {
    out += std::to_string(code);
    out += "\r\n";
    out += value;
    out += "\r\n";
  };
  g(0, "SECTION"); g(2, "BLOCKS");
  g(0, "BLOCK"); g(8, "0"); g(2, "SYMBOL_WITH_A_LONG_NAME"); g(10, "0"); g(20, "0");
  g(0, "LINE"); g(8, "0"); g(10, "0"); g(20, "0"); g(11, "1"); g(21, "1");
  g(0, "ENDBLK");
  g(0, "ENDSEC");
  g(0, "SECTION"); g(2, "ENTITIES");
  for (int i = 0; out.size() < bytes; ++i) {
    const std::string x = std::to_string(i % 1000), y = std::to_string(i / 1000);
    const std::string layer = "LAYER_" + std::to_string(i % 7);
    g(0, "LINE"); g(8, layer); g(10, x); g(20, y); g(11, y); g(21, x);
    g(0, "CIRCLE"); g(8, layer); g(10, x); g(20, y); g(40, "2.5");
    g(0, "TEXT"); g(8, layer); g(10, x); g(20, y); g(40, "1.5"); g(1, "A text longer than sixteen " + x);
    g(0, "INSERT"); g(8, layer); g(2, "SYMBOL_WITH_A_LONG_NAME"); g(10, x); g(20, y); g(50, "30");
    g(0, "POLYLINE"); g(8, layer); g(66, "1"); g(70, "1");
    for (int v = 0; v < 5; ++v) {
      g(0, "VERTEX"); g(8, layer); g(10, std::to_string(v)); g(20, y);
    }
    g(0, "SEQEND");
  }
  g(0, "ENDSEC");
  g(0, "EOF");
  return out;
}

// Read on a thread of its own, as the control loads a map.
std::unique_ptr<DXF_Object> read_elsewhere(const std::string& text) {
  std::unique_ptr<DXF_Object> drawing;
  std::thread reader([&] { drawing = DXF_Object::from_memory("big.dxf", text); });
  reader.join();
  return drawing;
}

TEST(DrawingMemory, FreeingALargeDrawingGivesItsMemoryBack) {
  // Under the address sanitizer every entity is a heap object of its own and
  // freed memory is held in quarantine: only the reading and freeing run.
  const std::string text = generated_drawing(sanitized ? 2 * MB : 40 * MB);
  const std::string small = generated_drawing(64 * 1024);
  read_elsewhere(small).reset();  // the threads' and the heap's first costs
  // The first large drawing may leave the heap's own bookkeeping a little
  // larger (what earlier tests left decides how much); the drawings after
  // it must not add to that.
  const size_t before = resident_bytes();
  size_t settled = 0;
  for (int round = 0; round < 4; ++round) {
    auto drawing = read_elsewhere(text);
    ASSERT_FALSE(drawing->failed());
    const size_t loaded = resident_bytes();
    drawing.reset();  // freed here, not on the thread that read it
    const size_t after = resident_bytes();
    if (sanitized) continue;
    EXPECT_GT(loaded, before + 40 * MB) << "the drawing should take memory worth measuring";
    if (round == 0) {
      EXPECT_LT(after, before + std::max<size_t>(16 * MB, before / 10)) << (after - before) / MB << " MB kept";
      settled = after;
    } else {
      EXPECT_LT(after, settled + std::max<size_t>(8 * MB, settled / 10))
          << "round " << round << ": " << (after - settled) / MB << " MB more";
    }
  }
}

TEST(DrawingMemory, AbsorbedEntitiesOutliveTheDrawingTheyCameFrom) {
  const std::string text = generated_drawing(512 * 1024);
  auto held = DXF_Object::from_memory("a.dxf", text);
  auto other = read_elsewhere(text);
  ASSERT_FALSE(held->failed());
  ASSERT_FALSE(other->failed());
  const size_t held_memory = held->entity_memory();
  const size_t other_memory = other->entity_memory();
  held->absorb(*other);
  other.reset();
  if (!sanitized) {
    EXPECT_EQ(held->entity_memory(), held_memory + other_memory);
  }
  // Every moved entity is still there to read, and the references still
  // reach their block.
  size_t texts = 0;
  for (int32_t li = 0; li < held->layer_count(); ++li) {
    const DXF_Layer& layer = held->layer(li);
    if (const Entity_List* list = layer.find_list("Text_")) {
      for (int32_t i = 0; i < list->entity_count(); ++i) {
        const auto& t = static_cast<const Text_&>(list->entity(i));
        EXPECT_EQ(t.text().rfind("A text longer than sixteen ", 0), 0u);
        ++texts;
      }
    }
    if (const Entity_List* list = layer.find_list("Insert_")) {
      for (int32_t i = 0; i < list->entity_count(); ++i) {
        EXPECT_EQ(static_cast<const Insert_&>(list->entity(i)).block()->name(), "SYMBOL_WITH_A_LONG_NAME");
      }
    }
  }
  EXPECT_GT(texts, 0u);
  // And the drawing that took them can read more and be freed.
  auto again = DXF_Object::from_memory("b.dxf", text);
  held->absorb(*again);
  held.reset();
  EXPECT_FALSE(again->failed());
}

TEST(DrawingMemory, EntitiesMadeOutsideADrawingComeAndGo) {
  // Tests and tools make entities with no drawing around them.
  for (int i = 0; i < 1000; ++i) {
    auto circle = std::make_unique<Circle_>(Coord3{0, 0, -1}, 1, 2.0, Coord3{1, 2, 3});
    EXPECT_EQ(circle->radius(), 2.0);
  }
}

TEST(DrawingMemory, ALaneKeepsItsEntitiesSideBySideWithinItsOwnDrawing) {
  if (sanitized) GTEST_SKIP() << "every entity is a heap object of its own under the sanitizer";
  EntityArena first, second;
  EntityArena::Lane lane, other;
  std::vector<std::unique_ptr<Line_>> lines;
  auto line = [&] { return std::make_unique<Line_>(Coord3{0, 0, 0}, 1, Coord3{1, 1, 0}); };
  {
    EntityArena::Scope scope(first);
    for (int i = 0; i < 20; ++i) {
      EntityArena::LaneScope in(i % 2 ? lane : other);  // two lists filled by turns
      lines.push_back(line());
    }
  }
  // Each line right after the one before it in its lane, not after the
  // other lane's.
  const auto at = [&](size_t i) { return reinterpret_cast<uintptr_t>(lines[i].get()); };
  const uintptr_t size = (sizeof(Line_) + 15) / 16 * 16;
  for (size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(at(i) - at(i - 2), size) << i;

  // The same lane in another drawing's read starts a run there: what it
  // makes goes with that drawing, and frees into it.
  const auto block = [](const void* p) { return reinterpret_cast<uintptr_t>(p) & ~(EntityArena::block_size - 1); };
  std::unique_ptr<Line_> later;
  {
    EntityArena::Scope scope(second);
    EntityArena::LaneScope in(lane);
    later = line();
  }
  EXPECT_NE(block(later.get()), block(lines[1].get()));
  later.reset();
  lines.clear();
}

}  // namespace
}  // namespace orvanta::dxf
