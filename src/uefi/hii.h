// The human interface infrastructure: packages, strings, fonts, configuration and the browser.
#pragma once

#include "uefi/console.h"
#include "uefi/device_path.h"
#include "uefi/ifr.h"

namespace parlen {

struct [[gnu::packed]] EFI_HII_PACKAGE_LIST_HEADER {
  EFI_GUID PackageListGuid;
  uint32_t PackageLength;
};
static_assert(sizeof(EFI_HII_PACKAGE_LIST_HEADER) == 20);

struct [[gnu::packed]] EFI_HII_PACKAGE_HEADER {
  uint32_t Length : 24;
  uint32_t Type : 8;
};
static_assert(sizeof(EFI_HII_PACKAGE_HEADER) == 4);

inline constexpr uint8_t EFI_HII_PACKAGE_TYPE_ALL = 0x00;
inline constexpr uint8_t EFI_HII_PACKAGE_FORMS = 0x02;
inline constexpr uint8_t EFI_HII_PACKAGE_STRINGS = 0x04;
inline constexpr uint8_t EFI_HII_PACKAGE_DEVICE_PATH = 0x08;
inline constexpr uint8_t EFI_HII_PACKAGE_END = 0xDF;

// The ASCII language tag follows.
struct [[gnu::packed]] EFI_HII_STRING_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
  uint32_t HdrSize;
  uint32_t StringInfoOffset;
  char16_t LanguageWindow[16];
  EFI_STRING_ID LanguageName;
};
static_assert(sizeof(EFI_HII_STRING_PACKAGE_HDR) == 46);

inline constexpr uint8_t EFI_HII_SIBT_END = 0x00;
inline constexpr uint8_t EFI_HII_SIBT_STRING_UCS2 = 0x14;
inline constexpr uint8_t EFI_HII_SIBT_SKIP2 = 0x21;
inline constexpr uint8_t EFI_HII_SIBT_SKIP1 = 0x22;

// The interface is the package list itself.
struct EFI_HII_PACKAGE_LIST_PROTOCOL : EFI_HII_PACKAGE_LIST_HEADER {
  static constexpr EFI_GUID kGuid = Guid("6A1EE763-D47A-43B4-AABE-EF1DE2AB56FC");
};

inline constexpr size_t EFI_HII_DATABASE_NOTIFY_NEW_PACK = 0x01;
inline constexpr size_t EFI_HII_DATABASE_NOTIFY_REMOVE_PACK = 0x02;
inline constexpr size_t EFI_HII_DATABASE_NOTIFY_EXPORT_PACK = 0x04;
inline constexpr size_t EFI_HII_DATABASE_NOTIFY_ADD_PACK = 0x08;

using EFI_HII_DATABASE_NOTIFY = EFI_STATUS(EFIAPI*)(uint8_t PackageType,
                                                    const EFI_GUID* PackageGuid,
                                                    const EFI_HII_PACKAGE_HEADER* Package,
                                                    EFI_HII_HANDLE Handle, size_t NotifyType);

struct EFI_HII_DATABASE_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("EF9FC172-A1B2-4693-B327-6D32FC416042");

  EFI_STATUS(EFIAPI* NewPackageList)(EFI_HII_DATABASE_PROTOCOL* This,
                                     const EFI_HII_PACKAGE_LIST_HEADER* PackageList,
                                     EFI_HANDLE DriverHandle, EFI_HII_HANDLE* Handle);
  EFI_STATUS(EFIAPI* RemovePackageList)(EFI_HII_DATABASE_PROTOCOL* This, EFI_HII_HANDLE Handle);
  EFI_STATUS(EFIAPI* UpdatePackageList)(EFI_HII_DATABASE_PROTOCOL* This, EFI_HII_HANDLE Handle,
                                        const EFI_HII_PACKAGE_LIST_HEADER* PackageList);
  EFI_STATUS(EFIAPI* ListPackageLists)(EFI_HII_DATABASE_PROTOCOL* This, uint8_t PackageType,
                                       const EFI_GUID* PackageGuid, size_t* HandleBufferLength,
                                       EFI_HII_HANDLE* Handle);
  EFI_STATUS(EFIAPI* ExportPackageLists)(EFI_HII_DATABASE_PROTOCOL* This, EFI_HII_HANDLE Handle,
                                         size_t* BufferSize, EFI_HII_PACKAGE_LIST_HEADER* Buffer);
  EFI_STATUS(EFIAPI* RegisterPackageNotify)(EFI_HII_DATABASE_PROTOCOL* This, uint8_t PackageType,
                                            const EFI_GUID* PackageGuid,
                                            EFI_HII_DATABASE_NOTIFY PackageNotifyFn,
                                            size_t NotifyType, EFI_HANDLE* NotifyHandle);
  EFI_STATUS(EFIAPI* UnregisterPackageNotify)(EFI_HII_DATABASE_PROTOCOL* This,
                                              EFI_HANDLE NotificationHandle);
  void* FindKeyboardLayouts;
  void* GetKeyboardLayout;
  void* SetKeyboardLayout;
  EFI_STATUS(EFIAPI* GetPackageListHandle)(EFI_HII_DATABASE_PROTOCOL* This,
                                           EFI_HII_HANDLE PackageListHandle,
                                           EFI_HANDLE* DriverHandle);
};

struct EFI_FONT_INFO {
  uint32_t FontStyle;
  uint16_t FontSize;
  char16_t FontName[1];
};

struct EFI_HII_STRING_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("0FD96974-23AA-4CDC-B9CB-98D17750322A");

  EFI_STATUS(EFIAPI* NewString)(EFI_HII_STRING_PROTOCOL* This, EFI_HII_HANDLE PackageList,
                                EFI_STRING_ID* StringId, const char* Language,
                                const char16_t* LanguageName, const char16_t* String,
                                const EFI_FONT_INFO* StringFontInfo);
  EFI_STATUS(EFIAPI* GetString)(EFI_HII_STRING_PROTOCOL* This, const char* Language,
                                EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId,
                                char16_t* String, size_t* StringSize,
                                EFI_FONT_INFO** StringFontInfo);
  EFI_STATUS(EFIAPI* SetString)(EFI_HII_STRING_PROTOCOL* This, EFI_HII_HANDLE PackageList,
                                EFI_STRING_ID StringId, const char* Language,
                                const char16_t* String, const EFI_FONT_INFO* StringFontInfo);
  EFI_STATUS(EFIAPI* GetLanguages)(EFI_HII_STRING_PROTOCOL* This, EFI_HII_HANDLE PackageList,
                                   char* Languages, size_t* LanguagesSize);
  void* GetSecondaryLanguages;
};

inline constexpr size_t EFI_GLYPH_WIDTH = 8;
inline constexpr size_t EFI_GLYPH_HEIGHT = 19;

inline constexpr uint32_t EFI_FONT_INFO_SYS_FONT = 0x01;
inline constexpr uint32_t EFI_FONT_INFO_SYS_SIZE = 0x02;
inline constexpr uint32_t EFI_FONT_INFO_SYS_STYLE = 0x04;
inline constexpr uint32_t EFI_FONT_INFO_ANY_FONT = 0x10000;
inline constexpr uint32_t EFI_FONT_INFO_ANY_SIZE = 0x20000;
inline constexpr uint32_t EFI_FONT_INFO_ANY_STYLE = 0x40000;

inline constexpr uint32_t EFI_HII_OUT_FLAG_CLIP = 0x01;
inline constexpr uint32_t EFI_HII_OUT_FLAG_WRAP = 0x02;
inline constexpr uint32_t EFI_HII_OUT_FLAG_TRANSPARENT = 0x10;
inline constexpr uint32_t EFI_HII_IGNORE_IF_NO_GLYPH = 0x20;
inline constexpr uint32_t EFI_HII_IGNORE_LINE_BREAK = 0x40;
inline constexpr uint32_t EFI_HII_DIRECT_TO_SCREEN = 0x80;

struct EFI_FONT_DISPLAY_INFO {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL ForegroundColor;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL BackgroundColor;
  uint32_t FontInfoMask;
  EFI_FONT_INFO FontInfo;
};

struct EFI_IMAGE_OUTPUT {
  uint16_t Width;
  uint16_t Height;
  union {
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Bitmap;
    EFI_GRAPHICS_OUTPUT_PROTOCOL* Screen;
  } Image;
};

struct EFI_HII_ROW_INFO {
  size_t StartIndex;
  size_t EndIndex;
  size_t LineHeight;
  size_t LineWidth;
  size_t BaselineOffset;
};

struct EFI_HII_FONT_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("E9CA4775-8657-47FC-97E7-7ED65A084324");

  EFI_STATUS(EFIAPI* StringToImage)(EFI_HII_FONT_PROTOCOL* This, uint32_t Flags,
                                    const char16_t* String, const EFI_FONT_DISPLAY_INFO* StringInfo,
                                    EFI_IMAGE_OUTPUT** Blt, size_t BltX, size_t BltY,
                                    EFI_HII_ROW_INFO** RowInfoArray, size_t* RowInfoArraySize,
                                    size_t* ColumnInfoArray);
  void* StringIdToImage;
  EFI_STATUS(EFIAPI* GetGlyph)(EFI_HII_FONT_PROTOCOL* This, char16_t Char,
                               const EFI_FONT_DISPLAY_INFO* StringInfo, EFI_IMAGE_OUTPUT** Blt,
                               size_t* Baseline);
  void* GetFontInfo;
};

struct EFI_HII_CONFIG_ROUTING_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("587E72D7-CC50-4F79-8209-CA291FC1A10F");

  EFI_STATUS(EFIAPI* ExtractConfig)(EFI_HII_CONFIG_ROUTING_PROTOCOL* This, const char16_t* Request,
                                    const char16_t** Progress, char16_t** Results);
  EFI_STATUS(EFIAPI* ExportConfig)(EFI_HII_CONFIG_ROUTING_PROTOCOL* This, char16_t** Results);
  EFI_STATUS(EFIAPI* RouteConfig)(EFI_HII_CONFIG_ROUTING_PROTOCOL* This,
                                  const char16_t* Configuration, const char16_t** Progress);
  EFI_STATUS(EFIAPI* BlockToConfig)(EFI_HII_CONFIG_ROUTING_PROTOCOL* This,
                                    const char16_t* ConfigRequest, const uint8_t* Block,
                                    size_t BlockSize, char16_t** Config, const char16_t** Progress);
  EFI_STATUS(EFIAPI* ConfigToBlock)(EFI_HII_CONFIG_ROUTING_PROTOCOL* This,
                                    const char16_t* ConfigResp, uint8_t* Block, size_t* BlockSize,
                                    const char16_t** Progress);
  void* GetAltConfig;
};

using EFI_BROWSER_ACTION = size_t;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_CHANGING = 0;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_CHANGED = 1;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_RETRIEVE = 2;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_FORM_OPEN = 3;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_FORM_CLOSE = 4;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_DEFAULT_STANDARD = 0x1000;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_DEFAULT_MANUFACTURING = 0x1001;

using EFI_BROWSER_ACTION_REQUEST = size_t;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_NONE = 0;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_RESET = 1;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_SUBMIT = 2;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_EXIT = 3;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT = 4;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT = 5;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_FORM_APPLY = 6;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD = 7;

struct EFI_HII_CONFIG_ACCESS_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("330D4706-F2A0-4E4F-A369-B66FA8D54385");

  EFI_STATUS(EFIAPI* ExtractConfig)(EFI_HII_CONFIG_ACCESS_PROTOCOL* This, const char16_t* Request,
                                    const char16_t** Progress, char16_t** Results);
  EFI_STATUS(EFIAPI* RouteConfig)(EFI_HII_CONFIG_ACCESS_PROTOCOL* This,
                                  const char16_t* Configuration, const char16_t** Progress);
  EFI_STATUS(EFIAPI* Callback)(EFI_HII_CONFIG_ACCESS_PROTOCOL* This, EFI_BROWSER_ACTION Action,
                               EFI_QUESTION_ID QuestionId, uint8_t Type, EFI_IFR_TYPE_VALUE* Value,
                               EFI_BROWSER_ACTION_REQUEST* ActionRequest);
};

struct EFI_SCREEN_DESCRIPTOR {
  size_t LeftColumn;
  size_t RightColumn;
  size_t TopRow;
  size_t BottomRow;
};

struct EFI_FORM_BROWSER2_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("B9D4C360-BCFB-4F9B-9298-53C136982258");

  EFI_STATUS(EFIAPI* SendForm)(EFI_FORM_BROWSER2_PROTOCOL* This, const EFI_HII_HANDLE* Handles,
                               size_t HandleCount, const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId,
                               const EFI_SCREEN_DESCRIPTOR* ScreenDimensions,
                               EFI_BROWSER_ACTION_REQUEST* ActionRequest);
  EFI_STATUS(EFIAPI* BrowserCallback)(EFI_FORM_BROWSER2_PROTOCOL* This, size_t* ResultsDataSize,
                                      char16_t* ResultsData, bool RetrieveData,
                                      const EFI_GUID* VariableGuid, const char16_t* VariableName);
};

enum EFI_HII_POPUP_STYLE : uint32_t {
  EfiHiiPopupStyleInfo,
  EfiHiiPopupStyleWarning,
  EfiHiiPopupStyleError,
};
enum EFI_HII_POPUP_TYPE : uint32_t {
  EfiHiiPopupTypeOk,
  EfiHiiPopupTypeOkCancel,
  EfiHiiPopupTypeYesNo,
  EfiHiiPopupTypeYesNoCancel,
};
enum EFI_HII_POPUP_SELECTION : uint32_t {
  EfiHiiPopupSelectionOk,
  EfiHiiPopupSelectionCancel,
  EfiHiiPopupSelectionYes,
  EfiHiiPopupSelectionNo,
};
inline constexpr uint64_t EFI_HII_POPUP_PROTOCOL_REVISION = 1;

struct EFI_HII_POPUP_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("4311EDC0-6054-46D4-9E40-893EA952FCCC");

  uint64_t Revision;
  EFI_STATUS(EFIAPI* CreatePopup)(EFI_HII_POPUP_PROTOCOL* This, EFI_HII_POPUP_STYLE PopupStyle,
                                  EFI_HII_POPUP_TYPE PopupType, EFI_HII_HANDLE HiiHandle,
                                  EFI_STRING_ID Message, EFI_HII_POPUP_SELECTION* UserSelection);
};

}  // namespace parlen
