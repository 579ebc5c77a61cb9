#include "virtual_board/chips/post_code_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/core.h"
#include "platform/hardware.h"
#include "uefi/console.h"
#include "virtual_board/chipset.h"

namespace parlen::virtual_board {
namespace {

// The virtual PC's serial port, as a text.
struct SerialConsole : EFI_SERIAL_IO_PROTOCOL {
  std::string text;

  SerialConsole() : EFI_SERIAL_IO_PROTOCOL{.Write = Out} {}
  static EFI_STATUS EFIAPI Out(EFI_SERIAL_IO_PROTOCOL* self, size_t* size, const void* bytes) {
    static_cast<SerialConsole*>(self)->text.append(static_cast<const char*>(bytes), *size);
    return EFI_SUCCESS;
  }
};

TEST(PostCodePort, PrintsEachNewCodeOnceAndStopsBeforeItFloodsTheConsole) {
  host::Core core;
  SerialConsole serial;
  core.handles().Install<EFI_SERIAL_IO_PROTOCOL>(&serial);
  InstallChipset();
  for (const uint8_t code : {0x01, 0x01, 0x5D, 0x01}) WritePort<uint8_t>(0x80, code);
  EXPECT_EQ(serial.text, "POST code: 01\r\nPOST code: 5D\r\nPOST code: 01\r\n");
  EXPECT_EQ(ReadPort<uint8_t>(0x80), 0x01);

  for (unsigned code = 0; code < 1000; ++code) WritePort<uint8_t>(0x80, code % 2 ? 0xAA : 0x55);
  const auto lines = std::count(serial.text.begin(), serial.text.end(), '\n');
  EXPECT_EQ(lines, PostCodePort::kMaxLines + 1);
  EXPECT_TRUE(serial.text.ends_with("POST code: further codes are not shown\r\n"));
  EXPECT_EQ(PostCodes().codes().size(), 1004u);
}

}  // namespace
}  // namespace parlen::virtual_board
