// Stands in for a driver that was built without our header: it knows the POST services only as a
// row of slots, and reports what they answer.
#include "platform/print.h"
#include "uefi/console.h"
#include "uefi/services.h"

using namespace parlen;

namespace {

struct PostSlots {
  static constexpr EFI_GUID kGuid = Guid("8A91B1E1-56C7-4ADC-ABEB-1C2CA1729EFF");

  template <typename... Arguments>
  uint64_t Call(size_t slot, Arguments... arguments) const {
    return reinterpret_cast<uint64_t(EFIAPI*)(Arguments...)>(slots[slot])(arguments...);
  }

  void* slots[18];
};

}  // namespace

extern "C" EFI_STATUS EFIAPI TestImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  InitLibrary(image, system_table);
  const PostSlots& post = *LocateProtocol<PostSlots>();
  post.Call(12, 0x1E);
  post.Call(6, 3ul, 20ul);
  post.Call(2, u"inline", 1ul);
  uint64_t column = 0;
  uint64_t row = 0;
  post.Call(7, &column, &row);
  uint8_t attribute = 0;
  post.Call(16, &attribute);
  post.Call(1, u"-and-a-line");

  const std::u16string report =
      UnicodeSPrint(u"\r\nclient: cursor %d %d, attribute %X, state %d, %r %r %r.\r\n", column, row,
                    attribute, post.Call(10, 0, 0, 0, 0), post.Call(8, 0ul, 0ul, 100ul, 10ul, 0ul),
                    post.Call(9), post.Call(17));
  system_table->ConOut->OutputString(system_table->ConOut, report.c_str());
  while (true) asm volatile("hlt");
}
