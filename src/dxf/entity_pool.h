// Memory for entities and their point arrays. A drawing is millions of small
// objects made in one go and freed in one go: carving them from large
// blocks (backed by huge pages where the system allows) costs a fraction of
// a general allocation and of the page faults behind it.
#pragma once

#include <cstddef>
#include <memory>

namespace orvanta::dxf::entity_pool {

// Sizes above this go to the general heap.
inline constexpr size_t largest = 1024;

void* allocate(size_t size);
void release(void* p, size_t size) noexcept;

// Owns an array of trivially copyable T taken from the pool.
template <typename T>
class Array {
 public:
  Array() = default;
  explicit Array(size_t n) : data_(n ? static_cast<T*>(allocate(n * sizeof(T))) : nullptr), n_(n) {}
  Array(Array&& o) noexcept : data_(o.data_), n_(o.n_) {
    o.data_ = nullptr;
    o.n_ = 0;
  }
  Array& operator=(Array&& o) noexcept {
    if (this != &o) {
      reset();
      data_ = o.data_;
      n_ = o.n_;
      o.data_ = nullptr;
      o.n_ = 0;
    }
    return *this;
  }
  ~Array() { reset(); }
  void reset() noexcept {
    if (data_) release(data_, n_ * sizeof(T));
    data_ = nullptr;
    n_ = 0;
  }
  T* get() const { return data_; }
  T& operator[](size_t i) const { return data_[i]; }

 private:
  T* data_ = nullptr;
  size_t n_ = 0;
};

}  // namespace orvanta::dxf::entity_pool
