// Memory for a drawing's entities and their point arrays. A drawing is
// millions of small objects made in one go and freed in one go: carving them
// from large blocks costs a fraction of a general allocation and of the page
// faults behind it. Each drawing has an arena of its own and the blocks go
// back to the system with it, so leaving a large map gives its memory back.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace orvanta::dxf {

class EntityArena {
 public:
  // Sizes above this go to the general heap.
  static constexpr size_t largest = 1024;

  EntityArena();
  ~EntityArena();
  EntityArena(const EntityArena&) = delete;
  EntityArena& operator=(const EntityArena&) = delete;

  // Takes the other arena's blocks: what was carved from them stays valid
  // for as long as this arena lives, and the other starts afresh.
  void adopt(EntityArena& other);
  // From now on freed objects are not kept for reuse: the arena is about to
  // go whole, so freeing its objects one by one has nothing left to do.
  void retire() { retiring_.store(true, std::memory_order_relaxed); }
  // Bytes of the blocks held.
  size_t reserved_bytes() const { return blocks_ * block_size; }

  // While a scope lives, the entities its thread makes come from its arena.
  // The reading thread sets it for the read; nothing else depends on which
  // thread reads or frees a drawing.
  class Scope {
   public:
    explicit Scope(EntityArena& arena);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    EntityArena* previous_;
  };

  // Objects made while a lane is set are carved from runs of their own, a
  // few kilobytes at a time. A reader keeps a lane for each list it fills,
  // so the entities that are painted one after the other lie side by side,
  // not among those of every other list: walking a list then reads memory
  // in order instead of a cache line and a page apart for each entity.
  struct Lane {
    EntityArena* arena = nullptr;  // whose block the run is in
    char* next = nullptr;
    char* end = nullptr;
  };
  class LaneScope {
   public:
    explicit LaneScope(Lane& lane);
    ~LaneScope();
    LaneScope(const LaneScope&) = delete;
    LaneScope& operator=(const LaneScope&) = delete;

   private:
    Lane* previous_;
  };

  // From the calling thread's current arena, or from the process-wide one
  // (entities made outside any drawing's read). Freed objects go back to the
  // arena whose block holds them, whichever thread frees them.
  static void* allocate(size_t size);
  static void release(void* p, size_t size) noexcept;

  // Blocks are this large and aligned to their size: an object's block, and
  // so its arena, is found from its address alone.
  static constexpr size_t block_size = size_t{4} << 20;

 private:
  struct FreeNode {
    FreeNode* next;
  };
  struct Block;
  // Keeps a tool or test that frees from another thread safe, and costs
  // little when nobody else holds it.
  class SpinLock {
   public:
    void lock() {
      while (flag_.test_and_set(std::memory_order_acquire)) {
      }
    }
    bool try_lock() { return !flag_.test_and_set(std::memory_order_acquire); }
    void unlock() { flag_.clear(std::memory_order_release); }

   private:
    std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
  };

  static constexpr size_t granule = 16;
  static constexpr size_t classes = largest / granule;

  static constexpr size_t lane_run = size_t{8} << 10;

  void* carve(size_t size);
  void* carve_in(Lane& lane, size_t size);
  // The next `rounded` bytes of the block being carved; the lock is held.
  void* bump(size_t rounded);
  void give_back(void* p, size_t size) noexcept;
  void new_block();

  SpinLock lock_;
  std::atomic<bool> retiring_{false};
  Block* blocks_head_ = nullptr;
  size_t blocks_ = 0;
  char* next_ = nullptr;
  char* end_ = nullptr;
  FreeNode* free_[classes] = {};
};

// Owns an array of trivially copyable T taken from the entity memory.
template <typename T>
class ArenaArray {
 public:
  ArenaArray() = default;
  explicit ArenaArray(size_t n)
      : data_(n ? static_cast<T*>(EntityArena::allocate(n * sizeof(T))) : nullptr), n_(n) {}
  ArenaArray(ArenaArray&& o) noexcept : data_(o.data_), n_(o.n_) {
    o.data_ = nullptr;
    o.n_ = 0;
  }
  ArenaArray& operator=(ArenaArray&& o) noexcept {
    if (this != &o) {
      reset();
      data_ = o.data_;
      n_ = o.n_;
      o.data_ = nullptr;
      o.n_ = 0;
    }
    return *this;
  }
  ~ArenaArray() { reset(); }
  void reset() noexcept {
    if (data_) EntityArena::release(data_, n_ * sizeof(T));
    data_ = nullptr;
    n_ = 0;
  }
  T* get() const { return data_; }
  T& operator[](size_t i) const { return data_[i]; }

 private:
  T* data_ = nullptr;
  size_t n_ = 0;
};

// Lets a standard container of an entity keep its storage in the entity
// memory, beside the entity.
template <typename T>
struct ArenaAllocator {
  using value_type = T;
  ArenaAllocator() = default;
  template <typename U>
  ArenaAllocator(const ArenaAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(EntityArena::allocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { EntityArena::release(p, n * sizeof(T)); }
  // Any of them frees what any other took.
  friend bool operator==(const ArenaAllocator&, const ArenaAllocator&) { return true; }
};

}  // namespace orvanta::dxf
