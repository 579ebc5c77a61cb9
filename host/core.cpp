/*
 * Assembles a UEFI core: the parts are built first, then the persistent variables and clock are
 * powered on, the protocols installed and the disks attached. Members of Core::Parts are built in
 * the order they are declared, so the tables come before the parts that are given them. The
 * destructor releases the state of driver and board while the parts still exist. The remaining
 * methods hand out references and handles from those parts or from the persistent state.
 */
#include "host/core.h"

#include <cstdlib>

#include "host/collation.h"
#include "host/config_routing.h"
#include "host/dispatcher.h"
#include "host/hii_database.h"
#include "host/hii_font.h"
#include "host/path_bytes.h"
#include "platform/module_state.h"
#include "uefi/services.h"

namespace parlen::host {
namespace {

// UEFI 2.7: the major number fills the upper half, and the lower holds the minor number times ten.
constexpr uint32_t kUefiRevision = 2 << 16 | 70;
constexpr uint8_t kDisplayDevice = 1;
constexpr uint8_t kKeyboardDevice = 0x1F;

// The system table points at its two siblings, so a copy of this struct would still refer to the
// tables of the original.
struct Tables {
  Tables() {
    system.Hdr.Revision = kUefiRevision;
    system.Hdr.HeaderSize = sizeof system;
    system.FirmwareVendor = u"Parlen host core";
    system.BootServices = &boot;
    system.RuntimeServices = &runtime;
  }

  EFI_SYSTEM_TABLE system{};
  EFI_BOOT_SERVICES boot{};
  EFI_RUNTIME_SERVICES runtime{};
};

}  // namespace

struct Core::Parts {
  explicit Parts(const CoreOptions& options)
      : handles(tables.boot, options.missing_protocols),
        dispatcher(options.driver_entry, options.missing_files),
        display(options.modes.empty() ? nullptr : std::make_unique<Display>(options.modes)) {}

  void InstallServices();
  void InstallConsoles();

  Tables tables;
  Events events{tables.boot};
  Pool pool{tables.boot};
  Handles handles;
  Images images{tables.system};
  Dispatcher dispatcher;
  SystemServices services{tables.system};
  EFI_UNICODE_COLLATION2_PROTOCOL collation = MakeCollation();
  HiiDatabase database;
  HiiFont font;
  ConfigRouting routing{database, tables.runtime};
  Keyboard keyboard;
  // Must stay ahead of `text_screen`, whose initializer reads this pointer. It is null when no
  // modes are given.
  std::unique_ptr<Display> display;
  TextScreen text_screen{display.get()};
  // The installed device paths point into these two buffers, so they must not be changed or
  // resized afterwards.
  Bytes keyboard_path = MakePath(PciFunction(kKeyboardDevice, 0));
  Bytes display_path = MakePath(PciFunction(kDisplayDevice, 0));
};

void Core::Parts::InstallServices() {
  services.InstallTable(&DXE_SERVICES_TABLE_GUID, static_cast<EFI_DXE_SERVICES*>(&dispatcher));
  // The first installation makes the handle that the others join.
  const EFI_HANDLE handle = handles.Install(&collation);
  handles.Install<EFI_STATUS_CODE_RUNTIME_PROTOCOL>(&services, handle);
  handles.Install<EFI_ACPI_TABLE_PROTOCOL>(&services, handle);
  // The database object goes in twice, and the template argument selects which of its protocol
  // bases is installed.
  handles.Install<EFI_HII_DATABASE_PROTOCOL>(&database, handle);
  handles.Install<EFI_HII_STRING_PROTOCOL>(&database, handle);
  handles.Install<EFI_HII_FONT_PROTOCOL>(&font, handle);
  handles.Install<EFI_HII_CONFIG_ROUTING_PROTOCOL>(&routing, handle);
}

void Core::Parts::InstallConsoles() {
  EFI_SYSTEM_TABLE& system = tables.system;
  system.ConIn = &keyboard;
  system.ConsoleInHandle = handles.Install(AsPath(keyboard_path));
  handles.Install(system.ConIn, system.ConsoleInHandle);
  handles.Install<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(&keyboard, system.ConsoleInHandle);

  system.ConOut = system.StdErr = &text_screen;
  system.ConsoleOutHandle = system.StandardErrorHandle = handles.Install(AsPath(display_path));
  handles.Install(system.ConOut, system.ConsoleOutHandle);
  if (display)
    handles.Install<EFI_GRAPHICS_OUTPUT_PROTOCOL>(display.get(), system.ConsoleOutHandle);
}

Core::Core(const CoreOptions& options, Persistent* persistent)
    : persistent_(persistent ? *persistent : own_persistent_) {
  // Core's own base has already recorded this object, so Core::Exists() would be true here. Events
  // is made with the parts further down, so it still tells of an older core.
  if (Events::Exists()) {
    Fault("a second core is made while the first still exists");
    std::abort();
  }
  // State left by code that ran without a core must not reach this one.
  ReleaseAllState();
  parts_ = std::make_unique<Parts>(options);
  persistent_.variables.PowerOn(parts_->tables.runtime);
  persistent_.clock.PowerOn(parts_->tables.runtime);
  parts_->InstallServices();
  parts_->InstallConsoles();
  // Attaching installs protocols through Handles::Instance(), which exists only once the parts do.
  for (Disk& disk : persistent_.disks) disk.Attach();
  InitLibrary(image_handle() ? image_handle() : board_image_handle(), system_table());
}

Core::~Core() {
  shutting_down_ = true;
  // Must come before the leak report, or pool memory held by that state would be counted as
  // leaked.
  ReleaseAllState();
  pool().ReportLeaks();
  persistent_.clock.PowerOff();
  InitLibrary(nullptr, nullptr);
}

EFI_SYSTEM_TABLE* Core::system_table() { return &parts_->tables.system; }
EFI_HANDLE Core::image_handle() { return parts_->dispatcher.driver_image(); }
EFI_HANDLE Core::board_image_handle() { return parts_->dispatcher.board_image(); }
Events& Core::events() { return parts_->events; }
Pool& Core::pool() { return parts_->pool; }
Handles& Core::handles() { return parts_->handles; }
VariableStore& Core::variables() { return persistent_.variables; }
RealTimeClock& Core::clock() { return persistent_.clock; }
Images& Core::images() { return parts_->images; }
Keyboard& Core::keyboard() { return parts_->keyboard; }
TextScreen& Core::text_screen() { return parts_->text_screen; }
// Must not be called on a core made without modes, where the pointer is null.
Display& Core::display() { return *parts_->display; }
Volume& Core::volume() { return parts_->dispatcher.driver_volume(); }
Volume& Core::flash() { return parts_->dispatcher.flash(); }
Volume& Core::AddVolume(Volume volume) { return parts_->dispatcher.Publish(std::move(volume)); }

const std::vector<StatusCode>& Core::status_codes() const {
  return parts_->services.status_codes();
}

std::vector<Bytes> Core::acpi_tables() const { return parts_->services.AcpiTables(); }

const std::vector<size_t>& Core::watchdog_timeouts() const {
  return parts_->services.watchdog_timeouts();
}

}  // namespace parlen::host
