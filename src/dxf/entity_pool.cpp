#include "dxf/entity_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

namespace orvanta::dxf::entity_pool {

namespace {

constexpr size_t granule = 16;
constexpr size_t classes = largest / granule;
constexpr size_t huge_page = size_t{2} << 20;
constexpr size_t block_size = size_t{16} << 20;

struct FreeNode {
  FreeNode* next;
};

// Entities are made and freed on the user-interface thread; the lock only
// keeps a tool or test that uses another thread safe, and costs little
// when nobody else holds it.
class SpinLock {
 public:
  void lock() {
    while (flag_.test_and_set(std::memory_order_acquire)) {
    }
  }
  void unlock() { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

struct Pool {
  SpinLock lock;
  FreeNode* free[classes] = {};
  char* next = nullptr;
  char* end = nullptr;
};

Pool& pool() {
  // Never destroyed: entities of static drawings may be freed after it.
  static Pool* p = new Pool;
  return *p;
}

// One block, aligned to a huge page so the system can back it with them.
char* new_block() {
  const size_t span = block_size + huge_page;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto base = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (base + huge_page - 1) & ~(huge_page - 1);
  if (aligned > base) ::munmap(raw, aligned - base);
  const uintptr_t tail = aligned + block_size;
  if (base + span > tail) ::munmap(reinterpret_cast<void*>(tail), base + span - tail);
  ::madvise(reinterpret_cast<void*>(aligned), block_size, MADV_HUGEPAGE);
  return reinterpret_cast<char*>(aligned);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define ORVANTA_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTA_POOL_BYPASS 1
#endif
#endif

void* allocate(size_t size) {
  if (size == 0) size = 1;
#ifdef ORVANTA_POOL_BYPASS
  // Under the address sanitizer every object stays a heap object of its
  // own, so overruns and stale pointers are still caught.
  return ::operator new(size);
#endif
  if (size > largest) return ::operator new(size);
  const size_t c = (size - 1) / granule;
  const size_t rounded = (c + 1) * granule;
  Pool& p = pool();
  std::lock_guard<SpinLock> guard(p.lock);
  if (FreeNode* n = p.free[c]) {
    p.free[c] = n->next;
    return n;
  }
  if (static_cast<size_t>(p.end - p.next) < rounded) {
    // The rest of the old block is small: hand it to the free lists.
    while (static_cast<size_t>(p.end - p.next) >= granule) {
      const size_t left = static_cast<size_t>(p.end - p.next);
      const size_t k = std::min(left, largest) / granule - 1;
      auto* n = reinterpret_cast<FreeNode*>(p.next);
      n->next = p.free[k];
      p.free[k] = n;
      p.next += (k + 1) * granule;
    }
    p.next = new_block();
    p.end = p.next + block_size;
  }
  void* out = p.next;
  p.next += rounded;
  return out;
}

void release(void* ptr, size_t size) noexcept {
  if (ptr == nullptr) return;
  if (size == 0) size = 1;
#ifdef ORVANTA_POOL_BYPASS
  ::operator delete(ptr);
  return;
#endif
  if (size > largest) {
    ::operator delete(ptr);
    return;
  }
  const size_t c = (size - 1) / granule;
  Pool& p = pool();
  std::lock_guard<SpinLock> guard(p.lock);
  auto* n = static_cast<FreeNode*>(ptr);
  n->next = p.free[c];
  p.free[c] = n;
}

}  // namespace orvanta::dxf::entity_pool
