// Services of the board's other drivers that the board's hooks call around the POST and setup:
// the CMOS tokens, the boot-failure guard, the platform record, the clock generator, the boot
// notifications and the legacy region. Each says what it passes; the rest stays the driver's own.
#pragma once

#include <string_view>

#include "uefi/types.h"

namespace parlen {

struct CmosAccessProtocol {
  static constexpr EFI_GUID kGuid = Guid("9851740C-22E0-440D-9090-EF2D71C251C9");
  static constexpr uint16_t kDateTimeLost = 0x8230;    // 0xA5: the clock lost its date and time
  static constexpr uint16_t kDefaultsLoaded = 0x8238;  // 0x5A: the defaults were loaded
  static constexpr uint16_t kSetupEntered = 0x8300;    // cleared at each entry to setup
  static constexpr uint8_t kDateTimeLostValue = 0xA5;
  static constexpr uint8_t kDefaultsLoadedValue = 0x5A;

  void* unused_by_setup;
  EFI_STATUS(EFIAPI* Read)(CmosAccessProtocol* This, uint16_t Token, uint8_t* Value);
  EFI_STATUS(EFIAPI* Write)(CmosAccessProtocol* This, uint16_t Token, uint8_t Value);
};

// The protocol's interface is the guard's own record, which it keeps across boots.
struct [[gnu::packed]] BootFailureRecord {
  static constexpr EFI_GUID kGuid = Guid("40922861-3E7C-428C-927F-170EA1DF1379");

  uint8_t reserved0;
  uint8_t failed;         // the last boot did not reach the loader
  uint8_t forced;         // a failure that asks for the countdown, and for the clocks again
  uint8_t failure_count;  // no countdown while it is 0
  uint8_t recovered;      // a failed boot that the guard has dealt with already
  uint8_t reserved5;
  uint8_t enter_setup;  // the user asked for setup during the countdown
};
static_assert(sizeof(BootFailureRecord) == 7);

// The protocol's interface is the platform's record of board values.
struct PlatformRecord {
  static constexpr EFI_GUID kGuid = Guid("BB6CBEFF-E072-40D2-A6EB-BAB75BDE87E7");

  uint8_t bytes[20];
};

// The settings of one output channel of the clock generator.
struct [[gnu::packed]] ClockChannelRecord {
  uint32_t value;
  uint8_t reserved4[4];
  uint8_t setting;
  uint8_t reserved9[3];
  uint32_t mode;
};
static_assert(sizeof(ClockChannelRecord) == 16);

struct ClockGeneratorProtocol {
  static constexpr EFI_GUID kGuid = Guid("8E8CBC58-834C-41E3-B8CA-F00CCF5A717C");

  void* unused_by_setup0[3];
  void(EFIAPI* GetChannel)(uint32_t Channel, ClockChannelRecord* Record, EFI_STATUS* Status);
  void* unused_by_setup4[2];
  void(EFIAPI* SetChannel)(uint32_t Channel, const ClockChannelRecord* Record, EFI_STATUS* Status);
  void* unused_by_setup7[3];
  // The frequency in hertz that the channel can give nearest to the one asked for.
  void(EFIAPI* RoundFrequency)(uint32_t Channel, uint64_t Frequency, uint64_t* Rounded,
                               EFI_STATUS* Status);
  // The channel's value for that frequency.
  void(EFIAPI* ValueOfFrequency)(uint32_t Channel, uint64_t Frequency, uint32_t* Value,
                                 EFI_STATUS* Status);
};

// Opens and closes the bus to the clock generator around a sequence of calls.
struct ClockGeneratorAccessProtocol {
  static constexpr EFI_GUID kGuid = Guid("B42B8D12-2ACB-499A-A920-DD5BE6CF09B1");
  static constexpr uint32_t kOpenForWriting = 2;

  void(EFIAPI* Open)(uint32_t Mode);
  void* unused_by_setup;
  void(EFIAPI* Close)();
};

struct BootNotifyProtocol {
  static constexpr EFI_GUID kGuid = Guid("A33319B5-8EE1-45E0-8C9F-809F5B0902CC");

  void(EFIAPI* BeforeBoot)();
  void(EFIAPI* AfterBootReturn)();
};

// Places copies of tables in the legacy BIOS region, below the first megabyte.
struct LegacyRegionProtocol {
  static constexpr EFI_GUID kGuid = Guid("01FA319E-C36C-4F19-9D9D-D0290DBEE928");

  void* unused_by_setup;
  EFI_STATUS(EFIAPI* CopyToRegion)
  (const void* Source, uint64_t Alignment, uint64_t Length, uint64_t* Placed);
};

// What the board's Thunderbolt driver found out about the host router, in a variable: its first
// byte is the router's status.
struct ThunderboltStatusVariable {
  static constexpr EFI_GUID kGuid = Guid("BA1D893B-803E-4B26-A3DE-585703FF7BD6");
  static constexpr std::u16string_view kName = u"TbtHRStatusVar";
  static constexpr uint8_t kKeepAway = 1;  // setup leaves the router alone
};

}  // namespace parlen
