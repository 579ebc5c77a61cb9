#include "virtual_board/boot_list.h"

#include <algorithm>

#include "boot/load_option.h"
#include "boot/numbered_variables.h"
#include "browser/defaults.h"
#include "platform/text.h"
#include "uefi/services.h"
#include "virtual_board/boot_devices.h"
#include "virtual_board/drive_security.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

// One option that the board made. The checksum tells it from a later one that took its number.
struct [[gnu::packed]] OwnOption {
  uint16_t number;
  uint32_t checksum;
};

constexpr std::u16string_view kOwnOptionsName = u"BoardBootOptions";

std::u16string OptionName(uint16_t number) { return NumberedVariableName(u"Boot", number); }

Bytes EncodeOption(const BootDevice& device) {
  Bytes option;
  Append(option, BytesOf(LOAD_OPTION_ACTIVE));
  Append(option, BytesOf(static_cast<uint16_t>(device.path.size())));
  Append(option, TerminatedBytes(device.description));
  Append(option, device.path.bytes());
  return option;
}

// Without the attributes, which setup changes when the user disables the option.
uint32_t Checksum(ByteView option) {
  const ByteView rest = Slice(option, sizeof LOAD_OPTION_ACTIVE);
  uint32_t crc = 0;
  if (!rest.empty()) BootServices().CalculateCrc32(rest.data(), rest.size(), &crc);
  return crc;
}

// A list variable that is written back only when it has changed.
template <typename T>
class StoredList {
 public:
  StoredList(std::u16string_view name, const EFI_GUID& guid, uint32_t attributes)
      : name_(name), guid_(guid), attributes_(attributes) {
    if (const auto variable = ReadVariable(name, guid)) items = LoadArray<T>(variable->data);
    stored_ = items;
  }

  void Save() const {
    if (SameBytes(ElementBytes(items), ElementBytes(stored_))) return;
    WriteVariable(name_, guid_, attributes_, ElementBytes(items));
  }

  std::vector<T> items;

 private:
  std::u16string_view name_;
  EFI_GUID guid_;
  uint32_t attributes_;
  std::vector<T> stored_;
};

std::optional<uint16_t> AddOption(ByteView option) {
  for (uint16_t number = 0; number < UINT16_MAX; ++number) {
    const std::u16string name = OptionName(number);
    if (ReadVariable(name, EFI_GLOBAL_VARIABLE).status() != EFI_NOT_FOUND) continue;
    if (Failed(WriteVariable(name, EFI_GLOBAL_VARIABLE, kStoredRuntimeVariable, option))) break;
    return number;
  }
  return std::nullopt;
}

class BootList {
 public:
  explicit BootList(std::vector<BootDevice> devices) : devices_(std::move(devices)) {}

  void Update() {
    std::erase_if(own_.items, [this](const OwnOption& option) { return !Keep(option); });
    for (const BootDevice& device : devices_) {
      const bool listed =
          std::any_of(own_.items.begin(), own_.items.end(),
                      [&](const OwnOption& own) { return DeviceOf(own) == &device; });
      if (!listed) Add(device);
    }
    own_.Save();
    order_.Save();
    PublishDefaultOrder();
  }

 private:
  const BootDevice* DeviceOf(const OwnOption& option) const {
    for (const BootDevice& device : devices_) {
      if (Checksum(EncodeOption(device)) == option.checksum) return &device;
    }
    return nullptr;
  }

  bool Keep(const OwnOption& option) {
    const uint16_t number = option.number;
    const auto variable = ReadVariable(OptionName(number), EFI_GLOBAL_VARIABLE);
    if (!variable) return variable.status() != EFI_NOT_FOUND;
    if (Checksum(variable->data) != option.checksum) return false;
    const auto parsed = ParseLoadOption(number, variable->data);
    if (parsed && IsDriveLocked(parsed->description)) return true;
    if (DeviceOf(option) || Failed(DeleteVariable(OptionName(number), EFI_GLOBAL_VARIABLE))) {
      return true;
    }
    std::erase(order_.items, number);
    return false;
  }

  bool IsLastResort(uint16_t number) const {
    return std::any_of(own_.items.begin(), own_.items.end(), [&](const OwnOption& option) {
      const BootDevice* device = option.number == number ? DeviceOf(option) : nullptr;
      return device && !device->is_disk;
    });
  }

  // What loading the defaults goes back to: the options that operating systems made, oldest first,
  // and then the board's own as it finds their devices.
  void PublishDefaultOrder() const {
    std::vector<uint16_t> order = order_.items;
    std::sort(order.begin(), order.end());
    for (const BootDevice& device : devices_) {
      for (const OwnOption& option : own_.items) {
        if (DeviceOf(option) != &device) continue;
        const uint16_t number = option.number;
        std::erase(order, number);
        order.push_back(number);
      }
    }
    if (order.empty()) return;
    WriteVariable(u"DefaultBootOrder", kDefaultBootOrderVariableGuid, kVolatileBootVariable,
                  ElementBytes(order));
  }

  // A new disk goes before the shell and the network, or it would never be reached.
  void Add(const BootDevice& device) {
    const Bytes option = EncodeOption(device);
    const std::optional<uint16_t> number = AddOption(option);
    if (!number) return;
    std::vector<uint16_t>& order = order_.items;
    std::erase(order, *number);
    const auto place = std::find_if(order.begin(), order.end(), [&](uint16_t listed) {
      return device.is_disk && IsLastResort(listed);
    });
    order.insert(place, *number);
    own_.items.push_back({*number, Checksum(option)});
  }

  std::vector<BootDevice> devices_;
  StoredList<OwnOption> own_{kOwnOptionsName, kVirtualBoardGuid, kStoredBootVariable};
  StoredList<uint16_t> order_{u"BootOrder", EFI_GLOBAL_VARIABLE, kStoredRuntimeVariable};
};

}  // namespace

void UpdateBootOptions(const Setup& setup) { BootList(FindBootDevices(setup)).Update(); }

}  // namespace parlen::virtual_board
