#include "board/legacy_region_copies.h"

#include <array>
#include <cstring>

#include "platform/firmware.h"
#include "platform/hardware.h"
#include "platform/module_state.h"
#include "platform/setup_variable.h"
#include "platform/variables.h"
#include "uefi/services.h"
#include "uefi/vendor/board_services.h"
#include "uefi/vendor/firmware_id.h"

namespace parlen {
namespace {

constexpr std::u16string_view kExitFlagName = u"Exitflag";
constexpr size_t kRsdpSize = 36;  // the ACPI 2.0 pointer; a 1.0 pointer has only 20 bytes
constexpr size_t kAcpi1RsdpSize = 20;
constexpr size_t kRevisionOffset = 15;
constexpr uint64_t kAlignment = 16;
constexpr size_t kBoardInfoSize = 64;

constexpr size_t kMaxSockets = 4;
constexpr uint8_t kNothingSaved = 0xFF;
constexpr uint8_t kUncoreDevice = 15, kUncoreFunction = 4;
constexpr std::array<uint16_t, 3> kRegionRegisters = {0x40, 0x45, 0x46};
constexpr std::array<uint8_t, 3> kRegionOpen = {0x30, 0x33, 0x33};

struct LegacyCopies {
  uint64_t rsdp_copy = 0;  // 0: none was placed
  std::array<std::array<uint8_t, 3>, kMaxSockets> saved = [] {
    std::array<std::array<uint8_t, 3>, kMaxSockets> all;
    for (auto& socket : all) socket.fill(kNothingSaved);
    return all;
  }();
};

LegacyCopies& Copies() { return State<LegacyCopies>(); }

// The uncore buses of the sockets, in the order in which the search finds them.
std::array<std::optional<uint8_t>, kMaxSockets> UncoreBuses() {
  constexpr uint8_t kRouterDevice = 5;
  constexpr uint16_t kBusRegister = 0x108;
  constexpr uint32_t kValid = 1u << 16;
  std::array<std::optional<uint8_t>, kMaxSockets> buses{};
  uint8_t search = 0;
  for (size_t socket = 0; socket < kMaxSockets; ++socket) {
    const uint32_t word = ReadMmio<uint32_t>(kPciExpressBase + (uint64_t{search} << 20) +
                                             (uint64_t{kRouterDevice} << 15) + kBusRegister);
    // An absent router reads all ones, which would pass for a valid bus 0xFF.
    if (word == 0xFFFFFFFF || !(word & kValid)) continue;
    const auto bus = static_cast<uint8_t>(word >> 8);
    buses[socket] = bus;
    // The last bus has no socket behind it: the search ends there.
    if (bus == 0xFF) break;
    search = static_cast<uint8_t>(bus + 1);
  }
  return buses;
}

uint64_t RegionRegister(uint8_t bus, uint16_t reg) {
  return kPciExpressBase + (uint64_t{bus} << 20) + (uint64_t{kUncoreDevice} << 15) +
         (uint64_t{kUncoreFunction} << 12) + reg;
}

}  // namespace

void CopyRsdpToLegacyRegion() {
  const void* rsdp = GetConfigurationTable(EFI_ACPI_20_TABLE_GUID);
  if (!rsdp) rsdp = GetConfigurationTable(EFI_ACPI_TABLE_GUID);
  auto* region = LocateProtocol<LegacyRegionProtocol>();
  if (!rsdp || !region) return;
  uint8_t byte = 0;
  if (ReadVariable(kExitFlagName, LegacyRegionProtocol::kGuid, sizeof byte)) return;
  // A 1.0 pointer ends after 20 bytes: the copy is padded rather than read past its end.
  std::array<uint8_t, kRsdpSize> copy{};
  const auto* bytes = static_cast<const uint8_t*>(rsdp);
  std::memcpy(copy.data(), bytes, bytes[kRevisionOffset] >= 2 ? kRsdpSize : kAcpi1RsdpSize);
  region->CopyToRegion(copy.data(), kAlignment, kRsdpSize, &Copies().rsdp_copy);
}

void CopyBoardInfoToLegacyRegion() {
  auto* region = LocateProtocol<LegacyRegionProtocol>();
  const auto* id = LocateProtocol<FirmwareIdRecord>();
  if (!region || !id) return;
  region->CopyToRegion(reinterpret_cast<const uint8_t*>(id) + 1, kAlignment, kBoardInfoSize,
                       nullptr);
}

void ClearLegacyRsdpCopy() {
  const uint64_t copy = Copies().rsdp_copy;
  if (copy == 0) return;
  const auto secure_boot = ReadVariableAs<uint8_t>(u"SecureBoot", EFI_GLOBAL_VARIABLE);
  const auto setup = ReadSetupVariable();
  // Unknown secure boot counts as on: the copy then stays.
  if (!setup || setup->legacy_rsdp_wipe != 1 || secure_boot.value_or(1) != 0) return;
  SetPciRegisterTweak(true);
  for (uint64_t offset = 0; offset < kRsdpSize; ++offset) WriteMmio<uint8_t>(copy + offset, 0);
  SetPciRegisterTweak(false);
}

void SetPciRegisterTweak(bool open) {
  const auto buses = UncoreBuses();
  constexpr uint16_t kAbsent = 0xFFFF;
  for (size_t socket = 0; socket < kMaxSockets; ++socket) {
    if (!buses[socket] || ReadMmio<uint16_t>(RegionRegister(*buses[socket], 0)) == kAbsent)
      continue;
    auto& saved = Copies().saved[socket];
    for (size_t index = 0; index < kRegionRegisters.size(); ++index) {
      const uint64_t reg = RegionRegister(*buses[socket], kRegionRegisters[index]);
      if (open) {
        saved[index] = ReadMmio<uint8_t>(reg);
        WriteMmio<uint8_t>(reg, kRegionOpen[index]);
      } else if (saved[index] != kNothingSaved) {
        WriteMmio<uint8_t>(reg, saved[index]);
        saved[index] = kNothingSaved;
      }
    }
  }
}

}  // namespace parlen
