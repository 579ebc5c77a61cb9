/*
 * Checks the names that drives get from their place on the board. The fixture sets up the virtual
 * chipset and a slot map that answers from a fixed table. Each case then builds a DiskPlace for an
 * AHCI port or an IDE position and looks it up twice, with the super I/O strap on and off. A last
 * test covers the boot option name of a partition that is not there.
 */
#include "board/drive_names.h"

#include <gtest/gtest.h>

#include <map>

#include "host/core.h"
#include "uefi/services.h"
#include "uefi/vendor/pci_slots.h"
#include "virtual_board/chips/super_io.h"
#include "virtual_board/chipset.h"

namespace parlen {
namespace {

// The buses behind the board's M.2 sockets and its Thunderbolt bay; bus 7 is behind no slot.
EFI_STATUS EFIAPI GetSlotBus(PciSlotMapProtocol*, uint8_t code, uint8_t* bus) {
  static const std::map<uint8_t, uint8_t> kBuses = {{33, 3}, {49, 5}, {38, 4}, {42, 6}};
  const auto found = kBuses.find(code);
  if (found == kBuses.end()) return EFI_NOT_FOUND;
  *bus = found->second;
  return EFI_SUCCESS;
}

class DriveNamesTest : public testing::Test {
 protected:
  DriveNamesTest() {
    virtual_board::InstallChipset();
    EFI_HANDLE handle = nullptr;
    // Members are constructed before this body runs, so the installed address points to a finished
    // protocol, which lives as long as the fixture.
    InstallProtocol(handle, &slot_map_);
  }

  host::Core core_;
  PciSlotMapProtocol slot_map_{GetSlotBus};
};

std::string NameAt(DiskPlace place) {
  const char* name = SataPortNameAt(place);
  // A null name means no connector; it gets a text because a std::string must not be built from
  // null.
  return name ? name : "(none)";
}

DiskPlace Ahci(uint8_t bus, uint8_t device, uint8_t function, uint32_t port) {
  return {bus, device, function, false, port, 0};
}

// The channel goes into the field that holds the port in Ahci(). Ide(31, 2, 2, 0) therefore
// differs from AHCI port 2, which is SATA3_2, just by the IDE flag.
DiskPlace Ide(uint8_t device, uint8_t function, uint32_t channel, uint32_t device_number) {
  return {0, device, function, true, channel, device_number};
}

TEST_F(DriveNamesTest, NamesEachConnectorByItsControllerAndPortAndTheStrap) {
  struct Case {
    DiskPlace place;
    std::string with_strap, without_strap;
  };
  const Case cases[] = {
      {Ahci(0, 31, 2, 0), "SATA3_0", "SATA3_0"},
      {Ahci(0, 31, 2, 2), "SATA3_2", "SATA3_2"},
      {Ahci(0, 31, 2, 4), "SATA3_4/SATAE_1", "SATA3_4/SATAE_1"},
      {Ahci(0, 31, 2, 6), "(none)", "(none)"},
      {Ahci(0, 17, 4, 1), "S_SATA3_1", "S_SATA3_1"},
      {Ahci(0, 17, 4, 3), "S_SATA3_3", "M2_1"},  // the lanes that the socket leaves
      {Ahci(3, 0, 0, 0), "Zorva M.2", "Zorva M.2"},
      {Ahci(5, 0, 0, 0), "Zorva M.2", "Zorva M.2"},
      {Ahci(4, 0, 0, 0), "M2_1", "(none)"},
      {Ahci(6, 0, 0, 0), "SATA3_4/SATAE_1", "SATA3_4/SATAE_1"},
      {Ahci(7, 0, 0, 0), "(none)", "(none)"},
      // In IDE mode the first controller's channels and devices, and the second function.
      {Ide(31, 2, 1, 0), "SATA3_1", "SATA3_1"},
      {Ide(31, 2, 0, 1), "SATA3_2", "SATA3_2"},
      {Ide(31, 5, 1, 0), "SATA3_5", "SATA3_5"},
      // An IDE position that no row of its controller has is not taken for an AHCI port.
      {Ide(31, 2, 2, 0), "(none)", "(none)"},
  };
  for (const bool strap : {true, false}) {
    // Both passes share one chipset, so a strap value cached in the first would fail the second.
    virtual_board::SuperIo().SetStrap(strap);
    for (const Case& each : cases) {
      EXPECT_EQ(NameAt(each.place), strap ? each.with_strap : each.without_strap)
          << "bus " << int{each.place.bus} << " device " << int{each.place.device} << " port "
          << each.place.channel << (strap ? " with" : " without") << " the strap";
    }
  }
}

TEST_F(DriveNamesTest, AnOptionWhosePartitionNoVolumeHoldsIsNotPresent) {
  const uint8_t partition[] = {4, 1, 42, 0, 1, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0,
                               0, 0, 0,  0, 0, 0, 0, 0, 9, 9, 9,    9,    9, 9, 9, 9,
                               9, 9, 9,  9, 9, 9, 9, 9, 2, 2, 0x7F, 0xFF, 4, 0};
  const auto path = DevicePath::From(partition);
  // ASSERT ends the test here, because the next line dereferences the path.
  ASSERT_TRUE(path);
  EXPECT_EQ(MakeDriveOptionName(*path, u"Linux"), u"Linux (Drive not present)");
}

}  // namespace
}  // namespace parlen
