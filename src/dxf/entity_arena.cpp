#include "dxf/entity_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>

namespace orvanta::dxf {

#if defined(__SANITIZE_ADDRESS__)
#define ORVANTA_ARENA_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTA_ARENA_BYPASS 1
#endif
#endif

// Sits at the start of every block: the owner is found by masking an
// object's address.
struct EntityArena::Block {
  EntityArena* owner;
  Block* next;
};

namespace {

constexpr size_t huge_page = size_t{2} << 20;
// The first object of a block starts past its header, on a cache line.
constexpr size_t header_size = 64;
static_assert(sizeof(void*) * 2 <= header_size);

// Where the thread's new entities go; one thread-local lookup per object.
struct Current {
  EntityArena* arena = nullptr;
  EntityArena::Lane* lane = nullptr;
};
thread_local Current current;

#ifndef ORVANTA_ARENA_BYPASS
EntityArena& process_arena() {
  // Never destroyed: entities of static drawings may be freed after it.
  static EntityArena* arena = new EntityArena;
  return *arena;
}
#endif

// One block, aligned to its size so that masking an address finds it.
void* map_block() {
  const size_t size = EntityArena::block_size;
  const size_t span = size * 2;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto base = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (base + size - 1) & ~(size - 1);
  if (aligned > base) ::munmap(raw, aligned - base);
  const uintptr_t tail = aligned + size;
  if (base + span > tail) ::munmap(reinterpret_cast<void*>(tail), base + span - tail);
  // Fewer page faults for a large drawing; the block is a multiple of a
  // huge page, so this wastes nothing beyond the block.
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  static_assert(EntityArena::block_size % huge_page == 0);
  return reinterpret_cast<void*>(aligned);
}

}  // namespace

EntityArena::EntityArena() = default;

EntityArena::~EntityArena() {
  for (Block* b = blocks_head_; b != nullptr;) {
    Block* next = b->next;
    ::munmap(b, block_size);
    b = next;
  }
}

void EntityArena::adopt(EntityArena& other) {
  if (&other == this) return;
  std::scoped_lock both(lock_, other.lock_);
  Block* last = nullptr;
  for (Block* b = other.blocks_head_; b != nullptr; b = b->next) {
    b->owner = this;
    last = b;
  }
  if (last == nullptr) return;
  // Behind this arena's own blocks, so the block being carved stays first.
  if (blocks_head_ == nullptr) {
    blocks_head_ = other.blocks_head_;
  } else {
    last->next = blocks_head_->next;
    blocks_head_->next = other.blocks_head_;
  }
  blocks_ += other.blocks_;
  // What the other freed or had left is not reused: it goes with the blocks.
  other.blocks_head_ = nullptr;
  other.blocks_ = 0;
  other.next_ = other.end_ = nullptr;
  std::fill(std::begin(other.free_), std::end(other.free_), nullptr);
}

EntityArena::Scope::Scope(EntityArena& arena) : previous_(current.arena) { current.arena = &arena; }

EntityArena::Scope::~Scope() { current.arena = previous_; }

EntityArena::LaneScope::LaneScope(Lane& lane) : previous_(current.lane) { current.lane = &lane; }

EntityArena::LaneScope::~LaneScope() { current.lane = previous_; }

void EntityArena::new_block() {
  auto* b = static_cast<Block*>(map_block());
  b->owner = this;
  b->next = blocks_head_;
  blocks_head_ = b;
  ++blocks_;
  next_ = reinterpret_cast<char*>(b) + header_size;
  end_ = reinterpret_cast<char*>(b) + block_size;
}

void* EntityArena::carve(size_t size) {
  const size_t c = (size - 1) / granule;
  const size_t rounded = (c + 1) * granule;
  std::lock_guard<SpinLock> guard(lock_);
  if (FreeNode* n = free_[c]) {
    free_[c] = n->next;
    return n;
  }
  return bump(rounded);
}

void* EntityArena::carve_in(Lane& lane, size_t size) {
  const size_t rounded = ((size - 1) / granule + 1) * granule;
  if (lane.arena != this || static_cast<size_t>(lane.end - lane.next) < rounded) {
    // What is left of the lane's run stays unused: less than an object.
    std::lock_guard<SpinLock> guard(lock_);
    lane.arena = this;
    lane.next = static_cast<char*>(bump(lane_run));
    lane.end = lane.next + lane_run;
  }
  void* out = lane.next;
  lane.next += rounded;
  // The lane's next object is made a while later, after others elsewhere:
  // its memory is on its way by then, as it would be for objects made one
  // after the other.
  __builtin_prefetch(lane.next, 1);
  __builtin_prefetch(lane.next + 64, 1);
  return out;
}

void* EntityArena::bump(size_t rounded) {
  if (static_cast<size_t>(end_ - next_) < rounded) {
    // The rest of the old block is small: hand it to the free lists.
    while (next_ != nullptr && static_cast<size_t>(end_ - next_) >= granule) {
      const size_t left = static_cast<size_t>(end_ - next_);
      const size_t k = std::min(left, largest) / granule - 1;
      auto* n = reinterpret_cast<FreeNode*>(next_);
      n->next = free_[k];
      free_[k] = n;
      next_ += (k + 1) * granule;
    }
    new_block();
  }
  void* out = next_;
  next_ += rounded;
  return out;
}

void EntityArena::give_back(void* p, size_t size) noexcept {
  if (retiring_.load(std::memory_order_relaxed)) return;
  const size_t c = (size - 1) / granule;
  std::lock_guard<SpinLock> guard(lock_);
  auto* n = static_cast<FreeNode*>(p);
  n->next = free_[c];
  free_[c] = n;
}

void* EntityArena::allocate(size_t size) {
  if (size == 0) size = 1;
#ifdef ORVANTA_ARENA_BYPASS
  // Under the address sanitizer every object stays a heap object of its
  // own, so overruns and stale pointers are still caught.
  return ::operator new(size);
#else
  if (size > largest) return ::operator new(size);
  const Current& now = current;
  EntityArena* arena = now.arena ? now.arena : &process_arena();
  if (now.lane) return arena->carve_in(*now.lane, size);
  return arena->carve(size);
#endif
}

void EntityArena::release(void* p, size_t size) noexcept {
  if (p == nullptr) return;
  if (size == 0) size = 1;
#ifdef ORVANTA_ARENA_BYPASS
  ::operator delete(p);
#else
  if (size > largest) {
    ::operator delete(p);
    return;
  }
  const auto* block = reinterpret_cast<const Block*>(reinterpret_cast<uintptr_t>(p) & ~(block_size - 1));
  block->owner->give_back(p, size);
#endif
}

}  // namespace orvanta::dxf
