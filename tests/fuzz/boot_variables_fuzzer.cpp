// The variables that an operating system can write: options, hot keys, the orders and the
// language.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "boot/boot_entries.h"
#include "boot/legacy_devices.h"
#include "boot/legacy_order.h"
#include "host/core.h"
#include "platform/languages.h"
#include "tests/support/boot_variables.h"
#include "virtual_board/chipset.h"
#include "virtual_board/legacy_bios.h"

using namespace parlen;

namespace {

// An input can rewrite BootOrder, but this option's own variable is not among `kNames`, so the
// option still exists in each run and its place in the order can be demanded.
constexpr uint16_t kSoundOption = 0x1234;

struct Name {
  const char16_t* text;
  EFI_GUID guid = EFI_GLOBAL_VARIABLE;
};
// An input names a variable by its place here, so new names go at the end.
constexpr Name kNames[] = {
    {u"Boot0000"},
    {u"Boot0001"},
    {u"BOOT0001"},
    {u"BootFFFF"},
    {u"Driver0000"},
    {u"Key0000"},
    {u"BootOrder"},
    {u"DriverOrder"},
    {u"LegacyDevOrder", kLegacyDevOrderVariableGuid},
    {u"DisabledDevs", kBootManagerVariableGuid},
    {u"PlatformLang"},
    // Enough options for a machine's own set, as they were stored.
    {u"Boot0002"},
    {u"Boot0003"},
    {u"Boot0004"},
    {u"Boot0005"},
    {u"Boot0006"},
    {u"Boot0007"},
};

// Nothing is checked here: the calls only have to survive whatever the variables hold. The orders
// changed by one step are the input of the next.
void UseAsSetupDoes(FuzzedDataProvider& input) {
  CachedOrders orders{BootOptions().ReadStoredOrder(), ReadStoredLegacyOrder()};
  MarkDisabledLegacyDevices(orders.legacy_order);
  SelectLegacyOption(FindBootOption(2));
  // Neither number is fitted to the orders, so a place far past the end, such as 200 in an order
  // of three, is tried too.
  const auto place = input.ConsumeIntegral<uint8_t>();
  const auto value = input.ConsumeIntegral<uint16_t>();
  orders.boot_order = SetBootOrderEntry(orders.boot_order, place, value);
  orders.legacy_order =
      SetLegacyOrderEntry(orders.legacy_order, place, value).value_or(orders.legacy_order);
  GetLegacyOrderNeighbour(orders.legacy_order, place, value % 2);
  // The bound is inclusive: with 3 entries the indexes run from 0 to 3, so one past the last is
  // asked for as well. Flags 0 to 3 give the four combinations of the two switches.
  for (uint16_t index = 0; index <= CountBootNowEntries(); ++index) {
    for (int flags = 0; flags < 4; ++flags) GetBootNowName(index, flags & 1, flags & 2, orders);
  }
  for (const BootOptionRecord& option : BootOptions().records) {
    SetBbsPrioritiesForBoot(option, orders.boot_order);
    BootLegacyOption(option, std::nullopt, orders.legacy_order);
  }
  SortLegacyDevOrder(orders.legacy_order);
  const std::string language = GetPlatformLang();
  GetBestLanguage("en-US;fr-FR;zh-chs", {language});
  LibGetBestLanguage("en-US;fr-FR;zh-chs", {language});
}

// Made once: a core is too slow to make for each input.
struct Board {
  Board() {
    for (uint8_t port = 0; port < 3; ++port) core.AddDisk(host::DiskKind::kSata, port);
    virtual_board::InstallChipset();
    virtual_board::InstallLegacyBios();
    test::SetBootOption(core.variables(), kSoundOption,
                        test::LoadOption(u"Sound", test::NodePath(1, 1, Bytes(2))));
    // The option that `UseAsSetupDoes` looks up by its number. Unlike `kSoundOption` it can be
    // overwritten by an input, through `Boot0002`.
    test::SetBootOption(core.variables(), 2, test::LoadOption(u"Legacy", test::LegacyPath(2)));
    // Copied last, so that the copy holds both options; each run starts from it.
    first_variables = core.variables();
  }

  host::Core core;
  host::VariableStore first_variables;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Board& board = *new Board;
  host::Core& core = board.core;
  // Undoes the variable writes of the previous input, which used the same core.
  core.variables() = board.first_variables;
  FuzzedDataProvider input(data, size);
  // A provider without bytes left answers false, so the loop ends on any input.
  while (input.ConsumeBool()) {
    const Name name = input.PickValueInArray(kNames);
    const Bytes content = input.ConsumeBytes<uint8_t>(input.ConsumeIntegral<uint8_t>());
    if (!content.empty()) core.variables().Set(name.text, name.guid, content);
  }

  LoadBootOptions();
  // The stored order may have named the option twice or not at all; after loading it must stand
  // there exactly once.
  const test::Numbers order = test::GetNumbers(core.variables(), u"BootOrder");
  if (std::count(order.begin(), order.end(), kSoundOption) != 1) std::abort();
  UseAsSetupDoes(input);
  return 0;
}
