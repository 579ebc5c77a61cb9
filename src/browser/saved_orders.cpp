#include "browser/saved_orders.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "boot/legacy_devices.h"
#include "boot/legacy_order.h"
#include "boot/order_edit.h"
#include "browser/defaults.h"
#include "platform/events.h"
#include "platform/variables.h"

namespace parlen {
namespace {

using namespace variable_index;

// Writes the option's variable back. Fails only when the active bit should have changed.
EFI_STATUS SaveOption(const OptionList& options, BootOptionRecord& option, bool active) {
  const std::u16string name = options.VariableName(option.number);
  Result<NvramVariable> variable = ReadVariable(name, EFI_GLOBAL_VARIABLE);
  const bool changes = active != option.IsActive();
  if (!variable) {
    return changes && variable.status() != EFI_NOT_FOUND ? variable.status() : EFI_SUCCESS;
  }

  const auto with_bit = [active](uint32_t attributes) {
    return (attributes & ~BootOptionRecord::kActive) | (active ? BootOptionRecord::kActive : 0);
  };
  if (changes) Store(variable->data, 0, with_bit(Load<uint32_t>(variable->data).value_or(0)));
  const EFI_STATUS status =
      WriteVariable(name, EFI_GLOBAL_VARIABLE, variable->attributes, variable->data);
  if (!changes) return EFI_SUCCESS;
  if (!Failed(status)) option.attributes = with_bit(option.attributes);
  return status;
}

// A marker for which no option is left is dropped.
OrderList ReplaceMarkers(const OrderList& order, uint16_t marker, const OrderList& disabled) {
  OrderList replaced;
  auto next = disabled.begin();
  for (const uint16_t number : order) {
    if (number != marker) {
      replaced.push_back(number);
    } else if (next != disabled.end()) {
      replaced.push_back(*next++);
    }
  }
  return replaced;
}

// Writing what storage holds already may fail without anything being lost.
EFI_STATUS WriteOrder(VariableIndex index, ByteView order, ByteView stored) {
  const bool changes = !SameBytes(order, stored);
  if (changes && index != kDriverOrder) SignalProtocolEvent(kBootOrderChangedEventGuid);
  const EFI_STATUS status = SetSetupVariable(index, order);
  return changes ? status : EFI_SUCCESS;
}

// Gives the markers of a group back to the devices that it does not list, as disabled entries.
void RestoreDisabledDevices(const BootOptionRecord& option, LegacyGroup& group, Bytes& paths) {
  for (const LegacyDeviceRecord& device : option.devices) {
    if (Lists(group.entries, device.bbs_index)) continue;
    const auto place = std::find(group.entries.begin(), group.entries.end(), BootOptions().marker);
    if (place == group.entries.end()) return;
    *place = device.bbs_index | LegacyGroup::kDisabled;
    Append(paths, LegacyDevicePath(device.bbs_index));
  }
}

EFI_STATUS SaveDisabledDevices(ByteView paths) {
  constexpr std::u16string_view kName = u"DisabledDevs";
  const Result<NvramVariable> old = ReadVariable(kName, kBootManagerVariableGuid);
  const bool changes = !SameBytes(paths, old ? ByteView(old->data) : ByteView());
  const EFI_STATUS status =
      WriteVariable(kName, kBootManagerVariableGuid, kStoredBootVariable, paths);
  return changes ? status : EFI_SUCCESS;
}

// Every option once: those that the default lists, then the others; hidden ones last.
OrderList FitOrder(const OptionList& options, OrderList wanted) {
  for (const BootOptionRecord& option : options.records) wanted.push_back(option.number);
  OrderList order;
  for (const bool hidden : {false, true}) {
    for (const uint16_t number : wanted) {
      const BootOptionRecord* option = options.Find(number);
      if (option && option->IsHidden() == hidden && !Lists(order, number)) order.push_back(number);
    }
  }
  return order;
}

}  // namespace

EFI_STATUS SaveOptionOrder(VariableIndex index, const CacheHistory& order) {
  OptionList& options = OptionsOfOrder(index);
  if (!options.complete) return order.edited() ? SetSetupVariable(index, order.value) : EFI_SUCCESS;

  const OrderList wanted = ParseOrderList(order.value);
  const OrderList loaded = ParseOrderList(order.loaded);
  OrderList disabled;
  EFI_STATUS result = EFI_SUCCESS;
  for (BootOptionRecord& option : options.records) {
    // An option that the list never held was not taken out by the user.
    const bool listed = Lists(wanted, option.number);
    const bool concerned = !option.IsHidden() && (listed || Lists(loaded, option.number));
    const bool active = concerned ? listed : option.IsActive();
    if (!active && !option.IsHidden()) disabled.push_back(option.number);
    if (const EFI_STATUS status = SaveOption(options, option, active); Failed(status)) {
      result = status;
    }
  }
  // The edit stays in the working copy, to be saved again.
  if (Failed(result)) return result;
  OrderList saved = ReplaceMarkers(wanted, options.marker, disabled);
  // A driver may have added an option while setup was open.
  for (const uint16_t number : ParseOrderList(order.stored)) {
    if (!options.Find(number) && !Lists(loaded, number) && !Lists(saved, number)) {
      saved.push_back(number);
    }
  }
  return WriteOrder(index, ElementBytes(saved), order.stored);
}

EFI_STATUS SaveLegacyDevOrder(const CacheHistory& order) {
  Bytes saved;
  Bytes disabled_paths;
  std::vector<std::pair<BootOptionRecord*, size_t>> new_offsets;
  for (const uint16_t number : BootOptions().ReadStoredOrder()) {
    BootOptionRecord* option = FindBootOption(number);
    auto group = option && option->IsLegacy() ? LegacyGroupOf(*option, order.value) : std::nullopt;
    if (!group) continue;
    RestoreDisabledDevices(*option, *group, disabled_paths);
    new_offsets.emplace_back(option, saved.size());
    AppendLegacyGroup(saved, *group);
  }
  // A group that no option accounts for would be lost.
  if (saved.size() != order.value.size()) {
    return order.edited() ? EFI_VOLUME_CORRUPTED : EFI_SUCCESS;
  }

  EFI_STATUS status = SaveDisabledDevices(disabled_paths);
  if (!Failed(status)) status = WriteOrder(kLegacyDevOrder, saved, order.stored);
  if (Failed(status)) return status;
  for (const auto& [option, offset] : new_offsets) option->group_offset = offset;
  return status;
}

void LoadDefaultOrder(DefaultSet set, VariableIndex index) {
  const ByteView default_order = GetDefaultVariable(set, index);
  if (default_order.empty()) return;
  if (index == kLegacyDevOrder) {
    std::optional<Bytes> sorted = SortLegacyDevOrder(default_order);
    if (!sorted) return;
    MarkDisabledLegacyDevices(*sorted);
    ReplaceCachedVariable(index, *sorted);
  } else if (const OptionList& options = OptionsOfOrder(index); options.complete) {
    ReplaceCachedVariable(index, ElementBytes(FitOrder(options, ParseOrderList(default_order))));
  }
}

void RestoreLegacyGroupCount() {
  if (const BootOptionRecord* option = SelectedLegacyOption()) {
    SetVariableRegion(kLegacyGroup, 0, BytesOf(static_cast<uint16_t>(option->devices.size())));
  }
}

}  // namespace parlen
