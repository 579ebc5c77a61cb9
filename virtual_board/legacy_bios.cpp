#include "virtual_board/legacy_bios.h"

#include <algorithm>

#include "boot/legacy_order.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/text.h"
#include "uefi/console.h"
#include "uefi/legacy_bios.h"
#include "uefi/services.h"
#include "virtual_board/chipset.h"

namespace parlen::virtual_board {
namespace {

constexpr size_t kMaxEntries = 64;
constexpr size_t kDescriptionSize = 64;
constexpr size_t kBytesPerSegment = 16;
constexpr size_t kReadingTimeMicroseconds = 2'000'000;

struct DriveType {
  uint16_t bbs_type;
  const char16_t* name;
};
constexpr DriveType kDriveTypes[] = {
    {BBS_HARDDISK, u"Hard Drive"}, {BBS_CDROM, u"CD/DVD Drive"}, {BBS_USB, u"USB Drive"}};

struct LegacyBiosState {
  std::vector<BBS_TABLE> table;
};
std::vector<BBS_TABLE>& Table() { return State<LegacyBiosState>().table; }

MutableByteView DescriptionArea(size_t index) {
  return BiosArea().subspan(index * kDescriptionSize, kDescriptionSize - 1);
}

void AddDrive(EFI_HANDLE handle, const EFI_BLOCK_IO_MEDIA& media, const DevicePath& path) {
  BBS_TABLE entry{};
  entry.BootPriority = BBS_UNPRIORITIZED_ENTRY;
  entry.Class = PCI_CLASS_MASS_STORAGE;
  entry.DeviceType = media.RemovableMedia ? BBS_CDROM : BBS_HARDDISK;
  entry.DeviceHandle = handle;
  entry.DescStringSegment = kBiosAreaBase / kBytesPerSegment;
  entry.DescStringOffset = static_cast<uint16_t>(Table().size() * kDescriptionSize);

  std::string description = UnicodeToAscii(DriveModel(path));
  for (const DevicePathNode& node : path.nodes()) {
    if (node.Is(MESSAGING_DEVICE_PATH, MSG_USB_DP)) {
      entry.Class = PCI_CLASS_SERIAL;
      entry.SubClass = PCI_CLASS_SERIAL_USB;
      entry.DeviceType = BBS_USB;
    } else if (const auto sata = node.As<SATA_DEVICE_PATH>();
               sata && node.Is(MESSAGING_DEVICE_PATH, MSG_SATA_DP)) {
      entry.SubClass = PCI_CLASS_MASS_STORAGE_AHCI;
      description = AsciiSPrint("P%d: %a", uint16_t{sata->HBAPortNumber}, description);
    }
  }
  CopyBytes(DescriptionArea(Table().size()), ElementBytes(description));
  Table().push_back(entry);
}

void BuildTable() {
  BBS_TABLE absent_floppy{};
  absent_floppy.BootPriority = BBS_IGNORE_ENTRY;
  Table() = {absent_floppy};
  for (EFI_HANDLE handle : LocateHandles(EFI_BLOCK_IO_PROTOCOL::kGuid)) {
    const auto* blocks = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
    const auto path = DevicePath::OfHandle(handle);
    if (blocks && path && !blocks->Media->LogicalPartition && Table().size() < kMaxEntries)
      AddDrive(handle, *blocks->Media, *path);
  }
}

// The drives of a type: those that `stored` lists, in its order and with its marks, then the new
// ones.
LegacyGroup CurrentGroup(uint32_t bbs_type, std::vector<uint16_t> stored) {
  for (size_t index = 0; index < Table().size(); ++index) {
    stored.push_back(static_cast<uint16_t>(index));
  }
  LegacyGroup group{bbs_type, {}};
  for (uint16_t entry : stored) {
    const uint16_t index = LegacyGroup::BbsIndex(entry);
    const bool listed =
        std::any_of(group.entries.begin(), group.entries.end(),
                    [&](uint16_t other) { return LegacyGroup::BbsIndex(other) == index; });
    if (!listed && index < Table().size() && Table()[index].DeviceType == bbs_type)
      group.entries.push_back(entry);
  }
  return group;
}

Bytes CurrentOrder(std::vector<LegacyGroup> stored) {
  for (const DriveType& type : kDriveTypes) {
    const bool known = std::any_of(stored.begin(), stored.end(), [&](const LegacyGroup& group) {
      return group.bbs_type == type.bbs_type;
    });
    if (!known) stored.push_back({type.bbs_type, {}});
  }
  Bytes order;
  for (const LegacyGroup& old_group : stored) {
    const LegacyGroup group = CurrentGroup(old_group.bbs_type, old_group.entries);
    if (!group.entries.empty()) AppendLegacyGroup(order, group);
  }
  return order;
}

void UpdateLegacyDevOrder() {
  const Bytes stored = ReadStoredLegacyOrder();
  const Bytes order = CurrentOrder(ParseLegacyGroups(stored).value_or(std::vector<LegacyGroup>()));
  if (order != stored)
    WriteVariable(kLegacyDevOrderVariableName, kLegacyDevOrderVariableGuid, kStoredRuntimeVariable,
                  order);
}

EFI_STATUS EFIAPI GetBbsInfo(EFI_LEGACY_BIOS_PROTOCOL*, uint16_t* channel_count,
                             HDD_INFO** channels, uint16_t* entry_count, BBS_TABLE** table) {
  *channel_count = 0;
  *channels = nullptr;
  *entry_count = static_cast<uint16_t>(Table().size());
  *table = Table().data();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LegacyBoot(EFI_LEGACY_BIOS_PROTOCOL*, const EFI_DEVICE_PATH_PROTOCOL* option,
                             uint32_t, const void*) {
  std::u16string report =
      UnicodeSPrint(u"Legacy boot of device type %d. This board cannot start 16-bit code.\r\n",
                    LegacyDeviceType(DevicePath::Copy(option)).value_or(0));
  for (size_t index = 0; index < Table().size(); ++index) {
    const uint16_t priority = Table()[index].BootPriority;
    if (priority != BBS_IGNORE_ENTRY)
      report += UnicodeSPrint(u"  priority %04X: %a\r\n", priority,
                              AsciiFromBytes(DescriptionArea(index)));
  }
  if (auto* console = SystemTable().ConOut) {
    console->ClearScreen(console);
    console->OutputString(console, report.c_str());
  }
  BootServices().Stall(kReadingTimeMicroseconds);
  return EFI_UNSUPPORTED;
}

constexpr EFI_LEGACY_BIOS_PROTOCOL kLegacyBios{.LegacyBoot = LegacyBoot, .GetBbsInfo = GetBbsInfo};

DevicePath PathOfType(uint16_t bbs_type) {
  Bytes payload;
  Append(payload, BytesOf(BBS_BBS_DEVICE_PATH{.DeviceType = bbs_type})
                      .subspan(sizeof(EFI_DEVICE_PATH_PROTOCOL)));
  payload.push_back(0);  // an empty description
  return AppendDevicePathNode(DevicePath(), BBS_DEVICE_PATH, BBS_BBS_DP, payload);
}

}  // namespace

void InstallLegacyBios() {
  BuildTable();
  UpdateLegacyDevOrder();
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kLegacyBios);
}

std::vector<BootDevice> LegacyBootDevices() {
  std::vector<BootDevice> devices;
  for (const DriveType& type : kDriveTypes) {
    if (!CurrentGroup(type.bbs_type, {}).entries.empty())
      devices.push_back({type.name, PathOfType(type.bbs_type), true});
  }
  return devices;
}

}  // namespace parlen::virtual_board
