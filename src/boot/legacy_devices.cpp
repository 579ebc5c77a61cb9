#include "boot/legacy_devices.h"

#include "boot/boot_options.h"
#include "boot/legacy_names.h"
#include "boot/legacy_order.h"
#include "boot/order_edit.h"
#include "platform/events.h"
#include "platform/variables.h"
#include "uefi/legacy_bios.h"
#include "uefi/services.h"

namespace parlen {
namespace {

struct BbsInfo {
  std::span<BBS_TABLE> table;
  std::span<const HDD_INFO> channels;
};

Result<BbsInfo> GetBbsInfo() {
  auto* bios = LocateProtocol<EFI_LEGACY_BIOS_PROTOCOL>();
  if (!bios) return Error{EFI_NOT_FOUND};
  uint16_t channel_count = 0;
  uint16_t entry_count = 0;
  HDD_INFO* channels = nullptr;
  BBS_TABLE* table = nullptr;
  const EFI_STATUS status = bios->GetBbsInfo(bios, &channel_count, &channels, &entry_count, &table);
  if (Failed(status)) return Error{status};
  return BbsInfo{{table, table ? entry_count : 0u}, {channels, channels ? channel_count : 0u}};
}

bool MatchBbsOptionToGroup(const BootOptionRecord& option, const LegacyGroup& group,
                           EFI_HANDLE first_device) {
  const auto path = DevicePath::OfHandle(first_device);
  return !option.second_path || !path || path == option.second_path ||
         path->get()->Type == group.bbs_type;
}

// Hands out the groups of a LegacyDevOrder, each to one option.
class GroupPool {
 public:
  GroupPool(ByteView order, std::span<const BBS_TABLE> table) : table_(table) {
    for (size_t offset = 0; offset < order.size(); offset += groups_.back().ByteSize()) {
      auto group = LegacyGroupAt(order, offset);
      cut_short_ =
          !group || !std::all_of(group->entries.begin(), group->entries.end(), [&](uint16_t entry) {
            return LegacyGroup::BbsIndex(entry) < table.size();
          });
      if (cut_short_) return;
      groups_.push_back(std::move(*group));
    }
  }

  std::optional<LegacyGroup> Take(const BootOptionRecord& option) {
    const auto found = std::find_if(groups_.begin(), groups_.end(), [&](const LegacyGroup& group) {
      return !group.entries.empty() && group.bbs_type == option.bbs_type &&
             MatchBbsOptionToGroup(
                 option, group, table_[LegacyGroup::BbsIndex(group.entries.front())].DeviceHandle);
    });
    if (found == groups_.end()) return std::nullopt;
    LegacyGroup group = std::move(*found);
    groups_.erase(found);
    return group;
  }

  // A corrupt group hides those behind it, so a failed Take proves nothing.
  bool cut_short() const { return cut_short_; }

 private:
  std::span<const BBS_TABLE> table_;
  std::vector<LegacyGroup> groups_;
  bool cut_short_ = false;
};

struct GroupPlacement {
  BootOptionRecord* option;
  size_t offset;
  LegacyGroup group;
};

bool IsDeviceInDisabledDevs(const BBS_TABLE& entry) {
  const auto device = DevicePath::OfHandle(entry.DeviceHandle);
  if (!device) return true;
  const auto disabled = ReadVariable(u"DisabledDevs", kBootManagerVariableGuid);
  ByteView rest = disabled ? ByteView(disabled->data) : ByteView();
  while (const auto listed = DevicePath::From(rest)) {
    if (listed == device) return true;
    rest = rest.subspan(listed->size());
  }
  return false;
}

// BBS indexes change with the hardware, so a device stays disabled only while DisabledDevs names
// it.
void SettleDisabledDevices(LegacyGroup& group, std::span<const BBS_TABLE> table) {
  for (uint16_t& entry : group.entries) {
    if (LegacyGroup::IsEnabled(entry)) continue;
    const uint16_t index = LegacyGroup::BbsIndex(entry);
    if (group.bbs_type == BBS_EMBED_NETWORK || !IsDeviceInDisabledDevs(table[index])) entry = index;
  }
  MoveLast(group.entries, [](uint16_t entry) { return !LegacyGroup::IsEnabled(entry); });
}

void AttachDevices(const GroupPlacement& placement, const BbsInfo& bbs) {
  placement.option->group_offset = placement.offset;
  placement.option->devices.clear();
  for (uint16_t entry : placement.group.entries) {
    const uint16_t index = LegacyGroup::BbsIndex(entry);
    placement.option->devices.push_back(
        {index, BuildLegacyDeviceName(bbs.table[index], index, bbs.channels),
         GetDeviceSerial(bbs.table[index].DeviceHandle)});
  }
}

// The number of options that got a group; nothing when LegacyDevOrder is corrupt.
std::optional<uint16_t> RebuildGroups(const BbsInfo& bbs) {
  const auto stored = ReadVariable(kLegacyDevOrderVariableName, kLegacyDevOrderVariableGuid);
  const OrderList old_order = BootOptions().ReadStoredOrder();
  if (!stored || old_order.empty()) return 0;

  GroupPool pool(stored->data, bbs.table);
  std::vector<GroupPlacement> placements;
  OrderList order;
  Bytes groups;
  for (uint16_t number : old_order) {
    BootOptionRecord* option = FindBootOption(number);
    if (!option) continue;
    if (option->IsLegacy()) {
      auto group = pool.Take(*option);
      if (!group && pool.cut_short()) return std::nullopt;
      if (!group) continue;
      SettleDisabledDevices(*group, bbs.table);
      placements.push_back({option, groups.size(), *group});
      AppendLegacyGroup(groups, *group);
    }
    order.push_back(number);
  }
  for (const GroupPlacement& placement : placements) AttachDevices(placement, bbs);
  WriteVariable(kLegacyDevOrderVariableName, kLegacyDevOrderVariableGuid, stored->attributes,
                groups);
  WriteVariable(BootOptions().OrderVariableName(), EFI_GLOBAL_VARIABLE, kStoredRuntimeVariable,
                ElementBytes(order));
  return static_cast<uint16_t>(placements.size());
}

// Deals out boot priorities from 0 on, after taking back those of an earlier boot.
class PriorityDealer {
 public:
  explicit PriorityDealer(std::span<BBS_TABLE> table) : table_(table) {
    for (BBS_TABLE& entry : table_) {
      if (entry.BootPriority < BBS_DO_NOT_BOOT_FROM) entry.BootPriority = BBS_UNPRIORITIZED_ENTRY;
    }
  }

  void Deal(uint16_t entry) {
    if (IsDevice(entry)) table_[entry].BootPriority = next_++;
  }
  bool dealt_any() const { return next_ > 0; }

  // Bars the disabled devices of each legacy option, and deals to its other devices whose priority
  // is `open`.
  void DealGroups(std::span<const uint16_t> order, bool (*open)(uint16_t priority)) {
    const Bytes stored = ReadStoredLegacyOrder();
    for (uint16_t number : order) {
      const BootOptionRecord* option = FindBootOption(number);
      const auto group = option ? LegacyGroupOf(*option, stored) : std::nullopt;
      if (!group) continue;
      for (const LegacyDeviceRecord& device : option->devices) {
        if (IsDevice(device.bbs_index) && !Lists(group->entries, device.bbs_index)) {
          table_[device.bbs_index].BootPriority = BBS_DO_NOT_BOOT_FROM;
        }
      }
      for (uint16_t entry : group->entries) {
        if (IsDevice(entry) && open(table_[entry].BootPriority)) Deal(entry);
      }
    }
  }

 private:
  bool IsDevice(uint16_t entry) const {
    return LegacyGroup::IsEnabled(entry) && entry < table_.size();
  }

  std::span<BBS_TABLE> table_;
  uint16_t next_ = 0;
};

}  // namespace

void BuildLegacyDevices() {
  const auto bbs = GetBbsInfo();
  const auto count = bbs ? RebuildGroups(*bbs) : std::nullopt;
  if (!count) return;
  WriteVariable(u"LegacyDev", kLegacyDevOrderVariableGuid, kVolatileBootVariable, BytesOf(*count));
  WriteVariable(u"LegacyGroup", kLegacyDevOrderVariableGuid, kVolatileBootVariable,
                BytesOf(uint16_t{0}));
}

std::optional<Bytes> SortLegacyDevOrder(ByteView source) {
  const auto bbs = GetBbsInfo();
  const OrderList order = BootOptions().ReadStoredOrder();
  if (!bbs || order.empty()) return std::nullopt;

  GroupPool pool(source, bbs->table);
  std::vector<GroupPlacement> placements;
  Bytes sorted;
  for (uint16_t number : order) {
    BootOptionRecord* option = FindBootOption(number);
    if (!option) return std::nullopt;
    if (option->devices.empty()) continue;
    const auto group = pool.Take(*option);
    if (!group) return std::nullopt;  // The option's offset would point into another's group.
    placements.push_back({option, sorted.size(), *group});
    AppendLegacyGroup(sorted, *group);
  }
  for (const GroupPlacement& placement : placements)
    placement.option->group_offset = placement.offset;
  if (sorted != ReadStoredLegacyOrder()) SignalProtocolEvent(kBootOrderChangedEventGuid);
  return sorted;
}

Bytes LegacyDevicePath(uint16_t bbs_index) {
  const auto bbs = GetBbsInfo();
  if (!bbs || bbs_index >= bbs->table.size()) return {};
  const auto path = DevicePath::OfHandle(bbs->table[bbs_index].DeviceHandle);
  return path ? Bytes(path->bytes().begin(), path->bytes().end()) : Bytes();
}

void SetBbsPrioritiesForBoot(const BootOptionRecord& option, std::span<const uint16_t> order) {
  const auto bbs = GetBbsInfo();
  if (!bbs) return;
  PriorityDealer(bbs->table)
      .DealGroups(order.empty() ? std::span(&option.number, 1) : order, [](uint16_t priority) {
        return priority != 0 && priority != BBS_DO_NOT_BOOT_FROM;
      });
}

EFI_STATUS BootLegacyOption(const BootOptionRecord& option, std::optional<size_t> device,
                            ByteView cached_order) {
  const auto bbs = GetBbsInfo();
  if (!bbs) return bbs.status();
  PriorityDealer dealer(bbs->table);
  if (device) {
    if (*device >= option.devices.size()) return EFI_NOT_FOUND;
    dealer.Deal(option.devices[*device].bbs_index);
  } else {
    const auto group = LegacyGroupOf(option, cached_order);
    if (!group) return EFI_NOT_FOUND;
    for (uint16_t entry : group->entries) dealer.Deal(entry);
  }
  const bool has_device = dealer.dealt_any();
  dealer.DealGroups(BootOptions().ReadStoredOrder(),
                    [](uint16_t priority) { return priority == BBS_UNPRIORITIZED_ENTRY; });
  return has_device ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

}  // namespace parlen
