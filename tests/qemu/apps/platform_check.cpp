// Runs the platform library against the firmware's own services, and prints what they answer.
#include "platform/config_strings.h"
#include "platform/device_path.h"
#include "platform/events.h"
#include "platform/firmware_font.h"
#include "platform/hardware.h"
#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/text.h"
#include "uefi/services.h"

namespace parlen {
namespace {

// Ends each report with a semicolon, so that a reader of the console can tell where a value stops.
template <typename... Arguments>
void Say(std::u16string_view format, const Arguments&... arguments) {
  const std::u16string line = UnicodeSPrint(format, arguments...) + u";\r\n";
  SystemTable().ConOut->OutputString(SystemTable().ConOut, line.c_str());
}

// Known by its version banner.
EFI_HII_HANDLE FindDriverPackage() {
  EFI_HII_HANDLE packages[128];
  size_t size = sizeof(packages);
  Hii().database->ListPackageLists(Hii().database, EFI_HII_PACKAGE_STRINGS, nullptr, &size,
                                   packages);
  // The size went in as the room in bytes and comes back as the bytes used, hence the division.
  for (const EFI_HII_HANDLE package : std::span(packages, size / sizeof(*packages))) {
    if (GetHiiString(package, 4).starts_with(u"Parlen")) return package;
  }
  return nullptr;
}

// The order matters: OwnPackage() answers with the handle set here, and the language table is read
// only after it has been loaded.
void CheckStrings() {
  SetOwnHiiHandle(FindDriverPackage());
  LoadLanguageTable();
  // No HII string has the id 0, so a failed addition shows up as a mismatch in the loop below.
  const EFI_STRING_ID id = NewStringAllLanguages(OwnPackage(), u"new").value_or(0);
  // An empty table counts as a failure; otherwise the loop would pass without having compared
  // anything.
  bool everywhere = !LanguageTable().empty();
  for (const PlatformLanguage& language : LanguageTable()) {
    everywhere &= GetHiiString(OwnPackage(), id, language.code) == u"new";
  }
  Say(u"strings: %s %d", GetHiiString(OwnPackage(), 1, "tlh-AA"), everywhere);

  const auto line = RenderStringToImage(u"AB", 0xFFFFFF, 0x000080);
  // A failure is printed in place of the measurements, and the later checks still run.
  if (!line) return Say(u"font: %r", line.status());
  Say(u"font: %d %dx%d %x", GetStringDisplayWidth(u"AB"), line->width, line->height,
      line->pixels[0]);
}

void CheckConfigAndPaths() {
  const std::u16string config = u"GUID=" + EncodeConfigBytes(BytesOf(EFI_GLOBAL_VARIABLE)) +
                                u"&NAME=" + EncodeConfigName(u"Setup") + u"&PATH=" +
                                EncodeConfigBytes(DevicePath().bytes()) +
                                u"&OFFSET=1&WIDTH=2&VALUE=" + EncodeConfigValue(Bytes{0xAB, 0xCD});
  // The config text covers two bytes from offset 1, so the first and last of these four stay zero,
  // and so do the outer digit pairs of the printed number.
  uint32_t block = 0;
  size_t size = sizeof(block);
  const char16_t* progress = nullptr;
  Hii().config_routing->ConfigToBlock(Hii().config_routing, config.c_str(),
                                      MutableBytesOf(block).data(), &size, &progress);
  Say(u"config: %08X", block);

  // The firmware's own encoder, read back by ours.
  constexpr std::u16string_view kValueField = u"&VALUE=";
  // The same text up to its value is a valid request, which the firmware answers by putting a
  // value from the block back in.
  const std::u16string request = config.substr(0, config.find(kValueField));
  char16_t* response = nullptr;
  Hii().config_routing->BlockToConfig(Hii().config_routing, request.c_str(),
                                      MutableBytesOf(block).data(), sizeof(block), &response,
                                      &progress);
  // The firmware allocates the response from pool and leaves it to the caller to free. The owner
  // lives to the end of the function, as the view below points into that memory.
  const PoolPtr<char16_t> owner(response);
  const std::u16string_view answer = TextOrEmpty(response);
  const size_t field = answer.find(kValueField);
  // Without this test a missing field would go unnoticed: npos + 7 wraps round to 6, and the text
  // from there on would be decoded. Empty bytes print as 0 instead.
  const Bytes value = field == std::u16string_view::npos
                          ? Bytes()
                          : DecodeHexNumber(answer.substr(field + kValueField.size()));
  // With its values taken out, the answer must equal the request it was made from.
  Say(u"back: %s %X", RemoveConfigValues(answer) == request ? u"request" : u"other",
      Load<uint16_t>(value).value_or(0));

  const DevicePath file = BuildFileDevicePath(nullptr, u"\\EFI\\BOOT\\BOOTX64.EFI");
  const PoolPtr<char16_t> text(
      LocateProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>()->ConvertDevicePathToText(file.get(), false,
                                                                                  false));
  Say(u"path: %s", text.get());
}

void CheckMilestone() {
  constexpr EFI_GUID kMilestone = Guid("5C1B7A90-3E2D-4F6A-8B0C-9D4E2F1A6B37");
  int woken = 0;
  // The callback holds a reference to the counter, so the counter is declared first and outlives
  // the watch.
  const auto watch = WatchProtocol(kMilestone, [&] { ++woken; });
  // Counted after the watch is set up, so the difference printed below comes from the signal
  // alone. Zero means that signalling left no handle behind.
  const size_t handles = LocateAllHandles().size();
  SignalProtocolEvent(kMilestone);
  Say(u"milestone: woken %d, handles %d", woken, LocateAllHandles().size() - handles);
}

}  // namespace
}  // namespace parlen

using namespace parlen;

extern "C" EFI_STATUS EFIAPI TestImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  InitLibrary(image, system_table);
  CheckStrings();
  CheckConfigAndPaths();
  CheckMilestone();
  // Offsets 0 and 2 of a device's PCI config space hold its vendor and device ids.
  Say(u"host bridge: %04x:%04x", ReadPciConfig16(0, 0, 0, 0), ReadPciConfig16(0, 0, 0, 2));
  Say(u"stall begins");
  // Five seconds, between two printed lines, so that the wait can be timed from outside by
  // watching the console.
  StallMicroseconds(5'000'000);
  Say(u"stall ends");
  ReleaseAllState();
  return EFI_SUCCESS;
}
