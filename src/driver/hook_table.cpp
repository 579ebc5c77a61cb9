#include "driver/hook_table.h"

namespace parlen {

// A board adds its handlers here: `.hook = {.built_in = Default, .handlers = {First, Second}}`.
constexpr HookTable kHookTable = {
    .draw_logo = {},
    .after_logo = {},
    .process_enter_setup = {},
    .before_boot_order = {},
    .driver_entry = {},
    .boot_flow_start = {},
    .key_to_action = {},
    .poll_hot_keys = {},
    .before_legacy_boot = {},
    .after_legacy_boot = {},
    .before_image_boot = {},
    .after_image_boot = {},
    .after_save_changes = {},
    .after_load_defaults = {},
    .post_wait_loop = {},
    .encode_password = {},
    .get_colours = {},
    .setup_key_handled = {},
    .after_restore_user_defaults = {},
    .after_build_defaults = {},
    .after_discard_changes = {},
    .setup_value_changed = {},
    .show_boot_menu = {},
    .boot_menu_selection = {},
    .load_defaults = {},
    .before_setup_reset = {},
    .mouse_to_action = {},
    .before_boot_now = {},
    .post_screen_ready = {},
    .setup_start = {},
    .text_post_screen_drawn = {},
    .post_pointer_event = {},
    .leave_quiet_boot = {},
};

}  // namespace parlen
