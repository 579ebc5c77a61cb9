#include "virtual_board/chips/thunderbolt.h"

#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/text.h"
#include "platform/variables.h"
#include "virtual_board/chips/gpio_block.h"
#include "virtual_board/chipset.h"
#include "virtual_board/serial_log.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

constexpr std::u16string_view kLevelVariable = u"ThunderboltLevel";
constexpr uint32_t kNobody = 0xFFFFFFFF;
constexpr uint64_t kBootTicks = 357'954;  // 100 ms

constexpr uint16_t kIdRegister = 0x00;
constexpr uint16_t kClassRegister = 0x08;
constexpr uint16_t kHeaderRegister = 0x0C;
constexpr uint16_t kBusRegister = 0x18;
constexpr uint32_t kBridgeClass = 0x06040000;
constexpr uint32_t kBridgeHeader = 0x00010000;
constexpr uint32_t kRootPortId = 0x19058086;
constexpr uint32_t kRouterId = 0x15EB8086;

constexpr uint16_t kStatusRegister = 0x548;
constexpr uint16_t kCommandRegister = 0x54C;
constexpr uint32_t kValid = 0x01;
constexpr uint32_t kDone = 0x01;
constexpr unsigned kLevelShift = 8;
constexpr unsigned kErrorShift = 12;
constexpr uint32_t kBadData = 1;
constexpr uint32_t kUnknownCommand = 2;
constexpr uint8_t kReadLevel = 9;
constexpr uint8_t kSetLevel = 8;
constexpr uint8_t kHighestLevel = 4;
// The router's firmware takes this many reads of the status to carry a command out.
constexpr unsigned kCommandReads = 3;

}  // namespace

void ThunderboltRouter::PowerOn() {
  level_ = ReadVariableAs<uint8_t>(kLevelVariable, kVirtualBoardGuid).value_or(level_);
  Gpio().Watch(GpioBlock::kThunderboltPowerPin, [](bool high) { Thunderbolt().SetPower(high); });
  SetPower(Gpio().DrivesHigh(GpioBlock::kThunderboltPowerPin));
}

void ThunderboltRouter::SetPower(bool on) {
  if (on == powered_) return;
  powered_ = on;
  powered_at_ = TimerTicks();
  status_ = command_ = 0;
  busy_reads_ = 0;
  LogToSerial(on ? "Thunderbolt: the router is forced on" : "Thunderbolt: the router is off");
}

bool ThunderboltRouter::booted() const { return TimerTicks() - powered_at_ >= kBootTicks; }

bool ThunderboltRouter::Access(bool write, uint8_t bus, uint8_t device, uint8_t function,
                               uint16_t reg, MutableByteView value) {
  const bool root_port = bus == 0 && device == kRootDevice && function == kRootFunction;
  const bool router = bus == kBus && device == 0 && function == 0;
  if (!root_port && !router) return false;
  const uint16_t dword = reg & ~3;
  uint32_t word = kNobody;
  if (root_port) {
    // The bridge's registers are set by the firmware before us and stay.
    constexpr uint32_t kBuses = uint32_t{kBus} << 16 | uint32_t{kBus} << 8;
    word = dword == kIdRegister       ? kRootPortId
           : dword == kClassRegister  ? kBridgeClass
           : dword == kHeaderRegister ? kBridgeHeader
           : dword == kBusRegister    ? kBuses
                                      : 0;
  } else if (!answers()) {
    writes_while_off_ += write;
  } else {
    word = ReadDword(dword);
  }
  MutableByteView part = Slice(MutableBytesOf(word), reg - dword, value.size());
  Transfer(write, part, value);
  if (write && router && answers()) WriteDword(dword, word);
  return true;
}

uint32_t ThunderboltRouter::ReadDword(uint16_t dword) {
  switch (dword) {
    case kIdRegister:
      return kRouterId;
    case kClassRegister:
      return kBridgeClass;
    case kHeaderRegister:
      return kBridgeHeader;
    case kCommandRegister:
      return command_;
    case kStatusRegister:
      if (busy_reads_ && !hung_ && --busy_reads_ == 0) Run(command_);
      return status_;
    default:
      return 0;
  }
}

void ThunderboltRouter::WriteDword(uint16_t dword, uint32_t value) {
  if (dword != kCommandRegister) return;
  command_ = value;
  // Clearing the command register ends the exchange and leaves its answer to be read; a valid
  // command starts the next.
  busy_reads_ = value & kValid ? kCommandReads : 0;
  if (busy_reads_) status_ = 0;
}

void ThunderboltRouter::Run(uint32_t command) {
  const uint8_t code = command >> 1 & 0x7F;
  const uint8_t data = command >> kLevelShift & 0xFF;
  uint32_t error = 0;
  if (code == kSetLevel && data <= kHighestLevel) {
    level_ = data;
    WriteVariable(kLevelVariable, kVirtualBoardGuid, kStoredBootVariable, BytesOf(level_));
    LogToSerial(UnicodeToAscii(UnicodeSPrint(u"Thunderbolt: security level %d set", level_)));
  } else if (code == kSetLevel) {
    error = kBadData;
  } else if (code != kReadLevel) {
    error = kUnknownCommand;
  }
  status_ = kDone | uint32_t{level_} << kLevelShift | error << kErrorShift;
}

ThunderboltRouter& Thunderbolt() { return State<ThunderboltRouter>(); }

}  // namespace parlen::virtual_board
