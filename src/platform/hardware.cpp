#include "platform/hardware.h"

#include "platform/module_state.h"
#include "uefi/services.h"

namespace parlen {
namespace {

constexpr uint16_t kPciAddressPort = 0xCF8;
constexpr uint16_t kPciDataPort = 0xCFC;
constexpr uint32_t kPciAddressEnable = 0x80000000;
constexpr uint16_t kPciExtendedRegisters = 0x100;

constexpr uint8_t kLpcDevice = 31;
constexpr uint16_t kLpcAcpiBase = 0x40;
constexpr uint16_t kLpcAcpiControl = 0x44;
constexpr uint8_t kAcpiEnable = 0x80;

constexpr uint16_t kTimerPort = kAcpiIoBase + 8;
constexpr uint32_t kTimerMask = 0xFFFFFF;
constexpr uint64_t kTicksPer100Microseconds = 358;
// The timer moves between any two readings. One that stands still (a chipset that does not decode
// it reads all ones) ends the wait after this many readings instead of holding the machine.
constexpr uint32_t kMaxStillReadings = 1 << 20;

struct HardwareAccess {
  BoardHardwareProtocol* board = nullptr;
};

BoardHardwareProtocol* Board() {
  BoardHardwareProtocol*& board = State<HardwareAccess>().board;
  if (!board) board = LocateProtocol<BoardHardwareProtocol>();
  return board;
}

constexpr uint64_t PciExpressAddress(uint64_t bus, uint64_t device, uint64_t function,
                                     uint16_t reg) {
  return kPciExpressBase + (bus << 20) + (device << 15) + (function << 12) + reg;
}

template <typename T>
T ReadPciConfig(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  if (reg >= kPciExtendedRegisters) {
    return ReadMmio<T>(PciExpressAddress(bus, device, function, reg));
  }
  constexpr unsigned kDword = sizeof(uint32_t);
  WritePort<uint32_t>(kPciAddressPort, kPciAddressEnable | bus << 16 | device << 11 |
                                           function << 8 | (reg & ~(kDword - 1)));
  return ReadPort<T>(kPciDataPort + (reg & (kDword - sizeof(T))));
}

}  // namespace

template <typename T>
T ReadPort(uint16_t port) {
  if (auto* const board = Board()) return static_cast<T>(board->ReadPort(board, port, sizeof(T)));
  T value;
  asm volatile("in %1, %0" : "=a"(value) : "d"(port));
  return value;
}

template <typename T>
void WritePort(uint16_t port, T value) {
  if (auto* const board = Board()) return board->WritePort(board, port, sizeof(T), value);
  asm volatile("out %0, %1" : : "a"(value), "d"(port));
}

void SetPortBits(uint16_t port, uint8_t bits, bool set) {
  const uint8_t value = ReadPort<uint8_t>(port);
  WritePort<uint8_t>(port, set ? value | bits : value & ~bits);
}

template <typename T>
T ReadMmio(uint64_t address) {
  auto* const board = Board();
  return board ? static_cast<T>(board->ReadMemory(board, address, sizeof(T)))
               : *reinterpret_cast<const volatile T*>(address);
}

template <typename T>
void WriteMmio(uint64_t address, T value) {
  if (auto* const board = Board()) return board->WriteMemory(board, address, sizeof(T), value);
  *reinterpret_cast<volatile T*>(address) = value;
}

template uint8_t ReadPort(uint16_t);
template uint16_t ReadPort(uint16_t);
template uint32_t ReadPort(uint16_t);
template void WritePort(uint16_t, uint8_t);
template void WritePort(uint16_t, uint16_t);
template void WritePort(uint16_t, uint32_t);
template uint8_t ReadMmio(uint64_t);
template uint16_t ReadMmio(uint64_t);
template uint32_t ReadMmio(uint64_t);
template void WriteMmio(uint64_t, uint8_t);
template void WriteMmio(uint64_t, uint16_t);
template void WriteMmio(uint64_t, uint32_t);

CpuidResult ReadCpuid(uint32_t leaf) {
  CpuidResult result{};
  if (auto* const board = Board()) {
    board->Cpuid(board, leaf, 0, &result);
  } else {
    asm("cpuid"
        : "=a"(result.eax), "=b"(result.ebx), "=c"(result.ecx), "=d"(result.edx)
        : "a"(leaf), "c"(0));
  }
  return result;
}

void HaltMachine() {
  if (auto* const board = Board()) board->Halt(board);
  for (;;) asm volatile("cli; hlt");
}

uint8_t ReadPciConfig8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  return ReadPciConfig<uint8_t>(bus, device, function, reg);
}

uint16_t ReadPciConfig16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  return ReadPciConfig<uint16_t>(bus, device, function, reg);
}

uint32_t ReadPciConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  return ReadPciConfig<uint32_t>(bus, device, function, reg);
}

void EnableAcpiIo() {
  constexpr uint64_t kControl = PciExpressAddress(0, kLpcDevice, 0, kLpcAcpiControl);
  const uint8_t control = ReadMmio<uint8_t>(kControl);
  if (control & kAcpiEnable) return;
  WriteMmio<uint16_t>(PciExpressAddress(0, kLpcDevice, 0, kLpcAcpiBase), kAcpiIoBase);
  WriteMmio<uint8_t>(kControl, control | kAcpiEnable);
}

void WritePciConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint32_t value) {
  WriteMmio<uint32_t>(PciExpressAddress(bus, device, function, reg), value);
}

void StallMicroseconds(uint64_t microseconds) {
  StallTimerTicks(microseconds * kTicksPer100Microseconds / 100);
}

void StallTimerTicks(uint64_t ticks) {
  for (TimerDeadline deadline(ticks); !deadline.Passed();) __builtin_ia32_pause();
}

TimerDeadline TimerDeadline::InMicroseconds(uint64_t microseconds) {
  return TimerDeadline(microseconds * kTicksPer100Microseconds / 100);
}

TimerDeadline::TimerDeadline(uint64_t ticks)
    : ticks_(ticks), previous_(ReadPort<uint32_t>(kTimerPort)) {}

// Adding up the steps between readings makes the counter's wraps harmless.
bool TimerDeadline::Passed() {
  if (elapsed_ >= ticks_ || still_ >= kMaxStillReadings) return true;
  const uint32_t now = ReadPort<uint32_t>(kTimerPort);
  const uint32_t step = (now - previous_) & kTimerMask;
  still_ = step == 0 ? still_ + 1 : 0;
  elapsed_ += step;
  previous_ = now;
  return elapsed_ >= ticks_ || still_ >= kMaxStillReadings;
}

}  // namespace parlen
