#include "activex/server_module.h"

#include <atomic>

namespace orvanta::activex {

namespace {
std::atomic<int> objects{0};
std::atomic<int> locks{0};
}  // namespace

void ObjectCreated() { ++objects; }
void ObjectDestroyed() { --objects; }
void LockModule() { ++locks; }
// More unlocks than locks (a host's stray LockServer(false)) leave no debt.
void UnlockModule() {
  int n = locks.load();
  while (n > 0 && !locks.compare_exchange_weak(n, n - 1)) {
  }
}
bool ModuleInUse() { return objects > 0 || locks > 0; }

}  // namespace orvanta::activex
