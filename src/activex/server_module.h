// What keeps the control library loaded: live objects, and locks (the
// host's LockServer, references to the class factory beyond its own, forms
// whose destruction waits for an event to end). DllCanUnloadNow asks here.
#pragma once

namespace orvanta::activex {

void ObjectCreated();
void ObjectDestroyed();
void LockModule();
void UnlockModule();
bool ModuleInUse();

}  // namespace orvanta::activex
