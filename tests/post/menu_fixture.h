// A machine with boot options on a partition, whose loaders note that they ran.
#pragma once

#include <gtest/gtest.h>

#include "boot/boot_options.h"
#include "host/machine.h"
#include "platform/device_path.h"
#include "platform/print.h"
#include "platform/text.h"
#include "tests/support/boot_variables.h"
#include "tests/support/screen_text.h"
#include "uefi/services.h"

namespace parlen::test {

using namespace std::chrono_literals;
namespace keys = host::keys;

class MenuFixture : public testing::Test {
 protected:
  static constexpr uint16_t kNothing = 0xFFFF;

  static DevicePath Partition() {
    const HARDDRIVE_DEVICE_PATH node{
        .PartitionNumber = 1, .Signature = {7}, .MBRType = 2, .SignatureType = 2};
    return AppendDevicePathNode({}, MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP,
                                BytesOf(node).subspan(sizeof node.Header));
  }

  static std::u16string FileOf(uint16_t number) {
    return UnicodeSPrint(u"\\EFI\\LOADER\\OS%02d.EFI", number);
  }

  // In the short form.
  static Bytes PathOf(uint16_t number) {
    const DevicePath path = AppendDevicePathNode(Partition(), MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP,
                                                 TerminatedBytes(FileOf(number)));
    return {path.bytes().begin(), path.bytes().end()};
  }

  void AddOption(uint16_t number, std::u16string_view name,
                 uint32_t attributes = LOAD_OPTION_ACTIVE) {
    disk_.AddProgram(FileOf(number), [=, this](EFI_HANDLE) {
      booted_.push_back(number);
      while (stay_in_loader_) BootServices().Stall(100'000);
      return EFI_SUCCESS;
    });
    SetBootOption(variables(), number, LoadOption(name, PathOf(number), attributes));
  }

  // The first loader that ran.
  uint16_t WaitForBoot(host::Duration limit = 2s) {
    return machine_.RunUntil([&] { return !booted_.empty(); }, limit) ? booted_.front() : kNothing;
  }

  bool Shows(std::u16string_view text) { return test::Shows(machine_, text); }
  host::VariableStore& variables() { return machine_.variables(); }

  Numbers booted_;
  bool stay_in_loader_ = false;
  host::Machine machine_;
  host::Disk& disk_ = AddPartition();

 private:
  host::Disk& AddPartition() {
    const DevicePath path =
        AppendDevicePath(*DevicePath::From(host::Disk().device_path()), Partition());
    host::Disk& disk = machine_.AddDisk(Bytes(path.bytes().begin(), path.bytes().end()), false);
    disk.media().LogicalPartition = true;
    return disk;
  }
};

}  // namespace parlen::test
