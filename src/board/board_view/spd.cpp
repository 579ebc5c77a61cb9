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

constexpr uint32_t RoundUpDivide(uint32_t value, uint32_t divisor) {
  return value / divisor + (value % divisor != 0);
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
constexpr uint16_t kManufacturer = 321;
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

constexpr uint8_t kXmpMagic[] = {0x0C, 0x4A};
constexpr uint8_t kSecondProfile = 0x02;
constexpr uint8_t kVersionWithoutProfiles = 0x10;

constexpr auto kUsedBytes = [] {
  using namespace spd;
  constexpr size_t kHeaderBytes = 20;
  std::array<uint16_t, kHeaderBytes + 20> used{
      0,        kDensity,      kPackage,   kOrganisation,  kBusWidth,    kTck,       kTaa,
      kTrcd,    kTrp,          kTrasHigh,  kTras,          kTrpFine,     kTrcdFine,  kTaaFine,
      kTckFine, kManufacturer, kXmpHeader, kXmpHeader + 1, kXmpProfiles, kXmpVersion};
  size_t next = kHeaderBytes;
  for (const uint16_t profile : {0, 1}) {
    for (const uint16_t offset : {kXmpTck, kXmpTaa, kXmpTrcd, kXmpTrp, kXmpTrasHigh, kXmpTras,
                                  kXmpTrpFine, kXmpTrcdFine, kXmpTaaFine, kXmpTckFine}) {
      used[next++] = static_cast<uint16_t>(kSecondHalf + profile * kProfileStride + offset);
    }
  }
  std::sort(used.begin(), used.end());
  return used;
}();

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
  out.clock_mhz = kPicosecondsPerMicrosecond / times.tck;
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
  out.cl = RoundUpDivide(times.taa, times.tck);
  out.rcd = RoundUpDivide(times.trcd, times.tck);
  out.rp = RoundUpDivide(times.trp, times.tck);
  out.ras = RoundUpDivide(times.tras, times.tck);
  return out;
}

SpdModule DecodeSpd(const SpdImage& image) {
  using namespace spd;
  SpdModule module;
  module.manufacturer = image[kManufacturer];
  module.size_mb = ModuleSize(image);
  module.jedec = ComputeDdr4Timings({
      .tck = Time(image[kTck], image[kTckFine]),
      .taa = Time(image[kTaa], image[kTaaFine]),
      .trcd = Time(image[kTrcd], image[kTrcdFine]),
      .trp = Time(image[kTrp], image[kTrpFine]),
      .tras = ((image[kTrasHigh] & 0x0F) << 8 | image[kTras]) * kMediumTimebase,
  });
  if (image[kXmpHeader] != kXmpMagic[0] || image[kXmpHeader + 1] != kXmpMagic[1]) return module;
  const uint8_t profiles = image[kXmpProfiles];
  module.xmp_version = profiles == 0 ? kVersionWithoutProfiles : image[kXmpVersion];
  module.xmp1 = ReadXmpProfile(image, 1);
  if (profiles & kSecondProfile) module.xmp2 = ReadXmpProfile(image, 2);
  return module;
}

std::span<const uint16_t> UsedSpdBytes() { return kUsedBytes; }

std::u16string_view ManufacturerName(uint8_t code) {
  for (const Maker& maker : kMakers) {
    if (maker.code == code) return maker.name;
  }
  return std::end(kMakers)[-1].name;
}

}  // namespace parlen
