/*
 * Passes each reported misuse to one replaceable handler, which by default prints it and aborts. A
 * FaultLog swaps in its own handler and puts the old one back, so nested logs must end in reverse
 * order.
 */
#include "host/fault.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "host/core.h"

namespace parlen::host {
namespace {

FaultHandler& Handler() {
  static FaultHandler handler = [](const std::string& message) {
    std::fprintf(stderr, "firmware fault: %s\n", message.c_str());
    std::abort();
  };
  return handler;
}

}  // namespace

void Fault(const std::string& message) { Handler()(message); }

FaultHandler SetFaultHandler(FaultHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

FaultLog::FaultLog()
    : previous_(
          SetFaultHandler([this](const std::string& message) { faults_.push_back(message); })) {}

FaultLog::~FaultLog() { SetFaultHandler(std::move(previous_)); }

std::vector<std::string> FaultLog::Take() { return std::exchange(faults_, {}); }

bool PowerIsOff() {
  // An exception in flight, such as SystemReset or Hang, also counts, since it is unwinding the
  // firmware's stack.
  return std::uncaught_exceptions() > 0 || !Core::Exists() || Core::Instance().shutting_down();
}

}  // namespace parlen::host
