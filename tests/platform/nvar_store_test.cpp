#include "platform/nvar_store.h"

#include <gtest/gtest.h>

#include <string>

#include "uefi/system_table.h"

namespace parlen {
namespace {

using namespace std::string_literals;

// Three variables: "A" with two updates, the second of them not live; "B" in UCS-2 with a
// checksum; and "C". All use entry 0 of the GUID table.
// clang-format off
const std::string kRecords =
    "NVAR\x0E\x00\x0E\x00\x00\x82" "\x00" "A\0" "1"                               // at 0
    "NVAR\x0C\x00\x0C\x00\x00\x88" "22"                                           // at 14
    "NVAR\x0D\x00\xFF\xFF\xFF\x08" "333"                                          // at 26
    "NVAR\x14\x00\xFF\xFF\xFF\x90" "\x00" "B\0\0\0" "b" "\x01\xB3\x04\x00"        // at 39
    "NVAR\x0E\x00\xFF\xFF\xFF\x82" "\x00" "C\0" "c"s;                             // at 59
// clang-format on

Bytes MakeStore() {
  Bytes store(kRecords.begin(), kRecords.end());
  store.resize(store.size() + 32, 0xFF);
  Append(store, BytesOf(EFI_GLOBAL_VARIABLE));
  return store;
}

// The three values, with a '-' for each that is not found.
std::string ReadAll(ByteView store, const EFI_GUID& guid = EFI_GLOBAL_VARIABLE) {
  std::string values;
  for (const auto* name : {u"A", u"B", u"C"}) {
    const auto data = GetNvarVariable(store, name, guid);
    values += data ? std::string(data->begin(), data->end()) : "-";
  }
  return values;
}

TEST(NvarStore, ReadsTheNewestCopyUnderTheRightGuid) {
  EXPECT_EQ(ReadAll(MakeStore()), "333bc");
  EXPECT_EQ(ReadAll(MakeStore(), SMBIOS_TABLE_GUID), "---");
  EXPECT_EQ(ReadAll(Bytes(64, 0xFF)), "---");
  EXPECT_EQ(ReadAll(ByteView(MakeStore()).first(7)), "---");
}

TEST(NvarStore, DamageCostsOnlyWhatItTouches) {
  const struct {
    const char* what;
    size_t offset;
    uint8_t byte;
    const char* expected;
  } cases[] = {
      {"signature of the last copy", 26, 'x', "22bc"},
      {"link out of the store", 21, 0x7F, "1bc"},
      {"checksum", 54, 'x', "333-c"},
      {"extension larger than the record", 58, 0x40, "333-c"},
      {"size, which ends the walk", 44, 0x7F, "333--"},
      {"not live", 68, 0x02, "333b-"},
      {"GUID index", 69, 200, "333b-"},
      {"GUID index of the first record", 10, 200, "-bc"},
      {"name terminator of the first record", 12, 'x', "-bc"},
      {"name terminator", 71, 'x', "333b-"},
  };
  for (const auto& [what, offset, byte, expected] : cases) {
    Bytes store = MakeStore();
    store[offset] = byte;
    EXPECT_EQ(ReadAll(store), expected) << what;
  }
}

}  // namespace
}  // namespace parlen
