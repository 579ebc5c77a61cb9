// A UEFI core in this process. While one exists the driver's code can be called directly:
//
//   host::Core core;
//   core.variables().Set(u"Timeout", guid, BytesOf(uint16_t{3}));
//   core.keyboard().Script({keys::kDown, keys::kEnter});
//
// It is strict where real firmware is lenient (see fault.h), and there is only one at a time.
#pragma once

#include <memory>
#include <vector>

#include "host/disk.h"
#include "host/display.h"
#include "host/events.h"
#include "host/fault.h"
#include "host/handles.h"
#include "host/images.h"
#include "host/keyboard.h"
#include "host/pool.h"
#include "host/real_time_clock.h"
#include "host/system_services.h"
#include "host/text_screen.h"
#include "host/variable_store.h"
#include "host/volume.h"

namespace parlen::host {

struct CoreOptions {
  // The display starts in the first. With none there is no graphics output.
  std::vector<Resolution> modes = {{1024, 768}, {800, 600}, {640, 480}};
  // Protocols that nobody finds, whoever installs them.
  std::vector<EFI_GUID> missing_protocols = {};
  // Files to leave out of the driver's volume.
  std::vector<EFI_GUID> missing_files = {};
  // When set, the driver's volume lies packed in a flash file until the board publishes it, and
  // this is dispatched as its driver.
  Program driver_entry = {};
};

// What a machine keeps while it is off.
struct Persistent {
  VariableStore variables;
  RealTimeClock clock;
  std::list<Disk> disks;
};

class Core : public Singleton<Core> {
 public:
  // Without `persistent`, the core has an empty store of its own.
  explicit Core(const CoreOptions& options = {}, Persistent* persistent = nullptr);
  // Releases the state of the driver and the board. Pool memory that is still held is a fault.
  ~Core();

  EFI_SYSTEM_TABLE* system_table();
  // The driver's image: it has the loaded-image and HII package-list protocols, and its device is
  // volume(). With a `driver_entry`, it is null until the driver has been dispatched.
  EFI_HANDLE image_handle();
  EFI_HANDLE board_image_handle();

  Events& events();
  Pool& pool();
  Handles& handles();
  VariableStore& variables();
  RealTimeClock& clock();
  Images& images();
  Keyboard& keyboard();
  TextScreen& text_screen();
  Display& display();
  // The driver's volume, with everything that the build put there.
  Volume& volume();

  // The volume of the firmware itself, which holds the board.
  Volume& flash();
  // Publishes a further volume.
  Volume& AddVolume(Volume volume = {});
  // Plugs in a disk; the arguments are those of a Disk.
  template <typename... Arguments>
  Disk& AddDisk(Arguments&&... arguments) {
    Disk& disk = persistent_.disks.emplace_back(std::forward<Arguments>(arguments)...);
    disk.Attach();
    return disk;
  }

  const std::vector<StatusCode>& status_codes() const;
  // The installed ACPI tables, oldest first.
  std::vector<Bytes> acpi_tables() const;
  // The timeouts given to SetWatchdogTimer, in seconds.
  const std::vector<size_t>& watchdog_timeouts() const;

  bool shutting_down() const { return shutting_down_; }

 private:
  struct Parts;

  Persistent own_persistent_;
  Persistent& persistent_;
  bool shutting_down_ = false;
  std::unique_ptr<Parts> parts_;
};

}  // namespace parlen::host
