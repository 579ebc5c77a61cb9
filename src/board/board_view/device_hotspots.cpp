#include <algorithm>

#include "board/board_support.h"
#include "board/board_view/device_names.h"
#include "board/board_view/hotspots.h"
#include "platform/hardware.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "platform/variables.h"
#include "resources/file_guids.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "uefi/vendor/usb_host_info.h"

namespace parlen {
namespace {

constexpr uint32_t kAbsent = 0xFFFFFFFF;
constexpr uint16_t kIdRegister = 0x00;
constexpr uint16_t kCommandRegister = 0x04;
constexpr uint16_t kClassRegister = 0x08;
constexpr uint16_t kHeaderTypeRegister = 0x0E;
constexpr uint16_t kBar0 = 0x10;
constexpr uint16_t kBar2 = 0x18;
constexpr uint16_t kSubsystemRegister = 0x2C;
constexpr uint8_t kMultiFunction = 0x80;
constexpr uint32_t kIoBar = 0x01;
constexpr uint32_t kBarType = 0x06;
constexpr uint32_t kBar64 = 0x04;

uint64_t FunctionAddress(uint8_t bus, uint8_t device, uint8_t function) {
  return kPciExpressBase + (uint64_t{bus} << 20) + (uint64_t{device} << 15) +
         (uint64_t{function} << 12);
}

uint32_t ReadConfig(uint64_t function, uint16_t reg) { return ReadMmio<uint32_t>(function + reg); }

bool Answers(uint32_t id) { return id != kAbsent && id != 0; }

// The memory the function decodes at its BAR, as the firmware placed it; nothing for a missing
// function or an I/O BAR, whose registers would be anybody's.
std::optional<uint64_t> MemoryBar(uint64_t function, uint16_t bar, uint64_t low_mask) {
  if (!Answers(ReadConfig(function, kIdRegister))) return std::nullopt;
  const uint32_t low = ReadConfig(function, bar);
  if (low & kIoBar) return std::nullopt;
  uint64_t base = low & ~low_mask;
  if ((low & kBarType) == kBar64) base |= uint64_t{ReadConfig(function, bar + 4)} << 32;
  if (base == 0) return std::nullopt;
  return base;
}

// The function that a locator names by its slot code (bits 16-23), device and function.
std::optional<uint64_t> LocatedFunction(uint64_t locator) {
  const auto bus = GetRootPortBus(LocatorBits(locator, 16, 8));
  if (!bus) return std::nullopt;
  return FunctionAddress(*bus, LocatorBits(locator, 8, 8), LocatorBits(locator, 0, 8));
}

// A signed field of 12 bits.
int Signed12(uint64_t bits, unsigned first) {
  const int value = static_cast<int>(LocatorBits(bits, first, 12));
  return value & 0x800 ? value - 0x1000 : value;
}

class CpuHotspot final : public Hotspot {
 public:
  using Hotspot::Hotspot;

  EFI_STATUS Probe() override {
    auto* service = LocateProtocol<CpuInfoProtocol>();
    if (!service) return EFI_NOT_FOUND;
    const EFI_STATUS status = service->GetInfo(service, 0, &record_);
    present_ = !Failed(status) && record_;
    return status;
  }

  InfoLines Lines() override {
    if (!present_) return {};
    uint32_t cache_kb = 0;
    for (const CpuCacheEntry* entry = record_->Caches; entry && entry->Valid; ++entry) {
      if (entry->Type == 3) cache_kb += entry->SizeKb;
    }
    return {
        UnicodeSPrint(u"%s %a", GetOwnString(strings::kProcessorType), record_->BrandString),
        UnicodeSPrint(u"%s %d Mhz", GetOwnString(strings::kProcessorFrequency), record_->ClockMhz),
        UnicodeSPrint(u"%s %d KB", GetOwnString(strings::kCacheSize), cache_kb)};
  }

 private:
  CpuInfoRecord* record_ = nullptr;
};

// The serial port, the PS/2 ports and the like, as the Super-I/O driver found them at POST.
class SioHotspot final : public Hotspot {
 public:
  using Hotspot::Hotspot;

  EFI_STATUS Probe() override {
    constexpr EFI_GUID kGuid = Guid("5820DE98-FC8E-4B0B-A4B9-0A940D162A7E");
    const auto variable = ReadVariable(u"SIO_DEV_STATUS_VAR", kGuid);
    const uint16_t word = variable ? Load<uint16_t>(variable->data).value_or(0) : 0;
    const bool both = (word & kKeyboard) && (word & kMouse);
    const bool exclusive = row_.locator1 >> 63;
    switch (kind()) {
      case 0:
        present_ = word & 0x0008;
        break;
      case 1:
        present_ = word & 0x0001;
        break;
      case 2:
        present_ = word & 0x0002;
        break;
      case 3:
        present_ = (word & kKeyboard) && !(exclusive && both);
        break;
      case 4:
        present_ = (word & kMouse) && !(exclusive && both);
        break;
      case 5:
        present_ = word & 0x0004;
        break;
      case 7:
        present_ = both;
        break;
      default:
        present_ = false;
        break;
    }
    if (!present_) return EFI_NOT_FOUND;
    return variable ? EFI_SUCCESS : variable.status();
  }

  InfoLines Lines() override {
    const bool switched = kind() == 1 || kind() == 2 || kind() == 5;
    const EFI_STRING_ID state =
        switched ? (present_ ? strings::kSioEnabled : strings::kSioDisabled)
                 : (present_ ? strings::kSioConnected : strings::kSioDisconnected);
    const EFI_STRING_ID device = kind() == 3   ? strings::kSioKeyboard
                                 : kind() == 4 ? strings::kSioMouse
                                 : kind() == 7 ? strings::kSioKeyboardAndMouse
                                               : 0;
    if (!device) return {UnicodeSPrint(u"%s %s", Label(), GetOwnString(state))};
    return {UnicodeSPrint(u"%s %s %s", Label(), GetOwnString(device), GetOwnString(state))};
  }

 private:
  static constexpr uint16_t kKeyboard = 0x0400;
  static constexpr uint16_t kMouse = 0x4000;
  uint8_t kind() const { return LocatorBits(row_.locator1, 0, 8); }
};

// A slot or socket: what sits in it, by its configuration space. A card moves and grows the place.
class PcieHotspot final : public Hotspot {
 public:
  using Hotspot::Hotspot;

  EFI_STATUS Probe() override {
    const auto bus = GetRootPortBus(LocatorBits(row_.locator1, 16, 8));
    if (!bus) return bus.status();
    const uint8_t device = LocatorBits(row_.locator1, 8, 8);
    const uint64_t first = FunctionAddress(*bus, device, 0);
    const uint32_t id = ReadConfig(first, kIdRegister);
    const bool gpio_condition = LocatorBits(row_.locator1, 47, 1);
    if (gpio_condition &&
        ReadGpioLevel(LocatorBits(row_.locator1, 32, 8)) != LocatorBits(row_.locator1, 46, 1)) {
      return EFI_NOT_FOUND;
    }
    if (!Answers(id)) return EFI_NOT_FOUND;
    present_ = true;
    if (id == kAsmediaSwitch) picture_override_ = files::kBoardSwitchCardPicture;
    const bool single = ReadMmio<uint8_t>(first + kHeaderTypeRegister) < kMultiFunction;
    std::u16string label = Label();
    for (uint8_t function = 0; function < lines_.size(); ++function) {
      const uint64_t at = FunctionAddress(*bus, device, function);
      const uint32_t function_id = ReadConfig(at, kIdRegister);
      if (function > 0 && !Answers(function_id)) break;
      const std::u16string text = FunctionText(at, function_id);
      if (single) {
        lines_[0] = UnicodeSPrint(u"%s %s", label, text);
        break;
      }
      lines_[function] = UnicodeSPrint(u"%s Function %d %s", label, function, text);
      label.assign(label.size(), u' ');
    }
    return EFI_SUCCESS;
  }

  InfoLines Lines() override {
    if (present_) return lines_;
    if (view().text_only()) return {};
    return {UnicodeSPrint(u"%s %s", Label(), GetOwnString(strings::kPcieEmpty))};
  }

  std::optional<EFI_GUID> picture() const override {
    return picture_override_ ? picture_override_ : row_.picture;
  }

  void SetPosition(Point position) override {
    if (present_)
      position = position + Point{Signed12(row_.locator2, 12), Signed12(row_.locator2, 0)};
    Hotspot::SetPosition(position);
  }
  void SetDimensions(Size size) override {
    if (present_)
      size = {size.width + Signed12(row_.locator2, 36), size.height + Signed12(row_.locator2, 24)};
    SetExactDimensions(size);
  }

 private:
  static constexpr uint32_t kAsmediaSwitch = 0x12421B21;

  std::u16string FunctionText(uint64_t at, uint32_t id) const {
    const uint32_t class_code = ReadConfig(at, kClassRegister);
    const std::u16string_view vendor = GetPciVendorName(id & 0xFFFF);
    if (!view().text_only()) {
      return UnicodeSPrint(u"%s %s %s", vendor, GetPciClassName(class_code),
                           GetPciKindWord(class_code));
    }
    return UnicodeSPrint(u"%s %s %s, ID=%08X SID=%08X Class=%08X", vendor,
                         GetPciClassName(class_code), GetPciKindWord(class_code), id,
                         ReadConfig(at, kSubsystemRegister), class_code);
  }

  InfoLines lines_;
  std::optional<EFI_GUID> picture_override_;
};

// An audio jack, sensed through the HD-audio controller's immediate command interface.
class AudioHotspot final : public Hotspot {
 public:
  using Hotspot::Hotspot;

  EFI_STATUS Probe() override {
    const auto function = LocatedFunction(row_.locator1);
    if (!function) return EFI_SUCCESS;
    base_ = MemoryBar(*function, kBar0, 0xFF);
    if (base_) {
      constexpr uint8_t kMemorySpaceAndBusMaster = 0x06;
      const uint8_t command = ReadMmio<uint8_t>(*function + kCommandRegister);
      WriteMmio<uint8_t>(*function + kCommandRegister, command | kMemorySpaceAndBusMaster);
    }
    return EFI_SUCCESS;
  }

  EFI_STATUS HandleAction(ActionRecord& action) override {
    if (!action.is_tick()) return Hotspot::HandleAction(action);
    if (!PollDue(action) || !base_) return EFI_UNSUPPORTED;
    const bool sensed = Sense();
    if (sensed == present_) return EFI_UNSUPPORTED;
    present_ = sensed;
    return EFI_SUCCESS;
  }

  InfoLines Lines() override {
    if (present_) return {UnicodeSPrint(u"%s %s", Label(), GetOwnString(strings::kAudioConnected))};
    if (view().text_only()) return {};
    return {UnicodeSPrint(u"%s %s", Label(), GetOwnString(strings::kAudioDisconnected))};
  }

 private:
  bool Sense() const {
    constexpr uint16_t kCommand = 0x60, kResponse = 0x64, kStatus = 0x68;
    constexpr uint16_t kStartAndClearValid = 3;
    constexpr uint32_t kPresence = 0x80000000;
    const uint64_t base = *base_;
    const uint32_t verb = static_cast<uint32_t>(row_.locator2);
    BootServices().Stall(1000);
    WriteMmio<uint32_t>(base + kCommand, verb);
    BootServices().Stall(1000);
    ReadMmio<uint32_t>(base + kCommand);
    WriteMmio<uint16_t>(base + kStatus, kStartAndClearValid);
    BootServices().Stall(1000);
    ReadMmio<uint32_t>(base + kCommand);
    const uint32_t response = ReadMmio<uint32_t>(base + kResponse);
    BootServices().Stall(1000);
    return response == kPresence;
  }

  std::optional<uint64_t> base_;
};

// A network port, by its controller's link status.
class LanHotspot final : public Hotspot {
 public:
  using Hotspot::Hotspot;

  EFI_STATUS Probe() override {
    const auto function = LocatedFunction(row_.locator1);
    if (!function) return EFI_SUCCESS;
    base_ = kind() == 0 ? MemoryBar(*function, kBar2, 0xFF) : MemoryBar(*function, kBar0, 0xFFFF);
    return EFI_SUCCESS;
  }

  EFI_STATUS HandleAction(ActionRecord& action) override {
    if (!action.is_tick()) return Hotspot::HandleAction(action);
    if (!PollDue(action) || !base_) return EFI_UNSUPPORTED;
    const uint8_t state = LinkState();
    if (state == state_) return EFI_UNSUPPORTED;
    state_ = state;
    present_ = state & kUp;
    return EFI_SUCCESS;
  }

  InfoLines Lines() override {
    if (!(state_ & kUp)) {
      return {UnicodeSPrint(u"%s %s", Label(), GetOwnString(strings::kLanDisconnected))};
    }
    const char16_t* speed = state_ & 0x08 ? u"1000Mbps" : state_ & 0x04 ? u"100Mbps" : u"10Mbps";
    return {UnicodeSPrint(u"%s %s %s", Label(), GetOwnString(strings::kLanConnected), speed)};
  }

 private:
  static constexpr uint8_t kUp = 0x01;

  uint64_t kind() const { return row_.locator1 >> 24; }

  // Bits 6 and 7 of the status: 10, 100 or 1000 Mbps, as bits 1 to 3 of the state with kUp.
  static uint8_t SpeedState(uint8_t status) {
    constexpr uint8_t kStates[] = {0x03, 0x05, 0x09};
    const uint8_t speed = status >> 6;
    return speed < 3 ? kStates[speed] : status;
  }

  uint8_t LinkState() const {
    const uint64_t base = *base_;
    switch (kind()) {
      case 0: {
        const uint32_t value = ReadMmio<uint32_t>(base + 0x6C);
        if (!(value & 0x02)) return 0;
        uint32_t state = value & 0x04 ? 3 : value;
        if (state & 0x08) state = 5;
        if (state & 0x10) state = 9;
        return static_cast<uint8_t>(state);
      }
      case 1:
        return ReadMmio<uint32_t>(base + 0x362C) & 0x00180000 ? 0 : 9;
      case 2: {
        if (ReadMmio<uint32_t>(base + 0x140C) != 1) {
          WriteMmio<uint32_t>(base + 0x140C, 0x5000);
          BootServices().Stall(1500);
          WriteMmio<uint32_t>(base + 0x140C, 1);
          BootServices().Stall(1500);
        }
        WriteMmio<uint32_t>(base + 0x1414, 0x00F10000);
        BootServices().Stall(1500);
        const uint8_t status = ReadMmio<uint32_t>(base + 0x1414) >> 8 & 0xFF;
        return status & 0x08 ? SpeedState(status) : 0;
      }
      default: {
        const uint32_t status = ReadMmio<uint32_t>(base + 0x08);
        return status & 0x02 ? SpeedState(static_cast<uint8_t>(status)) : 0;
      }
    }
  }

  std::optional<uint64_t> base_;
  uint8_t state_ = 0;
};

}  // namespace

uint8_t ReadGpioLevel(uint8_t selector) {
  constexpr uint16_t kLevels = 0x50C, kMoreLevels = 0x548;
  switch (selector) {
    case 2:
    case 3:
    case 7:
    case 9:
      return ReadPort<uint32_t>(kLevels) >> selector & 1;
    case 0x45:
    case 0x47:
      return ReadPort<uint32_t>(kMoreLevels) >> (selector & 0x0F) & 1;
    default:
      return 0;
  }
}

std::unique_ptr<Hotspot> MakeCpuHotspot(const HotspotRow& row, HotspotView& view) {
  return std::make_unique<CpuHotspot>(row, view);
}
std::unique_ptr<Hotspot> MakeSioHotspot(const HotspotRow& row, HotspotView& view) {
  return std::make_unique<SioHotspot>(row, view);
}
std::unique_ptr<Hotspot> MakePcieHotspot(const HotspotRow& row, HotspotView& view) {
  return std::make_unique<PcieHotspot>(row, view);
}
std::unique_ptr<Hotspot> MakeAudioHotspot(const HotspotRow& row, HotspotView& view) {
  return std::make_unique<AudioHotspot>(row, view);
}
std::unique_ptr<Hotspot> MakeLanHotspot(const HotspotRow& row, HotspotView& view) {
  return std::make_unique<LanHotspot>(row, view);
}

}  // namespace parlen
