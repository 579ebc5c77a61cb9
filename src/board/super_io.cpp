#include "board/super_io.h"

#include "platform/hardware.h"

namespace parlen {
namespace {

using namespace super_io;

void Enter(uint8_t reg) {
  WritePort<uint8_t>(kIndexPort, kEnterKey);
  WritePort<uint8_t>(kIndexPort, kEnterKey);
  WritePort<uint8_t>(kIndexPort, reg);
}

void Leave() { WritePort<uint8_t>(kIndexPort, kExitKey); }

}  // namespace

uint8_t ReadSioRegister(uint8_t reg) {
  Enter(reg);
  const uint8_t value = ReadPort<uint8_t>(kDataPort);
  Leave();
  return value;
}

void WriteSioRegister(uint8_t reg, uint8_t value) {
  Enter(reg);
  WritePort<uint8_t>(kDataPort, value);
  Leave();
}

void SelectSioDevice(uint8_t device) { WriteSioRegister(kLogicalDeviceRegister, device); }

void UpdateSioRegister(uint8_t reg, uint8_t keep, uint8_t set) {
  const uint8_t value = ReadSioRegister(reg);
  WriteSioRegister(reg, static_cast<uint8_t>((value & keep) | set));
}

}  // namespace parlen
