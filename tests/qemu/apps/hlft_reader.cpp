// Reads the board's "HLFT" ACPI table as an operating system finds it, from the ACPI 2.0 root
// pointer through the XSDT, and prints its disk power saver entry. Then it keeps the machine.
#include <cstring>
#include <string>

#include "platform/firmware.h"
#include "platform/print.h"
#include "uefi/console.h"
#include "uefi/firmware_services.h"
#include "uefi/services.h"

using namespace parlen;

namespace {

// Byte offsets and sizes: where the root pointer holds the XSDT's 64-bit address, how long the
// header of every ACPI table is, and the type of the entry to print.
constexpr size_t kXsdtAddress = 24, kHeaderSize = 36, kEntryType = 20;

void Say(const std::u16string& line) {
  SystemTable().ConOut->OutputString(SystemTable().ConOut, (line + u"\r\n").c_str());
}

// Copies the bytes out instead of casting the pointer, because table fields need not be aligned.
// The XSDT's 64-bit pointers, for one, start at offset 36, which is no multiple of 8.
template <typename T>
T At(const uint8_t* bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// The length counts the header as well, so offsets from the table's start can be compared with it
// directly.
uint32_t LengthOf(const uint8_t* table) { return At<uint32_t>(table, 4); }

// Returns null when there is no root pointer, when its signature is wrong, or when no table
// matches. The signature must have at least four characters.
const uint8_t* FindTable(const char* signature) {
  const auto* rsdp = static_cast<const uint8_t*>(GetConfigurationTable(EFI_ACPI_20_TABLE_GUID));
  if (!rsdp || std::memcmp(rsdp, "RSD PTR ", 8) != 0) return nullptr;
  const auto* xsdt = reinterpret_cast<const uint8_t*>(At<uint64_t>(rsdp, kXsdtAddress));
  // A length of 52 gives two pointers, at 36 and 44. Testing the end of each pointer keeps a
  // shorter remainder from being read.
  for (size_t at = kHeaderSize; xsdt && at + 8 <= LengthOf(xsdt); at += 8) {
    const auto* table = reinterpret_cast<const uint8_t*>(At<uint64_t>(xsdt, at));
    if (std::memcmp(table, signature, 4) == 0) return table;
  }
  return nullptr;
}

// A text that fills its field has no terminator; find then gives npos and the whole field is kept.
std::string Text(const uint8_t* field, size_t size) {
  const std::string text(reinterpret_cast<const char*>(field), size);
  return text.substr(0, text.find('\0'));
}

}  // namespace

extern "C" EFI_STATUS EFIAPI TestImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  InitLibrary(image, system_table);
  BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
  const uint8_t* table = FindTable("HLFT");
  if (!table) {
    Say(u"hlft: no table");
  } else {
    uint8_t sum = 0;
    // The sum wraps at 256, and the bytes of a valid ACPI table add up to 0.
    for (size_t at = 0; at < LengthOf(table); ++at) sum += table[at];
    Say(UnicodeSPrint(u"hlft: %d bytes, checksum %d", LengthOf(table), sum));
    // Entries below type 16 give their length in a byte, the others in a dword.
    for (size_t at = kHeaderSize; at < LengthOf(table);) {
      const uint8_t* entry = table + at;
      // An entry of type 20 therefore has its length in bytes 1 to 4, and its own fields start at
      // byte 5.
      const uint32_t length = entry[0] < 16 ? entry[1] : At<uint32_t>(entry, 1);
      // A length of zero would keep the loop on the same entry for good.
      if (length == 0) break;
      if (entry[0] == kEntryType) {
        Say(UnicodeSPrint(u"hlft: entry %d, %d bytes, enable %d, rail %a, %d disks", entry[0],
                          length, entry[5], Text(entry + 6, 16), entry[86]));
        for (size_t disk = 0; disk < 2; ++disk) {
          // A record takes 71 bytes: six of numbers, then texts of 24 and 41. The second one
          // starts at 87 + 71 = 158.
          const uint8_t* record = entry + 87 + 71 * disk;
          Say(UnicodeSPrint(u"hlft: disk %d at %d:%d.%d port %d, class %04X, %a, %a", disk,
                            record[0], record[1], record[2], record[3], At<uint16_t>(record, 4),
                            Text(record + 6, 24), Text(record + 30, 41)));
        }
      }
      at += length;
    }
  }
  while (true) asm volatile("hlt");
}
