#include "board/board_support.h"

#include <algorithm>
#include <cstring>

#include "platform/hardware.h"
#include "platform/module_state.h"
#include "platform/setup_variable.h"
#include "platform/volume_files.h"
#include "uefi/driver_model.h"
#include "uefi/firmware_services.h"
#include "uefi/services.h"
#include "uefi/vendor/pci_slots.h"

namespace parlen {
namespace {

// Set by a board whose PCI bus driver is known to keep the bus and the board row of a device at
// these places behind its PCI I/O interface. Nothing else may read them.
constexpr bool kPciDeviceRecords = PARLEN_PCI_DEVICE_RECORDS;
constexpr size_t kRecordBus = 219;
constexpr size_t kRecordRowIndex = 715;

constexpr EFI_GUID kBoardPciDataFile = Guid("7B9A0A12-42F8-4D4C-82B6-32F0CA1953F4");
constexpr EFI_GUID kBoardPciDataSection = Guid("9BEC7109-6D7A-413A-8E4B-019CED0503E1");
constexpr char kPciDataTag[] = "$PCIDATA";
constexpr size_t kTagSize = sizeof kPciDataTag - 1;
constexpr size_t kRowSize = 345;
constexpr size_t kRowSlotCode = 40;

constexpr std::u16string_view kIdlevaultSetupName = u"IdlevaultSetupData";
constexpr char kAcpiSignature[] = "HLFT";
constexpr int kAcpiTablesSearched = 16;
constexpr uint8_t kFirstLongEntryType = 16;

struct [[gnu::packed]] AcpiTableHead {
  char signature[4];
  uint32_t length;
};
static_assert(sizeof(AcpiTableHead) == 8);

struct BoardPciDataCache {
  std::optional<VolumeSection> section;
  std::optional<BoardPciData> data;
};

Result<BoardPciData> LoadBoardPciData() {
  BoardPciDataCache& cache = State<BoardPciDataCache>();
  if (cache.data) return *cache.data;
  auto section = ReadFreeformSection(kBoardPciDataFile, kBoardPciDataSection);
  if (!section) return section.error();
  const ByteView body = Slice(section->bytes(), sizeof(EFI_GUID));
  if (body.empty()) return Error{EFI_INVALID_PARAMETER};
  const auto data = BoardPciData::Find(body);
  if (!data) return Error{EFI_NOT_FOUND};
  cache.section.emplace(std::move(*section));
  return *(cache.data = data);
}

// The bus that the PCI bus driver keeps for a device whose board row names the slot.
[[maybe_unused]] Result<uint8_t> BusFromDeviceRecords(uint8_t slot_code) {
  const auto handles = LocateHandles(EFI_PCI_IO_PROTOCOL::kGuid);
  if (handles.empty()) return Error{EFI_NOT_FOUND};
  const auto data = LoadBoardPciData();
  if (!data) return data.error();
  for (const EFI_HANDLE handle : handles) {
    const auto* record =
        reinterpret_cast<const uint8_t*>(HandleProtocol<EFI_PCI_IO_PROTOCOL>(handle));
    if (!record) continue;
    const uint8_t bus = record[kRecordBus];
    const uint32_t* row = nullptr;
    std::memcpy(&row, record + kRecordRowIndex, sizeof row);
    if (bus != 0 && row && data->SlotCodeOfRow(*row) == slot_code) return bus;
  }
  return Error{EFI_NOT_FOUND};
}

bool ControllerPresent(uint8_t device, uint8_t function) {
  constexpr uint32_t kAbsent = 0xFFFFFFFF;
  return ReadPciConfig32(0, device, function, 0) != kAbsent;
}

bool IdlevaultOptionOn() {
  const auto variable = ReadVariable(kIdlevaultSetupName, kBoardVariableGuid);
  return variable && !variable->data.empty() && variable->data[0] != 0;
}

// The text and its terminator, as much of them as fits.
template <size_t kSize>
void CopyTerminated(char (&field)[kSize], std::string_view text) {
  const size_t size = std::min(text.size(), kSize - 1);
  std::memcpy(field, text.data(), size);
  field[size] = '\0';
}

}  // namespace

std::optional<BoardPciData> BoardPciData::Find(ByteView section) {
  for (size_t offset = 0; offset + kTagSize < section.size(); ++offset) {
    if (std::memcmp(section.data() + offset, kPciDataTag, kTagSize) == 0)
      return BoardPciData(section.subspan(offset));
  }
  return std::nullopt;
}

std::optional<uint8_t> BoardPciData::SlotCodeOfRow(uint32_t row) const {
  const uint64_t start = uint64_t{row} * kRowSize;
  if (!Holds(rows_, start, kRowSize)) return std::nullopt;
  return rows_[start + kRowSlotCode];
}

Result<uint8_t> GetRootPortBus(uint8_t slot_code) {
  if (slot_code == 0) return uint8_t{0};
  if (auto* map = LocateProtocol<PciSlotMapProtocol>()) {
    uint8_t bus = 0;
    const EFI_STATUS status = map->GetSlotBus(map, slot_code, &bus);
    if (Failed(status)) return Error{status};
    return bus;
  }
  if constexpr (kPciDeviceRecords) return BusFromDeviceRecords(slot_code);
  return Error{EFI_NOT_FOUND};
}

EFI_STATUS CheckChipsetSetupOption() {
  constexpr uint8_t kSataDevice = 31, kSataFunction = 2;
  constexpr uint8_t kSecondSataDevice = 23, kSecondSataFunction = 4;
  constexpr uint16_t kPortMap = 0x91;
  constexpr uint8_t kPortsInRaid = 0x3F;
  const auto chipset = ReadVariableAs<ChipsetSetup>(kChipsetSetupName, kSetupVariableGuid);
  if (!chipset || (chipset->sata_hot_plug == 0 && chipset->sata_aggressive_link == 0))
    return EFI_UNSUPPORTED;
  const auto in_raid = [&] {
    return (ReadPciConfig8(0, kSataDevice, kSataFunction, kPortMap) & kPortsInRaid) != 0;
  };
  if (ControllerPresent(kSataDevice, kSataFunction) && in_raid()) return EFI_UNSUPPORTED;
  if (!ControllerPresent(kSecondSataDevice, kSecondSataFunction)) return EFI_SUCCESS;
  return in_raid() ? EFI_UNSUPPORTED : EFI_SUCCESS;
}

std::optional<size_t> FindAcpiEntry(ByteView table, uint8_t type, size_t size) {
  size_t offset = sizeof(EFI_ACPI_DESCRIPTION_HEADER);
  while (offset < table.size()) {
    const uint8_t entry_type = table[offset];
    std::optional<uint32_t> length = Load<uint32_t>(table, offset + 1);
    if (entry_type < kFirstLongEntryType) {
      const auto short_length = Load<uint8_t>(table, offset + 1);
      length = short_length ? std::optional<uint32_t>(*short_length) : std::nullopt;
    }
    // A length of 0 would hold the walk for ever; one past the end reads outside the table.
    if (!length || *length == 0 || !Holds(table, offset, *length)) return std::nullopt;
    if (entry_type == type) return *length >= size ? std::optional(offset) : std::nullopt;
    offset += *length;
  }
  return std::nullopt;
}

void FillIdlevaultAcpiEntry(const IdlevaultDataBlock* block, IdlevaultAcpiEntry& entry) {
  const bool follows_block = block && IdlevaultOptionOn();
  entry.type = IdlevaultAcpiEntry::kType;
  entry.length = sizeof entry;
  entry.enable = follows_block ? block->enable : 0;
  CopyTerminated(entry.power_rail, "SATA_PWR_1");
  CopyTerminated(entry.power_on, "SIO GPIO10=High");
  CopyTerminated(entry.power_off, "SIO GPIO10=Low");
  entry.disk_count = kIdlevaultDisks;
  if (follows_block) std::memcpy(entry.disks, block->disks, sizeof entry.disks);
}

void UpdateIdlevaultAcpiEntry(const IdlevaultDataBlock* block) {
  auto* acpi = LocateProtocol<EFI_ACPI_SUPPORT_PROTOCOL>();
  if (!acpi) return;
  for (int index = 0; index < kAcpiTablesSearched; ++index) {
    void* found = nullptr;
    uint32_t version = 0;
    size_t handle = 0;
    if (Failed(acpi->GetAcpiTable(acpi, index, &found, &version, &handle))) return;
    const PoolPtr<uint8_t> table(static_cast<uint8_t*>(found));
    // Every table begins with its signature and length. The length is all that tells the size of
    // the copy, so not even the rest of the header is read before it says that it is there.
    const auto head = Load<AcpiTableHead>({table.get(), sizeof(AcpiTableHead)});
    if (std::memcmp(head->signature, kAcpiSignature, sizeof head->signature) != 0) continue;
    if (head->length < sizeof(EFI_ACPI_DESCRIPTION_HEADER)) return;
    const MutableByteView bytes(table.get(), head->length);
    const auto offset = FindAcpiEntry(bytes, IdlevaultAcpiEntry::kType, sizeof(IdlevaultAcpiEntry));
    if (!offset) return;
    IdlevaultAcpiEntry entry = *Load<IdlevaultAcpiEntry>(bytes, *offset);
    FillIdlevaultAcpiEntry(block, entry);
    Store(bytes, *offset, entry);
    acpi->SetAcpiTable(acpi, table.get(), true, EFI_ACPI_SUPPORT_PROTOCOL::kVersions1bTo4, &handle);
    return;
  }
}

void ResetSystemCold() {
  constexpr uint16_t kResetControlPort = 0xCF9;
  constexpr uint8_t kFullReset = 0x0E;
  WritePort<uint8_t>(kResetControlPort, kFullReset);
  RuntimeServices().ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
  for (;;) HaltMachine();
}

}  // namespace parlen
