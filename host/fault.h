// How the core objects to misuse that real firmware would let pass, and how firmware code is
// stopped.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "uefi/system_table.h"

namespace parlen::host {

// Reports a misuse of the firmware's services. It fails the running test; outside tests it aborts.
void Fault(const std::string& message);

using FaultHandler = std::function<void(const std::string&)>;
// Returns the handler that was in place.
FaultHandler SetFaultHandler(FaultHandler handler);

// While one lives, faults are collected in it and fail nothing.
class FaultLog {
 public:
  FaultLog();
  FaultLog(const FaultLog&) = delete;
  FaultLog& operator=(const FaultLog&) = delete;
  ~FaultLog();

  // The faults since the last call.
  std::vector<std::string> Take();

 private:
  std::vector<std::string> faults_;
  FaultHandler previous_;
};

// Thrown by ResetSystem, which never returns.
struct SystemReset {
  EFI_RESET_TYPE type;
};

// Thrown out of a wait or a polling loop that has outlasted the clock's limit.
struct Hang : std::runtime_error {
  Hang() : std::runtime_error("the firmware waits for something that never comes") {}
};

// True while firmware objects are destroyed only because the machine has stopped. What their
// destructors do then must not reach NVRAM or the screen, since a real machine would not run them.
bool PowerIsOff();

}  // namespace parlen::host
