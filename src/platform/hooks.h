// Hook points: the places where a board replaces or extends the driver's behaviour. Code calls
// the Hook... functions; the handlers are listed in driver/hook_table.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

#include "platform/input.h"
#include "uefi/types.h"

namespace parlen {

template <typename Signature>
struct Hook;

// Runs the handlers in order; `built_in` runs only when there is none. The result is the last
// handler's, except that yes/no answers are ORed.
template <typename R, typename... Arguments>
struct Hook<R(Arguments...)> {
  using Function = R (*)(Arguments...);
  // Setup's first entry has the longest list, fifteen handlers; a longer list fails to build.
  static constexpr size_t kMaxHandlers = 20;

  Function built_in = nullptr;
  std::array<Function, kMaxHandlers> handlers{};

  R operator()(Arguments... arguments) const {
    if (!handlers.front()) return built_in ? built_in(arguments...) : R();
    if constexpr (std::is_void_v<R>) {
      for (const Function handler : handlers) {
        if (handler) handler(arguments...);
      }
    } else {
      R result{};
      for (const Function handler : handlers) {
        if (!handler) continue;
        if constexpr (std::is_same_v<R, bool>) {
          result |= handler(arguments...);
        } else {
          result = handler(arguments...);
        }
      }
      return result;
    }
  }
};

// The colour scheme of the setup controls: fifteen EFI text attributes.
using SetupColours = std::array<uint8_t, 15>;

enum class DefaultSet { kStandard, kManufacturing };
// The confirmation before defaults are loaded, as ids of the driver's own strings.
struct DefaultsQuestion {
  uint16_t title = 0;
  uint16_t text = 0;
};

struct HookTable {
  Hook<void()> draw_logo{};            // quiet boot wants its logo
  Hook<bool()> after_logo{};           // true: the screen was drawn over and must be restored
  Hook<void()> process_enter_setup{};  // once a boot, at the first setup or boot menu
  Hook<void()> before_boot_order{};
  Hook<void()> driver_entry{};
  Hook<void()> boot_flow_start{};
  Hook<UiAction(KeyCodeData)> key_to_action{};
  Hook<void()> poll_hot_keys{};  // also runs from a timer
  Hook<void()> before_legacy_boot{};
  Hook<void()> after_legacy_boot{};
  Hook<void()> before_image_boot{};  // between LoadImage and StartImage
  Hook<void()> after_image_boot{};
  Hook<void()> after_save_changes{};
  Hook<void()> after_load_defaults{};
  Hook<void()> post_wait_loop{};
  Hook<void(std::span<char16_t>)> encode_password{};  // encodes the whole buffer in place
  Hook<SetupColours()> get_colours{};
  Hook<void()> setup_key_handled{};  // a key that nothing took
  Hook<void()> after_restore_user_defaults{};
  Hook<void()> after_build_defaults{};
  Hook<void()> after_discard_changes{};
  Hook<void()> setup_value_changed{};
  Hook<void()> show_boot_menu{};
  Hook<void()> boot_menu_selection{};
  Hook<EFI_STATUS(DefaultSet, const DefaultsQuestion*)> load_defaults{};  // null: do not ask
  Hook<void()> before_setup_reset{};
  Hook<UiAction(const PointerState&)> mouse_to_action{};
  Hook<void()> before_boot_now{};
  Hook<void()> post_screen_ready{};
  Hook<void()> setup_start{};  // before the application object is built
  Hook<void()> text_post_screen_drawn{};
  Hook<void()> post_pointer_event{};
  Hook<void()> leave_quiet_boot{};
};

// The table must outlive the driver. Until one is installed every hook does nothing.
void InstallHookTable(const HookTable& table);
const HookTable& Hooks();

inline void HookDrawLogo() { Hooks().draw_logo(); }
inline bool HookAfterLogo() { return Hooks().after_logo(); }
inline void HookProcessEnterSetup() { Hooks().process_enter_setup(); }
inline void HookBeforeBootOrder() { Hooks().before_boot_order(); }
inline void HookDriverEntry() { Hooks().driver_entry(); }
inline void HookBootFlowStart() { Hooks().boot_flow_start(); }
inline UiAction HookKeyToAction(const KeyCodeData& key) { return Hooks().key_to_action(key); }
inline void HookPollHotKeys() { Hooks().poll_hot_keys(); }
inline void HookBeforeLegacyBoot() { Hooks().before_legacy_boot(); }
inline void HookAfterLegacyBoot() { Hooks().after_legacy_boot(); }
inline void HookBeforeImageBoot() { Hooks().before_image_boot(); }
inline void HookAfterImageBoot() { Hooks().after_image_boot(); }
inline void HookAfterSaveChanges() { Hooks().after_save_changes(); }
inline void HookAfterLoadDefaults() { Hooks().after_load_defaults(); }
inline void HookPostWaitLoop() { Hooks().post_wait_loop(); }
inline void HookEncodePassword(std::span<char16_t> password) { Hooks().encode_password(password); }
inline SetupColours HookGetColours() { return Hooks().get_colours(); }
inline void HookSetupKeyHandled() { Hooks().setup_key_handled(); }
inline void HookAfterRestoreUserDefaults() { Hooks().after_restore_user_defaults(); }
inline void HookAfterBuildDefaults() { Hooks().after_build_defaults(); }
inline void HookAfterDiscardChanges() { Hooks().after_discard_changes(); }
inline void HookSetupValueChanged() { Hooks().setup_value_changed(); }
inline void HookShowBootMenu() { Hooks().show_boot_menu(); }
inline void HookBootMenuSelection() { Hooks().boot_menu_selection(); }
inline EFI_STATUS HookLoadDefaults(DefaultSet set, const DefaultsQuestion* question) {
  return Hooks().load_defaults(set, question);
}
inline void HookBeforeSetupReset() { Hooks().before_setup_reset(); }
inline UiAction HookMouseToAction(const PointerState& pointer) {
  return Hooks().mouse_to_action(pointer);
}
inline void HookBeforeBootNow() { Hooks().before_boot_now(); }
inline void HookPostScreenReady() { Hooks().post_screen_ready(); }
inline void HookSetupStart() { Hooks().setup_start(); }
inline void HookTextPostScreenDrawn() { Hooks().text_post_screen_drawn(); }
inline void HookPostPointerEvent() { Hooks().post_pointer_event(); }
inline void HookLeaveQuietBoot() { Hooks().leave_quiet_boot(); }

}  // namespace parlen
