#include "boot/boot_options.h"

#include <utility>

#include "boot/flow_state.h"
#include "boot/hot_keys.h"
#include "boot/legacy_devices.h"
#include "boot/numbered_variables.h"
#include "boot/order_edit.h"
#include "platform/module_state.h"
#include "platform/variables.h"

namespace parlen {
namespace {

struct LoadedOptions {
  LoadedOptions() { driver.kind = OptionKind::kDriver; }

  OptionList boot;
  OptionList driver;
};

std::u16string_view NamePrefix(const OptionList& options) {
  return options.kind == OptionKind::kBoot ? u"Boot" : u"Driver";
}

bool IsHiddenOption(const OptionList& options, uint16_t number) {
  const BootOptionRecord* option = options.Find(number);
  return option && option->IsHidden();
}

// False when one of them could not be read. One that is gone or malformed is merely skipped.
bool ReadOptions(OptionList& options, std::span<const NumberedVariable> variables) {
  options.records.clear();
  options.complete = false;
  bool all_read = true;
  for (const NumberedVariable& found : variables) {
    const auto variable = ReadVariable(found.name, EFI_GLOBAL_VARIABLE);
    if (!variable) {
      all_read &= variable.status() == EFI_NOT_FOUND;
    } else if (auto option = ParseLoadOption(found.number, variable->data)) {
      options.records.push_back(std::move(*option));
    }
  }
  options.marker = UINT16_MAX;
  while (options.marker > 0 && options.Find(options.marker)) --options.marker;
  return all_read;
}

// Reads just the options that the stored order names, `limit` at most.
void ReadOrderedOptions(OptionList& options, size_t limit) {
  const OrderList order = options.ReadStoredOrder();
  std::vector<VariableName> names;
  for (uint16_t number : Slice(std::span(order), 0, limit))
    names.push_back({options.VariableName(number), EFI_GLOBAL_VARIABLE});
  ReadOptions(options, FindNumberedVariables(names, NamePrefix(options)));
}

// An order made from an incomplete list would forget the places of the other options, so it is not
// written.
void LoadAndReorder(OptionList& options, std::span<const VariableName> variables) {
  const bool all_read = ReadOptions(options, FindNumberedVariables(variables, NamePrefix(options)));
  const auto stored = ReadVariable(options.OrderVariableName(), EFI_GLOBAL_VARIABLE);
  options.complete = all_read && (stored || stored.status() == EFI_NOT_FOUND);
  if (!options.complete) return;
  const OrderList order =
      RebuildOrder(options, stored ? ParseOrderList(stored->data) : OrderList());
  WriteVariable(options.OrderVariableName(), EFI_GLOBAL_VARIABLE, kStoredRuntimeVariable,
                ElementBytes(order));
}

void PublishCount(std::u16string_view name, const EFI_GUID& guid, const OptionList& options) {
  WriteVariable(name, guid, kVolatileBootVariable,
                BytesOf(static_cast<uint16_t>(options.records.size())));
}

}  // namespace

const BootOptionRecord* OptionList::Find(uint16_t number) const {
  for (const BootOptionRecord& option : records) {
    if (option.number == number) return &option;
  }
  return nullptr;
}

BootOptionRecord* OptionList::Find(uint16_t number) {
  return const_cast<BootOptionRecord*>(std::as_const(*this).Find(number));
}

std::u16string OptionList::VariableName(uint16_t number) const {
  return NumberedVariableName(NamePrefix(*this), number);
}

const char16_t* OptionList::OrderVariableName() const {
  return kind == OptionKind::kBoot ? u"BootOrder" : u"DriverOrder";
}

OrderList OptionList::ReadStoredOrder() const {
  const auto stored = ReadVariable(OrderVariableName(), EFI_GLOBAL_VARIABLE);
  return stored ? ParseOrderList(stored->data) : OrderList();
}

OptionList& BootOptions() { return State<LoadedOptions>().boot; }
OptionList& DriverOptions() { return State<LoadedOptions>().driver; }

EFI_STATUS LoadBootOptions() {
  ReadOptions(DriverOptions(), {});
  LoadBootHotKeys({});
  if (ReadBootFlowVariable() == BootFlow::kFirstOptionOnly) {
    ReadOrderedOptions(BootOptions(), 1);
    return EFI_SUCCESS;
  }
  const auto variables = ListVariables();
  if (!variables) {
    ReadOrderedOptions(BootOptions(), SIZE_MAX);  // The machine should boot all the same.
    return variables.status();
  }
  LoadBootHotKeys(*variables);
  LoadAndReorder(BootOptions(), *variables);
  if (BootOptions().complete) BuildLegacyDevices();
  PublishCount(u"BootManager", kBootManagerVariableGuid, BootOptions());
  PublishCount(u"BootNowCount", kBootNowCountVariableGuid, BootOptions());
  LoadAndReorder(DriverOptions(), *variables);
  PublishCount(u"DriverManager", kDriverManagerVariableGuid, DriverOptions());
  return EFI_SUCCESS;
}

OrderList RebuildOrder(const OptionList& options, const OrderList& stored) {
  OrderList order;
  const auto add = [&](const BootOptionRecord* option, bool active) {
    if (option && option->IsActive() == active && !Lists(order, option->number))
      order.push_back(option->number);
  };
  for (uint16_t number : stored) add(options.Find(number), true);
  for (const BootOptionRecord& option : options.records) add(&option, true);
  for (const BootOptionRecord& option : options.records) add(&option, false);
  MoveLast(order, [&](uint16_t number) { return IsHiddenOption(options, number); });
  return order;
}

OrderList SetOrderEntry(const OptionList& options, OrderList order, size_t position,
                        uint16_t value) {
  const bool is_choice =
      value == options.marker || (options.Find(value) && !IsHiddenOption(options, value));
  if (!is_choice || position >= order.size() || IsHiddenOption(options, order[position]))
    return order;

  // Hidden options keep their places; the edit moves the others among theirs.
  OrderList visible;
  size_t visible_position = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i == position) visible_position = visible.size();
    if (!IsHiddenOption(options, order[i])) visible.push_back(order[i]);
  }
  EditOrder(visible, visible_position, value, options.marker);
  auto next = visible.begin();
  for (uint16_t& entry : order) {
    if (!IsHiddenOption(options, entry)) entry = *next++;
  }
  return order;
}

}  // namespace parlen
