/*
 * Checks how device paths are parsed, copied, shortened, printed and matched to handles, and how a
 * device gets its name. Most tests start from one sample path of 22 bytes: a 12-byte node, a
 * 6-byte node and a 4-byte end node. The tests that need handles also build a host core and
 * install the paths there.
 */
#include "platform/device_path.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "platform/device_name.h"
#include "uefi/driver_model.h"
#include "uefi/services.h"

namespace parlen {
namespace {

// A root bridge, then device 1F, function 2.
const Bytes kSataController = {2, 1, 12, 0, 0xD0, 0x41, 3,  10,   0,    0, 0,
                               0, 1, 1,  6, 0,    2,    31, 0x7F, 0xFF, 4, 0};

DevicePath Node(uint8_t type, uint8_t subtype, Bytes payload) {
  return AppendDevicePathNode({}, type, subtype, payload);
}

TEST(DevicePath, RefusesMalformedBytes) {
  ASSERT_TRUE(DevicePath::From(kSataController));
  // Every shorter prefix fails, even the one of 18 bytes, which ends cleanly between nodes but has
  // no end node.
  for (size_t size = 0; size < kSataController.size(); ++size) {
    EXPECT_FALSE(DevicePath::From(ByteView(kSataController).first(size))) << size;
  }
  for (const uint8_t length : {0, 3, 200}) {
    Bytes broken = kSataController;
    // Byte 14 is the low length byte of the second node. Lengths 0 and 3 are less than the 4-byte
    // node header, and 200 runs past the end.
    broken[14] = length;
    EXPECT_FALSE(DevicePath::From(broken));
  }
}

TEST(DevicePath, ACopyOfABrokenPathEndsBeforeTheBrokenNode) {
  Bytes broken = kSataController;
  broken[14] = 2;
  const auto* path = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(broken.data());
  // The size counts the nodes before the broken one and no end node: 12 bytes. The copy gets an
  // end node of its own, which makes it 16 bytes and equal to the parent path.
  EXPECT_EQ(GetDevicePathSize(path), 12u);
  const auto parent = GetParentDevicePath(*DevicePath::From(kSataController));
  EXPECT_EQ(DevicePath::Copy(path), parent);
  EXPECT_EQ(parent->size(), 16u);
  // A path of a single node has no parent.
  EXPECT_FALSE(GetParentDevicePath(*parent));
  EXPECT_TRUE(AppendDevicePath(DevicePath::Copy(nullptr), {}).empty());
}

TEST(DevicePath, Texts) {
  // The payload of a hard drive node without its 4-byte header: the partition number at 0, the
  // signature at 20, and the signature type in the last byte, where 1 means a 32-bit MBR
  // signature.
  Bytes partition(38);
  Store(partition, 0, uint32_t{2});
  Store(partition, 20, uint32_t{0xABCD});
  partition[37] = 1;
  const std::pair<DevicePath, std::u16string> cases[] = {
      {*DevicePath::From(kSataController), u"PCI(1F|2)\\"},
      {Node(3, 1, {1, 0, 0, 0}), u"ATA(Sec,Ma)\\"},
      {Node(3, 5, {10, 1}), u"USB(a,1)\\"},
      {Node(4, 1, partition), u"HD(Part2,Sig0000ABCD)"},
      {Node(4, 1, {1, 2}), u"DevicePath(Type 4, SubType 1)"},
      {Node(3, 18, Bytes(6)), u"DevicePath(Type 3, SubType 12)"},
      {Node(4, 4, Bytes(2000, 0x41)), std::u16string(511, 0x4141)},
  };
  // Numbers are printed in hex, so USB port 10 is "a" and subtype 18 is "12". A payload too short
  // for its node type falls back to the general form. The last payload holds 1000 characters and
  // is cut to 511.
  for (const auto& [path, text] : cases) EXPECT_EQ(FormatDevicePath(path), text);
}

TEST(DevicePath, AFilePathLeadsBackToItsDevice) {
  const DevicePath controller = *DevicePath::From(kSataController);
  host::Core core;
  const EFI_HANDLE device = core.handles().Install(controller.get());
  const DevicePath file = BuildFileDevicePath(device, u"\\EFI\\BOOT\\BOOTX64.EFI");
  EXPECT_EQ(GetParentDevicePath(file), controller);
  const auto located = LocateDevice(EFI_DEVICE_PATH_PROTOCOL::kGuid, file).value();
  EXPECT_EQ(located.handle, device);
  // The name has 21 characters and a terminator, 44 bytes, plus a 4-byte node header. The end node
  // adds the other 4.
  EXPECT_EQ(located.remaining.size(), 48u + 4);
  EXPECT_EQ(FormatDevicePath(located.remaining), u"\\EFI\\BOOT\\BOOTX64.EFI");
}

// Answers only for a child handle and the language "eng". The name is set even when the call is
// refused, so a caller has to go by the status.
EFI_STATUS EFIAPI NameChild(EFI_COMPONENT_NAME2_PROTOCOL*, EFI_HANDLE, EFI_HANDLE child,
                            const char* language, const char16_t** name) {
  *name = u"Disk 0";
  return child && std::string_view(language) == "eng" ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

TEST(DeviceName, ComesFromTheBusDriverThatMadeTheDevice) {
  const DevicePath bus_path = *DevicePath::From(kSataController);
  const DevicePath disk_path = AppendDevicePath(bus_path, Node(3, 18, Bytes(6)));
  EFI_COMPONENT_NAME_PROTOCOL names = {{.GetControllerName = NameChild}};
  host::Core core;
  const EFI_HANDLE driver = core.handles().Install(&names);
  const EFI_HANDLE bus = core.handles().Install(bus_path.get());
  const EFI_HANDLE disk = core.handles().Install(disk_path.get());
  // The driver, bus and disk handles all exist, but nothing links them yet, so there is no name.
  EXPECT_EQ(GetDeviceName(disk), std::nullopt);

  void* opened = nullptr;
  // This open records on the bus handle that the driver manages the disk as a child. That record
  // leads from the disk to the driver whose name protocol can be asked.
  BootServices().OpenProtocol(bus, &EFI_DEVICE_PATH_PROTOCOL::kGuid, &opened, driver, disk,
                              EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER);
  EXPECT_EQ(GetDeviceName(disk), u"Disk 0");
}

}  // namespace
}  // namespace parlen
