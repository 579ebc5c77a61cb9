// The board's SPI flash part behind the chipset's SPI controller, driven through the controller's
// software-sequencing registers. One part is identified by its JEDEC id and kept as the device.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/bytes.h"
#include "uefi/system_table.h"

namespace parlen {

inline constexpr uint64_t kSpiControllerBase = 0xFED1F800;
inline constexpr uint64_t kSpiTopSwapRegister = 0xFED1F414;
// The memory-mapped window of a 16 MiB part at the top of the 4 GiB space.
inline constexpr uint32_t kFlashWindowBase = 0xFF000000;
inline constexpr uint32_t kFlashBlockSize = 4096;

namespace spi {
// Register offsets from the controller base.
inline constexpr uint32_t kHsfs = 0x04;
inline constexpr uint32_t kFaddr = 0x08;
inline constexpr uint32_t kFdata = 0x10;
inline constexpr uint32_t kFreg1 = 0x58;
inline constexpr uint32_t kSsfs = 0x90;
inline constexpr uint32_t kSsfc = 0x91;
inline constexpr uint32_t kPreop = 0x94;
inline constexpr uint32_t kOptype = 0x96;
inline constexpr uint32_t kOpmenu = 0x98;
inline constexpr size_t kFdataSize = 64;
inline constexpr uint32_t kPageSize = 256;

inline constexpr uint8_t kHsfsDone = 0x01;
inline constexpr uint8_t kHsfsError = 0x02;
inline constexpr uint8_t kHsfsAccessError = 0x04;
inline constexpr uint8_t kHsfsInProgress = 0x20;
inline constexpr uint8_t kHsfsClear = 0x07;
inline constexpr uint8_t kSsfsInProgress = 0x01;
inline constexpr uint8_t kSsfsDone = 0x04;
inline constexpr uint8_t kSsfsError = 0x08;
inline constexpr uint8_t kSsfsAccessError = 0x10;
inline constexpr uint8_t kSsfsClear = 0x1C;

inline constexpr uint16_t kSsfcGo = 0x0002;
inline constexpr uint16_t kSsfcAtomic = 0x0004;
inline constexpr uint16_t kSsfcSecondPrefix = 0x0008;
inline constexpr uint16_t kSsfcDataPhase = 0x4000;
inline constexpr int kSsfcIndexShift = 4;
inline constexpr int kSsfcCountShift = 8;

// The opcode indexes of the menu that the driver loads.
enum OpcodeIndex : uint8_t {
  kProgramIndex,
  kReadIndex,
  kEraseIndex,
  kReadStatusIndex,
  kReadIdIndex,
  kWriteStatusIndex,
  kSecondPrefixIndex,
  kFixedIndex,
};
enum OpcodeType : uint8_t { kReadNoAddress, kWriteNoAddress, kReadAddress, kWriteAddress };
inline constexpr uint8_t kFixedOpcode = 0x5A;
inline constexpr uint8_t kStatusBusy = 0x01;
}  // namespace spi

struct SpiOpcode {
  uint8_t code;
  uint8_t type;
};

struct SpiCommandTemplate {
  std::array<SpiOpcode, 7> opcodes;
  uint8_t first_prefix;
  uint32_t program_unit;  // 1: a byte a cycle; 256: page programming
  uint32_t erase_size;
};

// The identified part.
struct SpiFlashPart {
  std::string_view name;
  SpiCommandTemplate commands;
  uint32_t program_unit = 0;
  uint32_t erase_size = 0;
  uint32_t capacity = 0;
  uint32_t jedec_id = 0;  // manufacturer, memory type, density from bit 0 up

  uint16_t part_id() const { return static_cast<uint16_t>(jedec_id); }
  uint8_t manufacturer() const { return static_cast<uint8_t>(jedec_id); }
};

// The part that a JEDEC id names, as the four identify functions find it in their order; nothing
// for a part that none of them knows. Pure: it only looks the id up.
std::optional<SpiFlashPart> LookUpSpiPart(uint32_t jedec_id);

// The identify functions, in the order in which a board tries them. Each reads the id with its own
// command template and, on a match, makes that part the device and loads its menu.
using SpiIdentify = bool (*)();
bool IdentifySst25VfEsmt();
bool IdentifySpiPartByJedecId();
bool IdentifyAtmel26Df();
bool IdentifySst25Lf();
inline constexpr std::array<SpiIdentify, 4> kSpiIdentifyList = {
    IdentifySst25VfEsmt, IdentifySpiPartByJedecId, IdentifyAtmel26Df, IdentifySst25Lf};

// The identified part, or null. Forgetting it makes the next user identify again.
const SpiFlashPart* SpiFlashDevice();
void ForgetSpiFlashDevice();

// Every address below is memory-mapped (kFlashWindowBase is the part's first byte). A failed cycle
// (an error bit, or one that never ends) makes the operation report failure.

// Reads one chunk: at most 64 bytes, within one 256-byte page, at most buffer.size(). Gives the
// count read, 0 when the cycle failed.
size_t SpiFlashRead(uint32_t address, MutableByteView buffer);
// The whole buffer, chunk by chunk.
bool SpiFlashReadAll(uint32_t address, MutableByteView buffer);
// The 4 KiB block as 4096 / erase-size units; a part with larger units is left alone (true).
bool SpiFlashEraseBlock(uint32_t address);
// Programs one chunk of the front of `source`; gives its length, 0 when it did not read back.
size_t SpiFlashProgram(uint32_t address, ByteView source);
bool SpiFlashProgramAll(uint32_t address, ByteView source);
// The 4096 bytes at the address read as 0xFF.
bool SpiFlashIsErased(uint32_t address);
bool SpiFlashVerify(uint32_t address, ByteView expected);
// Clears the part's block-protection bits when one is set.
void SpiFlashClearProtection(uint32_t address);
// A test-and-set guard for callers; true when the caller now holds it.
bool SpiFlashLock();
void SpiFlashUnlock();
void SpiFlashSetVirtualMode(EFI_RUNTIME_SERVICES& runtime);

}  // namespace parlen
