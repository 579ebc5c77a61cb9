/*
 * Keeps the current host in module state; guards nest, each putting back the host it replaced, so
 * they must end in reverse order.
 */
#include "ui/ui_host.h"

#include <utility>

#include "platform/module_state.h"

namespace parlen {
namespace {

struct InstalledUiHost {
  UiHost* host = nullptr;
};

}  // namespace

UiHost* CurrentUiHost() { return State<InstalledUiHost>().host; }

ScopedUiHost::ScopedUiHost(UiHost& host)
    : previous_(std::exchange(State<InstalledUiHost>().host, &host)) {}

ScopedUiHost::~ScopedUiHost() { State<InstalledUiHost>().host = previous_; }

}  // namespace parlen
