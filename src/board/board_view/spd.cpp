#include "board/board_view/spd.h"

#include <algorithm>

namespace parlen {
namespace {

constexpr uint32_t kMediumTimebase = 125;  // Picoseconds. DDR4 knows no other.
constexpr uint32_t kPicosecondsPerMicrosecond = 1'000'000;

// A fine correction, signed.
constexpr int32_t Fine(uint8_t byte) { return static_cast<int8_t>(byte); }

constexpr uint32_t Time(uint8_t medium, uint8_t fine) {
  return static_cast<uint32_t>(static_cast<int32_t>(medium * kMediumTimebase) + Fine(fine));
}

// Clocks of a time, rounded up as the memory standard rounds them: SPD times are stored rounded, so
// a time less than 2.6 % of a clock above a whole number of clocks counts as that number.
constexpr uint32_t Clocks(uint32_t picoseconds, uint32_t tck) {
  constexpr uint64_t kMilli = 1000;
  constexpr uint64_t kGuardBand = 974;
  return static_cast<uint32_t>((picoseconds * kMilli / tck + kGuardBand) / kMilli);
}

// Makers as SPD byte 321 names them. The first match wins, so two codes that appear twice keep
// their first name.
struct Maker {
  uint8_t code;
  std::u16string_view name;
};
constexpr Maker kMakers[] = {
    {0x2C, u"Micron "},  {0xCE, u"Samsung "}, {0x4F, u"Transcend "}, {0x98, u"Kingston "},
    {0xFE, u"Elpida "},  {0xAD, u"Hynix "},   {0xC1, u"Infineon "},  {0x94, u"Smart "},
    {0x57, u"Aeneon "},  {0x51, u"Qimonda "}, {0x25, u"Kingmax "},   {0x51, u"Kingbox "},
    {0x7A, u"Apacer "},  {0xCD, u"G.Skill "}, {0xCB, u"A-DATA "},    {0xB0, u"OCZ "},
    {0x9B, u"CRUCIAL "}, {0x9E, u"Corsair "}, {0x02, u"Patriot "},   {0x94, u"Mushkin"},
    {0x16, u"AVEXIR "},  {0x01, u"AMD "},     {0x6D, u"V-color "},   {0x00, u""},
};

namespace spd {
constexpr uint16_t kMemoryType = 2;
constexpr uint16_t kDensity = 4;
constexpr uint16_t kPackage = 6;
constexpr uint16_t kOrganisation = 12;
constexpr uint16_t kBusWidth = 13;
constexpr uint16_t kTck = 18;
constexpr uint16_t kTaa = 24;
constexpr uint16_t kTrcd = 25;
constexpr uint16_t kTrp = 26;
constexpr uint16_t kTrasHigh = 27;
constexpr uint16_t kTras = 28;
constexpr uint16_t kTrpFine = 121;
constexpr uint16_t kTrcdFine = 122;
constexpr uint16_t kTaaFine = 123;
constexpr uint16_t kTckFine = 125;
// The CRC of the base block's first 126 bytes, low byte first.
constexpr uint16_t kBaseCrc = 126;
constexpr uint16_t kBaseBlockSize = 128;
constexpr uint16_t kManufacturer = 321;
// Where a DDR3 module names its maker, inside its 128-byte base block.
constexpr uint16_t kDdr3Manufacturer = 118;
// A DDR3 module whose byte 0 has this bit covers only its first 117 bytes by the CRC.
constexpr uint8_t kDdr3ShortCrc = 0x80;
constexpr uint16_t kDdr3ShortCrcEnd = 117;
constexpr uint16_t kXmpHeader = 384;
constexpr uint16_t kXmpProfiles = 386;
constexpr uint16_t kXmpVersion = 387;
// A profile's bytes, from the start of the second half of the EEPROM.
constexpr uint16_t kSecondHalf = 256;
constexpr uint16_t kProfileStride = 47;
constexpr uint16_t kXmpTck = 140;
constexpr uint16_t kXmpTaa = 145;
constexpr uint16_t kXmpTrcd = 146;
constexpr uint16_t kXmpTrp = 147;
constexpr uint16_t kXmpTrasHigh = 148;
constexpr uint16_t kXmpTras = 149;
constexpr uint16_t kXmpTrpFine = 172;
constexpr uint16_t kXmpTrcdFine = 173;
constexpr uint16_t kXmpTaaFine = 174;
constexpr uint16_t kXmpTckFine = 175;
}  // namespace spd

constexpr uint8_t kDdr3 = 0x0B;
constexpr uint8_t kDdr4 = 0x0C;
constexpr uint8_t kXmpMagic[] = {0x0C, 0x4A};
constexpr uint8_t kSecondProfile = 0x02;
constexpr uint8_t kVersionWithoutProfiles = 0x10;

// The whole base block, for its CRC, then what lies beyond it.
constexpr auto kUsedBytes = [] {
  using namespace spd;
  constexpr size_t kLaterBytes = 5;
  constexpr size_t kProfileBytes = 10;
  std::array<uint16_t, kBaseBlockSize + kLaterBytes + 2 * kProfileBytes> used{};
  size_t next = 0;
  for (uint16_t offset = 0; offset < kBaseBlockSize; ++offset) used[next++] = offset;
  for (const uint16_t offset :
       {kManufacturer, kXmpHeader, uint16_t{kXmpHeader + 1}, kXmpProfiles, kXmpVersion}) {
    used[next++] = offset;
  }
  for (const uint16_t profile : {0, 1}) {
    for (const uint16_t offset : {kXmpTck, kXmpTaa, kXmpTrcd, kXmpTrp, kXmpTrasHigh, kXmpTras,
                                  kXmpTrpFine, kXmpTrcdFine, kXmpTaaFine, kXmpTckFine}) {
      used[next++] = static_cast<uint16_t>(kSecondHalf + profile * kProfileStride + offset);
    }
  }
  std::sort(used.begin(), used.end());
  return used;
}();

// The rates that DDR4 modules are sold at, in MT/s.
constexpr uint32_t kSoldRates[] = {1600, 1866, 2133, 2400, 2666, 2800, 2933, 3000,
                                   3200, 3333, 3466, 3600, 3733, 3866, 4000, 4133,
                                   4266, 4400, 4600, 4800, 5000, 5100, 5333};
// Twice the clocks of a microsecond: the rate in MT/s is this over tCK in picoseconds.
constexpr uint64_t kTransfersPerMicrosecondTimesPs = 2 * kPicosecondsPerMicrosecond;
// A sold rate stands for tCK when it lies within 0.2 % of the rate that tCK gives.
constexpr uint64_t kSoldRateTolerance = 500;

std::optional<uint32_t> SoldRate(uint32_t tck) {
  // |rate - 2,000,000 / tCK| against the rate, both times tCK, in whole numbers.
  const auto distance = [tck](uint32_t rate) {
    const uint64_t scaled = uint64_t{rate} * tck;
    return scaled > kTransfersPerMicrosecondTimesPs ? scaled - kTransfersPerMicrosecondTimesPs
                                                    : kTransfersPerMicrosecondTimesPs - scaled;
  };
  const uint32_t nearest = *std::ranges::min_element(
      kSoldRates, [&](uint32_t a, uint32_t b) { return distance(a) < distance(b); });
  if (distance(nearest) * kSoldRateTolerance > kTransfersPerMicrosecondTimesPs) return std::nullopt;
  return nearest;
}

// The clock and rate as tCK divides them, where no sold DDR4 rate is near: older memory's rates
// keep the names they are known by.
Ddr4Timings DividedRate(uint32_t tck) {
  Ddr4Timings out;
  out.clock_mhz = kPicosecondsPerMicrosecond / tck;
  if (out.clock_mhz == 232) out.clock_mhz = 233;
  if (out.clock_mhz == 666) out.clock_mhz = 667;
  out.data_rate = 2 * out.clock_mhz;
  switch (out.data_rate) {
    case 332:
      out.data_rate = 333;
      break;
    case 532:
      out.data_rate = 533;
      break;
    case 666:
      out.data_rate = 667;
      break;
    case 1334:
      out.data_rate = 1333;
      break;
    case 2132:
    case 2134:
      out.data_rate = 2133;
      break;
    default:
      break;
  }
  return out;
}

bool CrcHolds(const SpdImage& image, size_t covered) {
  using namespace spd;
  const uint16_t stored = static_cast<uint16_t>(image[kBaseCrc] | image[kBaseCrc + 1] << 8);
  return SpdCrc(std::span(image).first(covered)) == stored;
}

bool IsTrustedDdr4(const SpdImage& image) {
  return image[spd::kMemoryType] == kDdr4 && CrcHolds(image, spd::kBaseCrc);
}

// DDR4 keeps its maker outside the CRC's reach; DDR3 inside it, so there the CRC must hold.
uint8_t MakerCode(const SpdImage& image) {
  using namespace spd;
  switch (image[kMemoryType]) {
    case kDdr4:
      return image[kManufacturer];
    case kDdr3:
      return CrcHolds(image, image[0] & kDdr3ShortCrc ? kDdr3ShortCrcEnd : kBaseCrc)
                 ? image[kDdr3Manufacturer]
                 : 0;
    default:
      return 0;
  }
}

Ddr4Timings ReadXmpProfile(const SpdImage& image, int profile) {
  using namespace spd;
  const uint8_t* q = image.data() + kSecondHalf + (profile == 2 ? kProfileStride : 0);
  return ComputeDdr4Timings({
      .tck = Time(q[kXmpTck], q[kXmpTckFine]),
      .taa = Time(q[kXmpTaa], q[kXmpTaaFine]),
      .trcd = Time(q[kXmpTrcd], q[kXmpTrcdFine]),
      .trp = Time(q[kXmpTrp], q[kXmpTrpFine]),
      .tras = ((q[kXmpTrasHigh] & 0x0F) << 8 | q[kXmpTras]) * kMediumTimebase,
  });
}

uint32_t ModuleSize(const SpdImage& image) {
  using namespace spd;
  constexpr uint32_t kMonolithic = 0x80;
  constexpr uint8_t kMultiLoadStack = 1;
  constexpr uint8_t kSingleLoadStack = 2;  // 3DS
  const uint32_t density_code = image[kDensity] & 0x0F;
  const uint32_t density = density_code <= 7 ? 256u << density_code : density_code;  // Mbit
  const uint32_t width_code = image[kBusWidth] & 0x07;
  const uint32_t bus_width = width_code <= 3 ? 8u << width_code : width_code;
  const uint32_t rank_code = image[kOrganisation] >> 3 & 0x07;
  const uint32_t ranks = rank_code <= 3 ? rank_code + 1 : rank_code;
  // The devices' own width tells how many of them make up the bus.
  const uint32_t device_code = image[kOrganisation] & 0x07;
  if (device_code > 3) return 0;
  const uint32_t device_width = 4u << device_code;
  const uint32_t base = density / 8 * bus_width / device_width * ranks;
  const uint8_t package = image[kPackage];
  const uint8_t loading = package & 0x03;
  if (!(package & kMonolithic) || loading == kMultiLoadStack) return base;
  if (loading == kSingleLoadStack) return base * ((package >> 4 & 0x07) + 1);
  return 0;
}

}  // namespace

Ddr4Timings ComputeDdr4Timings(const Ddr4Picoseconds& times) {
  if (times.tck == 0) return {};
  Ddr4Timings out;
  if (const auto sold = SoldRate(times.tck)) {
    out.data_rate = *sold;
    out.clock_mhz = *sold / 2;
  } else {
    out = DividedRate(times.tck);
  }
  out.cl = Clocks(times.taa, times.tck);
  out.rcd = Clocks(times.trcd, times.tck);
  out.rp = Clocks(times.trp, times.tck);
  out.ras = Clocks(times.tras, times.tck);
  return out;
}

SpdModule DecodeSpd(const SpdImage& image) {
  using namespace spd;
  SpdModule decoded{.manufacturer = MakerCode(image)};
  if (!IsTrustedDdr4(image)) return decoded;
  Ddr4Module& module = decoded.ddr4.emplace();
  module.size_mb = ModuleSize(image);
  module.jedec = ComputeDdr4Timings({
      .tck = Time(image[kTck], image[kTckFine]),
      .taa = Time(image[kTaa], image[kTaaFine]),
      .trcd = Time(image[kTrcd], image[kTrcdFine]),
      .trp = Time(image[kTrp], image[kTrpFine]),
      .tras = ((image[kTrasHigh] & 0x0F) << 8 | image[kTras]) * kMediumTimebase,
  });
  if (image[kXmpHeader] != kXmpMagic[0] || image[kXmpHeader + 1] != kXmpMagic[1]) return decoded;
  const uint8_t profiles = image[kXmpProfiles];
  module.xmp_version = profiles == 0 ? kVersionWithoutProfiles : image[kXmpVersion];
  module.xmp1 = ReadXmpProfile(image, 1);
  if (profiles & kSecondProfile) module.xmp2 = ReadXmpProfile(image, 2);
  return decoded;
}

uint16_t SpdCrc(std::span<const uint8_t> bytes) {
  constexpr uint16_t kPolynomial = 0x1021;
  uint16_t crc = 0;
  for (const uint8_t byte : bytes) {
    crc ^= static_cast<uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ kPolynomial : crc << 1);
    }
  }
  return crc;
}

std::span<const uint16_t> UsedSpdBytes() { return kUsedBytes; }

std::u16string_view ManufacturerName(uint8_t code) {
  for (const Maker& maker : kMakers) {
    if (maker.code == code) return maker.name;
  }
  return std::end(kMakers)[-1].name;
}

}  // namespace parlen
