/*
 * Answers configuration and memory accesses for an audio controller, a network controller and an
 * optional engine interface at fixed places on bus 0. Both access functions return false for a
 * place that is not theirs. The BARs take no writes, so the memory side can compare addresses with
 * the same constants that the BARs report. Codec verbs run through three registers: the verb is
 * stored first, then a write of the busy bit to the status register makes the answer, and the
 * response register holds it until the next run.
 */
#include "virtual_board/chips/onboard_functions.h"

#include <array>
#include <optional>

#include "platform/module_state.h"
#include "uefi/network.h"
#include "uefi/services.h"
#include "virtual_board/chipset.h"

namespace parlen::virtual_board {
namespace {

constexpr uint16_t kIdRegister = 0x00;
constexpr uint16_t kCommandRegister = 0x04;
constexpr uint16_t kClassRegister = 0x08;
constexpr uint16_t kBar0 = 0x10;
constexpr uint16_t kBar1 = 0x14;

// 0:27.0, with a 64-bit memory BAR.
constexpr uint8_t kAudioDevice = 27;
constexpr uint32_t kAudioId = 0xA2F08086;
constexpr uint32_t kAudioClass = 0x04030000;
constexpr uint64_t kAudioBase = 0xFE100000;
constexpr uint64_t kAudioSize = 0x4000;
constexpr uint32_t kMemory64 = 0x04;
// 0:25.0, with a 32-bit memory BAR.
constexpr uint8_t kLanDevice = 25;
constexpr uint32_t kLanId = 0x15B88086;
constexpr uint32_t kLanClass = 0x02000000;
constexpr uint64_t kLanBase = 0xFE200000;
constexpr uint64_t kLanSize = 0x20000;

// 0:22.0, the management engine's interface, with its host firmware status.
constexpr uint8_t kEngineDevice = 22;
constexpr uint32_t kEngineId = 0xA2BA8086;
constexpr uint32_t kEngineClass = 0x07800000;
constexpr uint16_t kEngineStatus = 0x40;

// The immediate command interface: a verb in, its response out.
constexpr uint16_t kCommand = 0x60;
constexpr uint16_t kResponse = 0x64;
constexpr uint16_t kStatus = 0x68;
constexpr uint16_t kBusy = 0x01;
constexpr uint16_t kValid = 0x02;
constexpr uint32_t kGetPinSense = 0xF09;
constexpr uint32_t kPresence = 0x80000000;
// The jacks that have a plug in them: rear line out and the front headphone.
constexpr std::array<uint8_t, 2> kPluggedNodes = {0x14, 0x1B};

// The network controller's status: 1000 Mbps, and the link bit.
constexpr uint16_t kLanStatus = 0x08;
constexpr uint32_t kLinkUp = 0x02;
constexpr uint32_t kSpeed1000 = 0x80;

struct OnboardState {
  uint16_t audio_command = 0;
  uint16_t lan_command = 0;
  uint32_t verb = 0;
  uint32_t response = 0;
  uint16_t status = 0;
  // Without one, no engine answers.
  std::optional<uint32_t> engine_status;
};

OnboardState& Onboard() { return State<OnboardState>(); }

// The link of the virtual PC's network card, which QEMU's set_link takes down and up, as the
// card's driver tells it. No card, no link.
bool CableIn() {
  // The first handle whose driver has a mode structure decides; later cards are not asked.
  for (const EFI_HANDLE handle : LocateHandles(EFI_SIMPLE_NETWORK_PROTOCOL::kGuid)) {
    auto* network = HandleProtocol<EFI_SIMPLE_NETWORK_PROTOCOL>(handle);
    if (!network || !network->Mode) continue;
    uint32_t interrupts = 0;
    // Called for its side effect: the driver may bring MediaPresent up to date here, and the flag
    // could be stale without it. The interrupt bits are dropped.
    network->GetStatus(network, &interrupts, nullptr);
    // A driver that cannot detect media counts as linked.
    return !network->Mode->MediaPresentSupported || network->Mode->MediaPresent;
  }
  return false;
}

// A verb holds the codec in bits 31-28, the node in bits 27-20 and a 12-bit command in bits 19-8.
// 0x01BF0900 asks codec 0, node 0x1B for 0xF09, and that jack is plugged, so the answer is
// 0x80000000. Other codecs, commands and nodes get 0.
uint32_t CodecAnswer(uint32_t verb) {
  const uint8_t node = verb >> 20 & 0xFF;
  const uint8_t codec = verb >> 28;
  if (codec != 0 || (verb >> 8 & 0xFFF) != kGetPinSense) return 0;
  for (const uint8_t plugged : kPluggedNodes) {
    if (node == plugged) return kPresence;
  }
  return 0;
}

uint32_t ReadEngineDword(uint16_t dword) {
  switch (dword) {
    case kIdRegister:
      return kEngineId;
    case kClassRegister:
      return kEngineClass;
    case kEngineStatus:
      return *Onboard().engine_status;
    default:
      return 0;
  }
}

std::optional<uint32_t> ReadConfigDword(uint8_t device, uint16_t dword) {
  if (device == kEngineDevice) return ReadEngineDword(dword);
  const bool audio = device == kAudioDevice;
  switch (dword) {
    case kIdRegister:
      return audio ? kAudioId : kLanId;
    case kCommandRegister:
      return audio ? Onboard().audio_command : Onboard().lan_command;
    case kClassRegister:
      return audio ? kAudioClass : kLanClass;
    case kBar0:
      // The audio BAR reads 0xFE100004, base and type bit together. The base lies below 4 GB, so
      // its upper half in BAR 1 is 0.
      return static_cast<uint32_t>(audio ? kAudioBase | kMemory64 : kLanBase);
    case kBar1:
      return 0;
    default:
      return 0;
  }
}

}  // namespace

bool AccessOnboardConfig(bool write, uint8_t bus, uint8_t device, uint8_t function, uint16_t reg,
                         MutableByteView value) {
  // Device 22 is claimed only once a status is set, which also keeps ReadEngineDword from
  // dereferencing an empty optional.
  const bool engine = device == kEngineDevice && Onboard().engine_status;
  if (bus != 0 || function != 0 || (device != kAudioDevice && device != kLanDevice && !engine))
    return false;
  const uint16_t dword = reg & ~3;
  uint32_t word = *ReadConfigDword(device, dword);
  // A view into `word`, not a copy: a write of one byte at 0x05 replaces byte 1 and keeps the
  // others as read. The cast on storing then drops the upper 16 bits.
  MutableByteView part = Slice(MutableBytesOf(word), reg - dword, value.size());
  if (!write) {
    CopyBytes(value, part);
    return true;
  }
  // Only the command register takes writes; the BARs stay where the board placed them.
  if (dword == kCommandRegister && !engine) {
    CopyBytes(part, value);
    (device == kAudioDevice ? Onboard().audio_command : Onboard().lan_command) =
        static_cast<uint16_t>(word);
  }
  return true;
}

void SetEngineFirmwareStatus(uint32_t status) { Onboard().engine_status = status; }

bool AccessOnboardMemory(bool write, uint64_t address, MutableByteView value) {
  OnboardState& state = Onboard();
  // An address below the base wraps to a huge value, so this one test covers both ends of the
  // range.
  if (address - kLanBase < kLanSize) {
    uint32_t status = 0;
    // The link is looked up at each access to this register, so a cable pulled later shows at the
    // next read.
    if (address - kLanBase == kLanStatus) status = kSpeed1000 | (CableIn() ? kLinkUp : 0);
    if (!write) CopyBytes(value, MutableBytesOf(status));
    return true;
  }
  if (address - kAudioBase >= kAudioSize) return false;
  const uint64_t reg = address - kAudioBase;
  if (reg == kCommand) {
    Transfer(write, MutableBytesOf(state.verb), value);
  } else if (reg == kResponse && !write) {
    CopyBytes(value, BytesOf(state.response));
  } else if (reg == kStatus) {
    uint16_t written = 0;
    if (!write) return CopyBytes(value, BytesOf(state.status)), true;
    CopyBytes(MutableBytesOf(written), value);
    // Writing the valid bit clears it, and this must come before the busy test: a write of 0x03
    // drops the old answer, runs the verb and leaves valid set for the new one.
    if (written & kValid) state.status &= ~kValid;
    if (written & kBusy) {
      // The verb finishes within the write, so the busy bit is never stored and a poll finds the
      // answer at once.
      state.response = CodecAnswer(state.verb);
      state.status |= kValid;
    }
  } else if (!write) {
    CopyBytes(value, BytesOf(uint32_t{0}));
  }
  return true;
}

}  // namespace parlen::virtual_board
