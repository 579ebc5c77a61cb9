#include "boot/boot_slots.h"

#include <algorithm>

#include "boot/boot_options.h"
#include "platform/print.h"
#include "platform/setup_variable.h"
#include "platform/text.h"

namespace parlen {
namespace {

// The key follows, and then kSlotPadding zeros.
struct [[gnu::packed]] BootSlotHead {
  static constexpr uint8_t kDefault = 0x01;

  uint8_t version = 1;
  BootSlotKeyType key_type = BootSlotKeyType::kNone;
  uint8_t flags = 0;
  uint8_t name[sizeof(BootSlotName)] = {};
};
static_assert(sizeof(BootSlotHead) == 67);
constexpr size_t kSlotPadding = 38;
constexpr size_t kMaxNameLength = std::extent_v<BootSlotName> - 1;

std::u16string SlotVariableName(uint8_t slot) { return UnicodeSPrint(u"HlvOP%02d", slot); }

Bytes ReadSlotVariable(uint8_t slot) {
  auto variable = ReadVariable(SlotVariableName(slot), kBoardVariableGuid);
  return variable ? std::move(variable->data) : Bytes();
}

EFI_STATUS WriteSlotVariable(uint8_t slot, ByteView data) {
  return WriteVariable(SlotVariableName(slot), kBoardVariableGuid, kStoredRuntimeVariable, data);
}

EFI_STATUS SetDefaultFlag(uint8_t slot, bool on) {
  Bytes data = ReadSlotVariable(slot);
  auto head = Load<BootSlotHead>(data);
  if (!head) return on ? EFI_NOT_FOUND : EFI_SUCCESS;
  if (on == ((head->flags & BootSlotHead::kDefault) != 0)) return EFI_SUCCESS;
  head->flags ^= BootSlotHead::kDefault;
  Store(data, 0, *head);
  return WriteSlotVariable(slot, data);
}

BootSlotKey MakeKey(BootSlotKeyType type, ByteView bytes) {
  return {type, {bytes.begin(), bytes.end()}};
}

std::optional<BootSlotKey> ParseKey(BootSlotKeyType type, ByteView bytes) {
  if (type == BootSlotKeyType::kDevicePath) {
    const auto path = DevicePath::From(bytes);
    return path ? std::optional(MakeKey(type, path->bytes())) : std::nullopt;
  }
  if (type != BootSlotKeyType::kAtaSerial && type != BootSlotKeyType::kUsbSerial)
    return std::nullopt;
  const auto serial = Load<decltype(DeviceSerial::text)>(bytes);
  if (!serial || serial->front() == 0) return std::nullopt;
  return MakeKey(type, BytesOf(*serial));
}

// Either kind of serial number matches the other: a disk may be moved into a USB case.
bool KeysMatch(const BootSlotKey& a, const BootSlotKey& b) {
  return (a.type == BootSlotKeyType::kDevicePath) == (b.type == BootSlotKeyType::kDevicePath) &&
         a.bytes == b.bytes;
}

bool IsFileOnPartition(const DevicePath& path) {
  const auto nodes = path.nodes();
  return nodes.size() >= 2 && nodes[0].Is(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP) &&
         nodes[1].Is(MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP);
}

// Every boot-now entry with a key that `wanted` accepts the option of.
std::vector<SlotDevice> ListDevices(bool (*wanted)(const BootOptionRecord&)) {
  std::vector<SlotDevice> devices;
  uint16_t next_index = 0;
  for (const BootOptionRecord& option : BootOptions().records) {
    const auto add = [&](const std::u16string& name, BootSlotKeyType type, ByteView key) {
      const uint16_t index = next_index++;
      if (type == BootSlotKeyType::kNone || !wanted(option)) return;
      devices.push_back({index, name.substr(0, kMaxNameLength), MakeKey(type, key)});
    };
    if (!option.IsLegacy()) {
      add(option.description, BootSlotKeyType::kDevicePath, option.device_path.bytes());
    }
    for (const LegacyDeviceRecord& device : option.devices) {
      add(device.name, device.serial.type, BytesOf(device.serial.text));
    }
  }
  return devices;
}

void CopySlotName(MutableByteView field, std::u16string_view name) {
  CopyBytes(field, TerminatedBytes(name.substr(0, kMaxNameLength)));
}

}  // namespace

std::optional<BootSlot> ReadBootSlot(uint8_t slot) {
  const Bytes data = ReadSlotVariable(slot);
  ByteReader in(data);
  const auto head = in.Read<BootSlotHead>();
  if (!head) return std::nullopt;
  std::u16string name = TextFromBytes(head->name).substr(0, kMaxNameLength);
  auto key = ParseKey(head->key_type, in.Rest());
  if (name.empty() || !key) return std::nullopt;
  return BootSlot{std::move(name), std::move(*key), (head->flags & BootSlotHead::kDefault) != 0};
}

EFI_STATUS WriteBootSlotVariable(uint8_t slot, std::u16string_view name, const BootSlotKey& key) {
  if (name.empty()) {
    const EFI_STATUS status = DeleteVariable(SlotVariableName(slot), kBoardVariableGuid);
    return status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
  }
  BootSlotHead head{.key_type = key.type};
  if (const auto old = Load<BootSlotHead>(ReadSlotVariable(slot))) {
    head.flags = old->flags & BootSlotHead::kDefault;
  }
  CopySlotName(head.name, name);
  Bytes data(sizeof head + key.bytes.size() + kSlotPadding);
  Store(data, 0, head);
  CopyBytes(MutableByteView(data).subspan(sizeof head), key.bytes);
  return WriteSlotVariable(slot, data);
}

EFI_STATUS SetDefaultBootSlot(uint8_t slot) {
  EFI_STATUS status = SetDefaultFlag(slot, true);
  for (uint8_t other = 0; other < kBootSlotCount && !Failed(status); ++other) {
    if (other != slot) status = SetDefaultFlag(other, false);
  }
  return status;
}

std::vector<BoundSlot> FindBoundSlots() {
  const auto devices = ListDevices([](const BootOptionRecord&) { return true; });
  std::vector<BoundSlot> bound;
  for (uint8_t number = 0; number < kBootSlotCount; ++number) {
    auto slot = ReadBootSlot(number);
    if (!slot) continue;
    const auto device = std::find_if(devices.begin(), devices.end(), [&](const SlotDevice& each) {
      return KeysMatch(each.key, slot->key);
    });
    if (device != devices.end()) bound.push_back({number, std::move(*slot), *device});
  }
  return bound;
}

std::vector<SlotDevice> FindUnboundDevices() {
  auto devices = ListDevices([](const BootOptionRecord& option) {
    return !option.IsHidden() && (option.IsLegacy() || IsFileOnPartition(option.device_path));
  });
  for (const BoundSlot& bound : FindBoundSlots()) {
    std::erase_if(devices,
                  [&](const SlotDevice& each) { return KeysMatch(each.key, bound.slot.key); });
  }
  return devices;
}

void FillBootSlotRows(BootSlotProtocol& table, const std::vector<BoundSlot>& slots) {
  for (BootSlotRow& row : table.Rows) row = {};
  for (const auto& [number, slot, device] : slots) {
    BootSlotRow& row = table.Rows[number];
    row.BootNowIndex = static_cast<uint8_t>(device.boot_now_index);
    row.KeyType = slot.key.type;
    CopySlotName(MutableBytesOf(row.SlotName), slot.name);
    CopySlotName(MutableBytesOf(row.DeviceName), device.name);
  }
}

}  // namespace parlen
