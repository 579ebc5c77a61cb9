/*
 * Models three banks of GPIO pins a byte at a time: PlaceOf turns a port into a bank, a register
 * and a bit shift, and Read and Write work on that byte of the register's dword. LevelOf builds
 * the level from two sources, the latch for outputs and the board's signal for inputs, so neither
 * overwrites the other. Once a write is stored, it calls the watchers of those pins whose driven
 * level changed. The trace, when on, takes accesses to the gaps between registers too.
 */
#include "virtual_board/chips/gpio_block.h"

#include "platform/module_state.h"

namespace parlen::virtual_board {
namespace {

// Where each bank's registers start, from the block's base.
constexpr std::array<uint16_t, 3> kUseSelect = {0x00, 0x30, 0x40};
constexpr std::array<uint16_t, 3> kDirection = {0x04, 0x34, 0x44};
constexpr std::array<uint16_t, 3> kLevel = {0x0C, 0x38, 0x48};
constexpr unsigned kBankPins = 32;
// 76 pins less two banks of 32 leave 12, so the mask is 0xFFF, for pins 64 to 75.
constexpr uint32_t kLastBankPins = (1u << (GpioBlock::kPins - 2 * kBankPins)) - 1;

constexpr uint32_t Bit(unsigned pin) { return 1u << pin % kBankPins; }

}  // namespace

// As the board's firmware leaves them: the pins that the board reads are GPIO inputs, all other
// pins keep their native function, and every input is pulled high but the cards strap.
GpioBlock::GpioBlock() {
  for (Bank& bank : banks_) bank = {0, UINT32_MAX, 0, UINT32_MAX, UINT32_MAX};
  banks_.back().pins = banks_.back().direction = banks_.back().signal = kLastBankPins;
  for (const unsigned pin : kPresencePins) banks_[pin / kBankPins].use_select |= Bit(pin);
  for (const unsigned pin : {kBootChipAPin, kGraphicsCardsStrapPin, kLaneSwitchPin})
    banks_[pin / kBankPins].use_select |= Bit(pin);
  SetSignal(kGraphicsCardsStrapPin, false);
}

// A port below the base wraps round to a large 16-bit value, so one comparison checks both ends.
bool GpioBlock::Decodes(uint16_t port) const { return static_cast<uint16_t>(port - kBase) < kSize; }

std::optional<GpioBlock::Place> GpioBlock::PlaceOf(uint16_t port) {
  const uint16_t offset = port - kBase;
  for (size_t index = 0; index < banks_.size(); ++index) {
    for (const auto& [starts, reg] :
         {std::pair(kUseSelect, Register::kUseSelect), std::pair(kDirection, Register::kDirection),
          std::pair(kLevel, Register::kLevel)}) {
      // An offset below the start wraps to a huge unsigned number and fails the test too. Port
      // 0x53A has offset 0x3A, 2 past bank 1's level register at 0x38: the shift is 16, and the
      // byte holds pins 48 to 55.
      const unsigned byte = offset - starts[index];
      if (byte < sizeof(uint32_t)) return Place{&banks_[index], reg, byte * 8};
    }
  }
  return std::nullopt;
}

uint32_t GpioBlock::LevelOf(const Bank& bank) {
  const uint32_t outputs = bank.use_select & ~bank.direction;
  const uint32_t inputs = bank.use_select & bank.direction;
  return ((bank.latch & outputs) | (bank.signal & inputs)) & bank.pins;
}

uint8_t GpioBlock::Read(uint16_t port) {
  const auto place = PlaceOf(port);
  uint32_t dword = 0;
  if (place) {
    const Bank& bank = *place->bank;
    dword = place->reg == Register::kUseSelect   ? bank.use_select
            : place->reg == Register::kDirection ? bank.direction
                                                 : LevelOf(bank);
  }
  const auto value = static_cast<uint8_t>(dword >> (place ? place->shift : 0));
  if (tracing_) trace_.push_back({false, port, value});
  return value;
}

void GpioBlock::Write(uint16_t port, uint8_t value) {
  if (tracing_) trace_.push_back({true, port, value});
  const auto place = PlaceOf(port);
  if (!place) {
    refused_ += value != 0;
    return;
  }
  Bank& bank = *place->bank;
  const uint32_t byte_mask = uint32_t{UINT8_MAX} << place->shift;
  const uint32_t written = uint32_t{value} << place->shift;
  // The bits that this write may set: the bank's pins, and of the level only the outputs'.
  uint32_t writable = bank.pins & byte_mask;
  uint32_t* target = place->reg == Register::kUseSelect   ? &bank.use_select
                     : place->reg == Register::kDirection ? &bank.direction
                                                          : &bank.latch;
  uint32_t now = *target;
  if (place->reg == Register::kLevel) {
    writable &= bank.use_select & ~bank.direction;
    // The comparison below needs the level as it reads, not the latch: firmware can then read a
    // level byte, change an output's bit and write it back without a refusal for the inputs in it.
    now = LevelOf(bank);
  }
  if ((written ^ now) & byte_mask & ~writable) ++refused_;
  // Taken before the store, because a write to direction or use-select can also start or stop
  // driving a pin whose latch bit is set.
  const uint32_t driven_high = bank.use_select & ~bank.direction & bank.latch;
  *target = (*target & ~writable) | (written & writable);
  const uint32_t changed = driven_high ^ (bank.use_select & ~bank.direction & bank.latch);
  for (const auto& [pin, watcher] : watchers_) {
    if (&banks_[pin / kBankPins] == &bank && (changed & Bit(pin))) watcher(DrivesHigh(pin));
  }
}

void GpioBlock::SetSignal(unsigned pin, bool high) {
  if (pin >= kPins) return;
  Bank& bank = banks_[pin / kBankPins];
  bank.signal = high ? bank.signal | Bit(pin) : bank.signal & ~Bit(pin);
}

bool GpioBlock::DrivesHigh(unsigned pin) const {
  if (pin >= kPins) return false;
  const Bank& bank = banks_[pin / kBankPins];
  return bank.use_select & ~bank.direction & bank.latch & Bit(pin);
}

void GpioBlock::Watch(unsigned pin, Watcher watcher) {
  // A watcher hears later changes only; it is not called with the level that the pin has now.
  if (pin < kPins) watchers_.emplace_back(pin, watcher);
}

GpioBlock& Gpio() { return State<GpioBlock>(); }

}  // namespace parlen::virtual_board
