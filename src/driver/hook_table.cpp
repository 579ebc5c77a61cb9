#include "driver/hook_table.h"

#include "board/board_logo.h"
#include "board/board_view/board_view.h"
#include "board/drive_names.h"
#include "board/engine_hot_keys.h"
#include "board/fan_curve/fan_curve_screen.h"
#include "board/favorites.h"
#include "board/idlevault.h"
#include "board/legacy_region_copies.h"
#include "board/memory_timing/timing_screen.h"
#include "board/password_gate.h"
#include "board/post_notices.h"
#include "board/profiles.h"
#include "board/setup_upkeep.h"
#include "board/thunderbolt.h"
#include "boot/password_encoding.h"
#include "browser/page_visibility.h"
#include "browser/setup_actions.h"
#include "post/boot_flow_table.h"
#include "post/boot_menu.h"
#include "post/boot_popup_menu.h"
#include "post/boot_slot_menus.h"
#include "post/hot_key_poll.h"
#include "post/hot_key_protocol.h"
#include "post/logo.h"
#include "post/password_prompts.h"
#include "post/text_boot_menu.h"
#include "tools/copy/driver_copy.h"
#include "tools/flash/flash_requests.h"
#include "tools/net/fetchbay.h"
#include "tools/net/skyburn.h"
#include "tools/support/mail_form_protocol.h"
#include "ui/action_map.h"
#include "ui/colour_table.h"

namespace parlen {

// A board adds its handlers here: `.hook = {.built_in = Default, .handlers = {First, Second}}`.
// A hook that lists handlers runs only them, so a built-in body that must still run is listed too.
// The order within a hook is the board's: a tool's handler goes to its place in the row, not to
// the end (setup's first entry, say: the CMOS register, hot keys, engine keys, Thunderbolt level,
// snapshot, drive names, the tools' protocols, boot slots, favourites, then the board browser).
constexpr HookTable kHookTable = {
    .draw_logo = {.built_in = DrawPostLogo,
                  .handlers = {DrawPostLogoLocalised, SignalConsoleInReady}},
    .after_logo = {.handlers = {ClearPasswordsOnRequest, RegisterMemoryTimingScreen, ShowPostBanner,
                                ShowMultiGpuWarning, EnterSetupOnRemoteRequest,
                                RegisterHddSecurityNotify, OfferEngineMenuHotKey,
                                OfferRemoteAssistanceHotKey, RegisterOptionKeyNotify}},
    .process_enter_setup =
        {.built_in = PostPasswordCheck,
         .handlers = {ClearCmosRegisterAtSetupEntry, RestrictSetupHotKeys, UnregisterMeHotKeys,
                      ApplyTbtSecurityAtSetupEntry, SnapshotSetupAtEntry, ReadSetupAtSetupEntry,
                      AddDriveConnectorNames, InstallDriverDownloadProtocol,
                      InstallCopyDriverProtocol, fan_curve::InstallFanScreenProtocol,
                      AttachBootSlotProtocol, InstallMailFormProtocol, InstallSkyburnProtocol,
                      InitFavorites, InstallBoardBrowserProtocol}},
    .before_boot_order = {.handlers = {RunRemoteBootRequest, PostBootSlotPicker}},
    .driver_entry = {.built_in = OsIndicationsToBootFlow,
                     .handlers = {OsIndicationsToBootFlow, InstallPostHotKeyProtocol}},
    .boot_flow_start = {.handlers = {ShowCmosMessages, ShowDamagedFirmwareNotice, RunFlashBootSteps,
                                     SetBootManagerOnRemoteRequest, ShowBootFailureCountdown,
                                     EnterSetupOnBootFailureRequest, RunIdlevaultDetectionAtBoot}},
    .key_to_action = {.built_in = KeyToAction, .handlers = {KeyToAction}},
    .poll_hot_keys = {.built_in = PollPostHotKeys, .handlers = {PollPostHotKeys}},
    .before_legacy_boot = {.handlers = {ClearLegacyRsdpCopy}},
    .after_legacy_boot = {},
    .before_image_boot = {.built_in = StopPostInput,
                          .handlers = {StopPostInput, CopyRsdpToLegacyRegion,
                                       CopyBoardInfoToLegacyRegion, NotifyBeforeBoot,
                                       RestoreLogoArea}},
    .after_image_boot = {.handlers = {NotifyAfterBootReturn}},
    .after_save_changes = {.handlers = {CountSetupSaves, SaveOptionKeyFlag,
                                        ClearChipsetSetupOptionOnSave, UpdateBootFailureGuardOnSave,
                                        SaveFavorites}},
    .after_load_defaults = {.handlers = {UpdateSecureVarPresent, CopyPlatformRecordToSetup}},
    .post_wait_loop = {},
    .encode_password = {.built_in = EncodePassword, .handlers = {HashPassword}},
    .get_colours = {.built_in = GetColours, .handlers = {GetColours}},
    .setup_key_handled = {},
    .after_restore_user_defaults = {},
    .after_build_defaults = {},
    .after_discard_changes = {.handlers = {UpdateSecureVarPresent}},
    .setup_value_changed = {},
    .show_boot_menu = {.built_in = TextBootMenu, .handlers = {ShowGraphicalBootMenu}},
    .boot_menu_selection = {.built_in = BootSelectedMenuEntry,
                            .handlers = {MarkPopupAndBootSelection}},
    .load_defaults = {.built_in = LoadDefaults, .handlers = {LoadDefaults}},
    .before_setup_reset = {.handlers = {ApplyTbtSettingsAtSetupExit, ResetIfSetupChanged}},
    .mouse_to_action = {.built_in = MouseEventToAction, .handlers = {MouseEventToAction}},
    .before_boot_now = {},
    .post_screen_ready = {},
    .setup_start = {.built_in = ApplyPageVisibilityRows,
                    .handlers = {ApplyPageVisibilityRows, InitDiskInfoAtSetupEntry,
                                 InstallIdlevaultProtocol, InstallProfileProtocol,
                                 AttachProfileFileMethods}},
    .text_post_screen_drawn = {.handlers = {SignalConsoleInReady}},
    .post_pointer_event = {.built_in = StopPostTimerOnPointer,
                           .handlers = {StopPostTimerOnPointer}},
    .leave_quiet_boot = {},
};

}  // namespace parlen
