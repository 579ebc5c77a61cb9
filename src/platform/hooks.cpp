#include "platform/hooks.h"

#include "platform/module_state.h"

namespace parlen {
namespace {

constexpr HookTable kNoHooks{};

struct InstalledHooks {
  const HookTable* table = &kNoHooks;
};

}  // namespace

void InstallHookTable(const HookTable& table) { State<InstalledHooks>().table = &table; }

const HookTable& Hooks() { return *State<InstalledHooks>().table; }

}  // namespace parlen
