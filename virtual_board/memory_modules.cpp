#include "virtual_board/memory_modules.h"

#include <utility>

#include "platform/module_state.h"
#include "platform/variables.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

constexpr uint32_t kMediumTimebase = 125;

// DDR4-2133P, DDR4-2400R and DDR4-3200 bins, and two XMP speeds above them.
constexpr ModuleProfile k2133{.rate = 2133,
                              .tck = 938,
                              .taa = 13750,
                              .trcd = 13750,
                              .trp = 13750,
                              .tras = 33000,
                              .trc = 46750,
                              .trfc = 350000,
                              .trrd_s = 3700,
                              .trrd_l = 5300,
                              .tfaw = 21000,
                              .tccd_l = 5355,
                              .millivolts = 1200};
constexpr ModuleProfile k2400{.rate = 2400,
                              .tck = 833,
                              .taa = 14160,
                              .trcd = 14160,
                              .trp = 14160,
                              .tras = 32000,
                              .trc = 46160,
                              .trfc = 260000,
                              .trrd_s = 5300,
                              .trrd_l = 6400,
                              .tfaw = 30000,
                              .tccd_l = 5000,
                              .millivolts = 1200};
constexpr ModuleProfile k3466{.rate = 3466,
                              .tck = 577,
                              .taa = 9230,
                              .trcd = 10380,
                              .trp = 10380,
                              .tras = 21920,
                              .trc = 32300,
                              .trfc = 350000,
                              .trrd_s = 2300,
                              .trrd_l = 3460,
                              .tfaw = 16150,
                              .tccd_l = 3460,
                              .millivolts = 1350};
constexpr ModuleProfile k3200{.rate = 3200,
                              .tck = 625,
                              .taa = 10000,
                              .trcd = 11250,
                              .trp = 11250,
                              .tras = 23750,
                              .trc = 35000,
                              .trfc = 350000,
                              .trrd_s = 2500,
                              .trrd_l = 3750,
                              .tfaw = 17500,
                              .tccd_l = 3750,
                              .millivolts = 1350};

constexpr uint8_t kDensity8Gbit = 0x85;  // 8 Gbit, 4 bank groups of 4 banks.
constexpr uint8_t kDensity4Gbit = 0x44;  // 4 Gbit, 2 bank groups of 4 banks.
constexpr uint8_t kMonolithic = 0x00;
constexpr uint8_t kOneRankX8 = 0x01;
constexpr uint8_t kTwoRanksX8 = 0x09;
constexpr uint8_t kOneRankX16 = 0x02;

constexpr std::array<std::optional<MemoryModule>, kMemorySlots> kModules = {
    MemoryModule{.maker_bank = 0x80,
                 .maker = 0xCE,
                 .density = kDensity8Gbit,
                 .package = kMonolithic,
                 .organisation = kOneRankX8,
                 .part_number = "M378A1K43CB2-CRC",
                 .jedec = k2133},
    MemoryModule{.maker_bank = 0x80,
                 .maker = 0x2C,
                 .density = kDensity4Gbit,
                 .package = kMonolithic,
                 .organisation = kOneRankX16,
                 .part_number = "MTA4ATF25664AZ-2G4",
                 .jedec = k2400},
    MemoryModule{.maker_bank = 0x04,
                 .maker = 0xCD,
                 .density = kDensity8Gbit,
                 .package = kMonolithic,
                 .organisation = kTwoRanksX8,
                 .part_number = "F4-3466C16-16GTZR",
                 .jedec = k2133,
                 .xmp1 = k3466,
                 .xmp2 = k3200},
};

// JEDEC's CRC of the SPD blocks: polynomial 0x1021, starting at 0.
uint16_t SpdCrc(ByteView bytes) {
  uint16_t crc = 0;
  for (const uint8_t byte : bytes) {
    crc ^= static_cast<uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

// A time as whole medium steps rounded up, and the fine step that takes it back.
struct SpdTime {
  uint32_t medium;
  uint8_t fine;
};
constexpr SpdTime Encode(uint32_t picoseconds) {
  const uint32_t medium = (picoseconds + kMediumTimebase - 1) / kMediumTimebase;
  return {medium, static_cast<uint8_t>(static_cast<int32_t>(picoseconds) -
                                       static_cast<int32_t>(medium * kMediumTimebase))};
}

void PutTime(std::array<uint8_t, 512>& spd, size_t medium_at, size_t fine_at, uint32_t ps) {
  const SpdTime time = Encode(ps);
  spd[medium_at] = static_cast<uint8_t>(time.medium);
  spd[fine_at] = time.fine;
}

// Where a block of the EEPROM keeps the times that every profile has: each with its fine step.
struct CoreTimeBytes {
  size_t tck, tck_fine, taa, taa_fine, trcd, trcd_fine, trp, trp_fine;
  size_t high_nibbles, tras, trc, trc_fine;
};
constexpr CoreTimeBytes kJedecBytes{18, 125, 24, 123, 25, 122, 26, 121, 27, 28, 29, 120};
// XMP 2.0, from the start of a profile's block.
constexpr CoreTimeBytes kXmpBytes{3, 38, 8, 37, 9, 36, 10, 35, 11, 12, 13, 34};

void PutCoreTimes(std::array<uint8_t, 512>& spd, size_t block, const CoreTimeBytes& at,
                  const ModuleProfile& profile) {
  PutTime(spd, block + at.tck, block + at.tck_fine, profile.tck);
  PutTime(spd, block + at.taa, block + at.taa_fine, profile.taa);
  PutTime(spd, block + at.trcd, block + at.trcd_fine, profile.trcd);
  PutTime(spd, block + at.trp, block + at.trp_fine, profile.trp);
  const uint32_t tras = profile.tras / kMediumTimebase;
  const SpdTime trc = Encode(profile.trc);
  spd[block + at.high_nibbles] =
      static_cast<uint8_t>((tras >> 8 & 0x0F) | (trc.medium >> 8 & 0x0F) << 4);
  spd[block + at.tras] = static_cast<uint8_t>(tras);
  spd[block + at.trc] = static_cast<uint8_t>(trc.medium);
  spd[block + at.trc_fine] = trc.fine;
}

void PutXmpProfile(std::array<uint8_t, 512>& spd, size_t block, const ModuleProfile& profile) {
  constexpr uint32_t kTenMillivolts = 10;
  spd[block] = static_cast<uint8_t>(profile.millivolts / kTenMillivolts - 100);  // Above 1 V.
  PutCoreTimes(spd, block, kXmpBytes, profile);
}

}  // namespace

std::span<const std::optional<MemoryModule>, kMemorySlots> InstalledModules() { return kModules; }

std::span<const std::optional<MemoryModule>, kMemorySlots> FittedModules() {
  struct Fitted {
    bool read = false;
    std::array<std::optional<MemoryModule>, kMemorySlots> modules;
  };
  Fitted& fitted = State<Fitted>();
  if (!std::exchange(fitted.read, true)) {
    const auto kept = ReadVariableAs<uint8_t>(u"MemorySlots", kVirtualBoardGuid).value_or(0xFF);
    for (size_t slot = 0; slot < kMemorySlots; ++slot) {
      if (kept >> slot & 1) fitted.modules[slot] = kModules[slot];
    }
  }
  return fitted.modules;
}

std::array<uint8_t, 512> BuildSpdImage(const MemoryModule& module) {
  std::array<uint8_t, 512> spd{};
  spd[0] = 0x23;  // 384 bytes used of 512.
  spd[1] = 0x11;  // Revision 1.1.
  spd[2] = 0x0C;  // DDR4 SDRAM.
  spd[3] = 0x02;  // UDIMM.
  spd[4] = module.density;
  spd[5] = module.density == kDensity4Gbit ? 0x19 : 0x21;  // Row and column address bits.
  spd[6] = module.package;
  spd[8] = 0x08;   // Thermal and refresh options.
  spd[11] = 0x03;  // Operable and endurant at 1.2 V.
  spd[12] = module.organisation;
  spd[13] = 0x03;  // 64 bits, no ECC.
  const ModuleProfile& jedec = module.jedec;
  PutCoreTimes(spd, 0, kJedecBytes, jedec);
  PutTime(spd, 19, 124, 1600);  // tCKmax.
  spd[20] = 0xFC;               // CAS latencies 9 to 24.
  spd[21] = 0xFF;
  spd[22] = 0x03;
  const uint32_t trfc = jedec.trfc / kMediumTimebase;
  spd[30] = static_cast<uint8_t>(trfc);
  spd[31] = static_cast<uint8_t>(trfc >> 8);
  const uint32_t tfaw = jedec.tfaw / kMediumTimebase;
  spd[36] = static_cast<uint8_t>(tfaw >> 8 & 0x0F);
  spd[37] = static_cast<uint8_t>(tfaw);
  PutTime(spd, 38, 119, jedec.trrd_s);
  PutTime(spd, 39, 118, jedec.trrd_l);
  PutTime(spd, 40, 117, jedec.tccd_l);
  Store(MutableByteView(spd), 126, SpdCrc(ByteView(spd).first(126)));
  spd[128] = 0x11;  // Module height 31 mm.
  spd[129] = 0x11;  // Thickness 1 mm.
  Store(MutableByteView(spd), 254, SpdCrc(ByteView(spd).subspan(128, 126)));

  spd[320] = module.maker_bank;
  spd[321] = module.maker;
  spd[322] = 0x01;  // Made in plant 1,
  spd[323] = 0x26;  // week 26 of 2026.
  spd[324] = 0x26;
  for (size_t index = 0; index < 20; ++index) {
    spd[329 + index] = index < module.part_number.size() ? module.part_number[index] : ' ';
  }
  if (module.xmp1) {
    constexpr size_t kFirstProfile = 393;
    constexpr size_t kSecondProfile = kFirstProfile + 47;
    spd[384] = 0x0C;
    spd[385] = 0x4A;
    spd[386] = module.xmp2 ? 0x03 : 0x01;
    spd[387] = 0x20;  // XMP 2.0.
    PutXmpProfile(spd, kFirstProfile, *module.xmp1);
    if (module.xmp2) PutXmpProfile(spd, kSecondProfile, *module.xmp2);
  }
  return spd;
}

uint32_t ModuleSizeMb(const MemoryModule& module) {
  const uint32_t density_mbit = 256u << (module.density & 0x0F);
  const uint32_t devices = 64 / (4u << (module.organisation & 0x07));
  const uint32_t ranks = (module.organisation >> 3 & 0x07) + 1u;
  return density_mbit / 8 * devices * ranks;
}

}  // namespace parlen::virtual_board
