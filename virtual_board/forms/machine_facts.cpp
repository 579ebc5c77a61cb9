#include "virtual_board/forms/machine_facts.h"

#include <algorithm>

#include "boot/usb_key.h"
#include "platform/buffer.h"
#include "platform/hardware.h"
#include "platform/print.h"
#include "platform/text.h"
#include "platform/variables.h"
#include "resources/board_string_ids.h"
#include "uefi/services.h"
#include "uefi/storage.h"
#include "virtual_board/chips/hardware_monitor.h"

namespace parlen::virtual_board {
namespace {

namespace text = board_strings;
using Facts = std::vector<Fact>;

constexpr uint32_t kVendorLeaf = 0;
constexpr uint32_t kFeatureLeaf = 1;
constexpr uint32_t kFirstBrandLeaf = 0x80000002;
constexpr uint32_t kLastBrandLeaf = 0x80000004;
constexpr uint32_t kAddressSizeLeaf = 0x80000008;

void AddFirmware(Facts& facts) {
  const EFI_SYSTEM_TABLE& table = SystemTable();
  const uint16_t uefi_minor = table.Hdr.Revision & 0xFFFF;
  facts.push_back({text::kFirmwareVendorValue, std::u16string(TextOrEmpty(table.FirmwareVendor))});
  facts.push_back(
      {text::kFirmwareVersionValue,
       UnicodeSPrint(u"%d.%02d", table.FirmwareRevision >> 16, table.FirmwareRevision & 0xFFFF)});
  facts.push_back({text::kUefiVersionValue,
                   UnicodeSPrint(uefi_minor % 10 ? u"%d.%d.%d" : u"%d.%d", table.Hdr.Revision >> 16,
                                 uefi_minor / 10, uefi_minor % 10)});
}

std::u16string Trimmed(ByteView ascii) {
  std::string name = AsciiFromBytes(ascii);
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  return AsciiToUnicode(name);
}

std::u16string Model(uint32_t eax) {
  struct Signature {
    uint32_t stepping : 4, model : 4, family : 4, : 4, more_model : 4, more_family : 8;
  };
  const Signature id = *Load<Signature>(BytesOf(eax));
  return UnicodeSPrint(u"%d / %d / %d", id.family + id.more_family, id.more_model << 4 | id.model,
                       +id.stepping);
}

std::u16string Extensions(uint32_t ecx) {
  constexpr std::pair<int, std::u16string_view> kBits[] = {
      {0, u" SSE3"}, {20, u" SSE4.2"}, {25, u" AES"}, {28, u" AVX"}};
  std::u16string names = u"SSE2";
  for (const auto& [bit, name] : kBits) {
    if (ecx >> bit & 1) names += name;
  }
  return names;
}

uint64_t MeasureMegahertz() {
  constexpr size_t kMicroseconds = 10'000;
  const uint64_t start = __builtin_ia32_rdtsc();
  BootServices().Stall(kMicroseconds);
  return (__builtin_ia32_rdtsc() - start) / kMicroseconds;
}

void AddProcessor(Facts& facts) {
  const CpuidResult vendor = ReadCpuid(kVendorLeaf);
  const CpuidResult features = ReadCpuid(kFeatureLeaf);
  const uint32_t vendor_name[] = {vendor.ebx, vendor.edx, vendor.ecx};
  Bytes brand;
  for (uint32_t leaf = kFirstBrandLeaf; leaf <= kLastBrandLeaf; ++leaf) {
    Append(brand, BytesOf(ReadCpuid(leaf)));
  }
  facts.push_back({text::kProcessorValue, Trimmed(brand)});
  facts.push_back({text::kProcessorVendorValue, Trimmed(BytesOf(vendor_name))});
  facts.push_back({text::kProcessorModelValue, Model(features.eax)});
  facts.push_back({text::kProcessorFeaturesValue, Extensions(features.ecx)});
  facts.push_back({text::kProcessorSpeedValue, UnicodeSPrint(u"%d MHz", MeasureMegahertz())});
  facts.push_back({text::kProcessorAddressBitsValue,
                   UnicodeSPrint(u"%d", ReadCpuid(kAddressSizeLeaf).eax & 0xFF)});
}

void AddMemory(Facts& facts) {
  constexpr size_t kSpareDescriptors = 8;  // Allocating the map adds to it.
  constexpr uint64_t kPagesPerMebibyte = (1 << 20) / EFI_PAGE_SIZE;
  size_t size = 0;
  size_t key = 0;
  size_t stride = 0;
  uint32_t version = 0;
  BootServices().GetMemoryMap(&size, nullptr, &key, &stride, &version);
  size += kSpareDescriptors * stride;
  auto map = Buffer<>::Allocate(size);
  if (!map || stride == 0 ||
      Failed(BootServices().GetMemoryMap(
          &size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(map->data()), &key, &stride, &version))) {
    return;
  }
  uint64_t total = 0;
  uint64_t free = 0;
  for (size_t at = 0;
       const auto run = Load<EFI_MEMORY_DESCRIPTOR>(Slice(map->bytes(), 0, size), at);
       at += stride) {
    if (run->Type == EfiConventionalMemory) free += run->NumberOfPages;
    // Device windows are listed as reserved too.
    if (run->Type != EfiReservedMemoryType && run->Type < EfiMemoryMappedIO) {
      total += run->NumberOfPages;
    }
  }
  // Modules come in round sizes, and the map leaves out the holes in them.
  constexpr uint64_t kModuleMebibytes = 16;
  const uint64_t installed = (total / kPagesPerMebibyte + kModuleMebibytes - 1) / kModuleMebibytes;
  facts.push_back(
      {text::kTotalMemoryValue, UnicodeSPrint(u"%ld MiB", installed * kModuleMebibytes)});
  facts.push_back({text::kFreeMemoryValue, UnicodeSPrint(u"%ld MiB", free / kPagesPerMebibyte)});
}

void AddVariableStore(Facts& facts) {
  constexpr uint64_t kKibibyte = 1024;
  uint64_t size = 0;
  uint64_t free = 0;
  uint64_t largest = 0;
  if (Failed(RuntimeServices().QueryVariableInfo(kStoredRuntimeVariable, &size, &free, &largest))) {
    return;
  }
  facts.push_back({text::kStoreUsedValue, UnicodeSPrint(u"%ld KiB", (size - free) / kKibibyte)});
  facts.push_back({text::kStoreFreeValue, UnicodeSPrint(u"%ld KiB", free / kKibibyte)});
}

void AddStorage(Facts& facts) {
  const auto blocks = LocateHandles(EFI_BLOCK_IO_PROTOCOL::kGuid);
  const auto drives = std::count_if(blocks.begin(), blocks.end(), [](EFI_HANDLE handle) {
    const auto* device = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
    return device && !device->Media->LogicalPartition;
  });
  const size_t volumes = LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::kGuid).size();
  facts.push_back({text::kDrivesValue, UnicodeSPrint(u"%d", drives)});
  facts.push_back({text::kVolumesValue, UnicodeSPrint(u"%d", volumes)});
}

// The monitor's readings, through its ports as any driver would read them.
class MonitorPorts {
 public:
  using Chip = HardwareMonitorChip;
  MonitorPorts() : bank_(Get(Chip::kBankRegister)) { Set(Chip::kBankRegister, bank_ & 0xF0); }
  ~MonitorPorts() { Set(Chip::kBankRegister, bank_); }

  std::u16string Temperature(uint8_t reg) {
    const int degrees = static_cast<int8_t>(Get(reg));
    return UnicodeSPrint(u": %s%d.%d C", degrees < 0 ? u"-" : u"+",
                         degrees < 0 ? -degrees : degrees, Get(reg + 1));
  }
  std::u16string Fan(int header) {
    const uint8_t reg = Chip::kFanCounts + 2 * header;
    const uint16_t count = Get(reg) << 8 | Get(reg + 1);
    return UnicodeSPrint(
        u": %d RPM", count == Chip::kStoppedCount || count == 0 ? 0 : Chip::kCountClock / count);
  }

 private:
  uint8_t Get(uint8_t reg) {
    WritePort<uint8_t>(Chip::kIndexPort, reg);
    return ReadPort<uint8_t>(Chip::kDataPort);
  }
  void Set(uint8_t reg, uint8_t value) {
    WritePort<uint8_t>(Chip::kIndexPort, reg);
    WritePort<uint8_t>(Chip::kDataPort, value);
  }
  uint8_t bank_;
};

void AddMonitor(Facts& facts) {
  MonitorPorts monitor;
  using Chip = HardwareMonitorChip;
  facts.push_back(
      {text::kMonitorCpuTemperatureReading, monitor.Temperature(Chip::kCpuTemperature)});
  facts.push_back(
      {text::kMonitorBoardTemperatureReading, monitor.Temperature(Chip::kBoardTemperature)});
  facts.push_back(
      {text::kMonitorSystemTemperature3Reading, monitor.Temperature(Chip::kSystemTemperature3)});
  // In the order of the chip's fan counts.
  constexpr EFI_STRING_ID kFans[Chip::kFanHeaders] = {
      text::kMonitorCpuFan1Reading,     text::kMonitorChassisFan1Reading,
      text::kMonitorChassisFan2Reading, text::kMonitorChassisFan3Reading,
      text::kMonitorCpuFan2Reading,     text::kMonitorPowerFanReading};
  for (int header = 0; header < Chip::kFanHeaders; ++header) {
    facts.push_back({kFans[header], monitor.Fan(header)});
  }
}

}  // namespace

std::vector<Fact> ReadMachineFacts() {
  Facts facts;
  AddFirmware(facts);
  AddProcessor(facts);
  AddMemory(facts);
  AddVariableStore(facts);
  AddStorage(facts);
  AddMonitor(facts);
  facts.push_back({text::kUsbKeysValue, UnicodeSPrint(u"%d", RegisteredUsbKeys().size())});
  return facts;
}

}  // namespace parlen::virtual_board
