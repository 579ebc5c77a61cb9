// The setup driver's own services to the rest of the firmware during the POST.
#pragma once

#include "uefi/console.h"

namespace parlen {

struct PostSelectionItem {
  static constexpr uint8_t kHidden = 2;

  EFI_STRING_ID Text;
  uint8_t Reserved[30];
  uint8_t Attribute;
  uint8_t Padding[7];
};
static_assert(sizeof(PostSelectionItem) == 40);

struct PostKey {
  EFI_INPUT_KEY Key;
  uint32_t ShiftState;
};
static_assert(sizeof(PostKey) == 8);

enum class PostProgressOperation : uint8_t { kCreate = 1, kUpdate = 2, kClose = 3 };

struct PostServicesProtocol {
  static constexpr EFI_GUID kGuid = Guid("8A91B1E1-56C7-4ADC-ABEB-1C2CA1729EFF");
  static constexpr uint64_t kNoLineAdvance = 1;  // the only flags that PostMessageEx accepts

  // Hands over the POST; returns only when booting is over.
  EFI_STATUS(EFIAPI* PostBootFlow)();
  EFI_STATUS(EFIAPI* PostMessage)(const char16_t* Text);
  EFI_STATUS(EFIAPI* PostMessageEx)(const char16_t* Text, uint64_t Flags);
  EFI_STATUS(EFIAPI* DrawQuietBootText)(const char16_t* Text, int64_t X, int64_t Y,
                                        uint32_t Placement, uint32_t Foreground,
                                        uint32_t Background);
  EFI_STATUS(EFIAPI* PostMessageBox)(const char16_t* Title, const char16_t* Text, uint8_t Type,
                                     uint8_t* Result);
  EFI_STATUS(EFIAPI* SwitchToPostScreen)();
  EFI_STATUS(EFIAPI* SetPostCursor)(uint64_t Column, uint64_t Row);
  EFI_STATUS(EFIAPI* GetPostCursor)(uint64_t* Column, uint64_t* Row);
  // These two answer EFI_UNSUPPORTED although they work.
  EFI_STATUS(EFIAPI* InitPostProgressBar)(uint64_t X, uint64_t Y, uint64_t Width, uint64_t Height,
                                          uint64_t Steps);
  EFI_STATUS(EFIAPI* StepPostProgressBar)();
  uint32_t(EFIAPI* GetPostState)();
  EFI_STATUS(EFIAPI* PostInfoBox)(const char16_t* Title, const char16_t* Text, uint64_t Seconds,
                                  EFI_EVENT* Event);
  EFI_STATUS(EFIAPI* SetPostAttribute)(uint8_t Attribute);
  EFI_STATUS(EFIAPI* PostSelectionMenu)(EFI_HII_HANDLE Package, EFI_STRING_ID Title,
                                        uint64_t Reserved, const PostSelectionItem* Items,
                                        uint16_t ItemCount, uint16_t* Choice);
  EFI_STATUS(EFIAPI* PostMessageBoxEx)(const char16_t* Title, const char16_t* Text,
                                       const char16_t* Legend, uint32_t Options, uint8_t Type,
                                       const EFI_STRING_ID* Labels, uint16_t LabelCount,
                                       const PostKey* Keys, uint16_t KeyCount, uint8_t* Choice,
                                       PostKey* Key);
  EFI_STATUS(EFIAPI* PostProgressBox)(PostProgressOperation Operation, const char16_t* Title,
                                      const char16_t* Text, const char16_t* Legend,
                                      uint64_t Percent, void** Box, PostKey* Key);
  EFI_STATUS(EFIAPI* GetPostAttribute)(uint8_t* Attribute);
  EFI_STATUS(EFIAPI* RejectPostCall)();
};
static_assert(sizeof(PostServicesProtocol) == 18 * sizeof(void*));

struct BgrtInvalidateProtocol {
  static constexpr EFI_GUID kGuid = Guid("73905351-EB4D-4637-A83B-D1BF6C1C48EB");

  // For a driver that has drawn over the logo.
  EFI_STATUS(EFIAPI* InvalidateBgrt)();
};

inline constexpr EFI_GUID kPostScreenSwitchEventGuid = Guid("B4D311E6-721D-4051-956D-2410C1D789AA");

}  // namespace parlen
