#include "boot/legacy_order.h"

#include <algorithm>

#include "boot/boot_options.h"
#include "boot/order_edit.h"
#include "platform/module_state.h"
#include "platform/variables.h"

namespace parlen {
namespace {

struct [[gnu::packed]] GroupHead {
  uint32_t bbs_type;
  uint16_t length;  // Of this field and the entries.
};
static_assert(sizeof(GroupHead) == LegacyGroup::kHeadSize);

struct LegacySelection {
  std::optional<uint16_t> option_number;
};

void StoreEntries(MutableByteView order, size_t group_offset, const LegacyGroup& group) {
  CopyBytes(Slice(order, group_offset + LegacyGroup::kHeadSize), ElementBytes(group.entries));
}

struct SelectedEntry {
  LegacyGroup group;
  size_t group_offset;
  size_t position;
};

std::optional<SelectedEntry> FindSelectedEntry(ByteView order, size_t offset) {
  const BootOptionRecord* option = SelectedLegacyOption();
  if (!option) return std::nullopt;
  const auto group = LegacyGroupOf(*option, order);
  const size_t first = option->group_offset + LegacyGroup::kHeadSize;
  if (!group || offset < first) return std::nullopt;
  const size_t position = (offset - first) / sizeof(uint16_t);
  if (position >= group->entries.size()) return std::nullopt;
  return SelectedEntry{*group, option->group_offset, position};
}

}  // namespace

std::optional<LegacyGroup> LegacyGroupAt(ByteView order, size_t offset) {
  ByteReader in(Slice(order, offset));
  const auto head = in.Read<GroupHead>();
  if (!head || head->length < sizeof(head->length) || head->length % sizeof(uint16_t) != 0)
    return std::nullopt;
  const auto entries = in.Take(head->length - sizeof(head->length));
  if (!entries) return std::nullopt;
  return LegacyGroup{head->bbs_type, ParseOrderList(*entries)};
}

std::optional<LegacyGroup> LegacyGroupOf(const BootOptionRecord& option, ByteView order) {
  auto group = LegacyGroupAt(order, option.group_offset);
  if (!group) return std::nullopt;
  group->entries.resize(std::min(group->entries.size(), option.devices.size()));
  if (group->entries.empty()) return std::nullopt;
  return group;
}

std::optional<std::vector<LegacyGroup>> ParseLegacyGroups(ByteView order) {
  std::vector<LegacyGroup> groups;
  for (size_t offset = 0; offset < order.size(); offset += groups.back().ByteSize()) {
    auto group = LegacyGroupAt(order, offset);
    if (!group) return std::nullopt;
    groups.push_back(std::move(*group));
  }
  return groups;
}

void AppendLegacyGroup(Bytes& order, const LegacyGroup& group) {
  const GroupHead head{group.bbs_type,
                       static_cast<uint16_t>(group.ByteSize() - sizeof(GroupHead::bbs_type))};
  Append(order, BytesOf(head));
  Append(order, ElementBytes(group.entries));
}

Bytes ReadStoredLegacyOrder() {
  auto stored = ReadVariable(kLegacyDevOrderVariableName, kLegacyDevOrderVariableGuid);
  return stored ? std::move(stored->data) : Bytes();
}

void MarkDisabledLegacyDevices(MutableByteView order) {
  size_t offset = 0;
  while (auto group = LegacyGroupAt(order, offset)) {
    for (uint16_t& entry : group->entries) {
      if (!LegacyGroup::IsEnabled(entry)) entry = BootOptions().marker;
    }
    StoreEntries(order, offset, *group);
    offset += group->ByteSize();
  }
}

const BootOptionRecord* LegacyOptionAt(size_t position) {
  for (const BootOptionRecord& option : BootOptions().records) {
    if (option.IsLegacy() && !option.IsHidden() && position-- == 0) return &option;
  }
  return nullptr;
}

BootOptionRecord* SelectedLegacyOption() {
  const auto number = State<LegacySelection>().option_number;
  return number ? FindBootOption(*number) : nullptr;
}

void SelectLegacyOption(const BootOptionRecord* option) {
  State<LegacySelection>().option_number = option ? std::optional(option->number) : std::nullopt;
}

std::optional<uint16_t> GetLegacyOrderNeighbour(ByteView order, size_t offset, bool previous) {
  const auto selected = FindSelectedEntry(order, offset);
  if (!selected) return std::nullopt;
  const auto& entries = selected->group.entries;
  const size_t position = selected->position;
  const uint16_t marker = BootOptions().marker;
  if (entries[position] == marker) return marker;
  if (previous) return entries[position == 0 ? 0 : position - 1];
  const bool is_last = position + 1 == entries.size() || entries[position + 1] == marker;
  return entries[is_last ? position : position + 1];
}

std::optional<Bytes> SetLegacyOrderEntry(ByteView order, size_t offset, uint16_t value) {
  auto selected = FindSelectedEntry(order, offset);
  if (!selected) return std::nullopt;
  // A value that is none of the option's devices would take a device's place.
  const auto& devices = SelectedLegacyOption()->devices;
  const bool member = std::any_of(devices.begin(), devices.end(),
                                  [&](const auto& device) { return device.bbs_index == value; });
  if (!member && value != BootOptions().marker) return Bytes(order.begin(), order.end());
  EditOrder(selected->group.entries, selected->position, value, BootOptions().marker);
  Bytes edited(order.begin(), order.end());
  StoreEntries(edited, selected->group_offset, selected->group);
  return edited;
}

}  // namespace parlen
