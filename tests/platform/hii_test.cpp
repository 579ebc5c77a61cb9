// Strings, their measure, and configuration through the HII protocols.
#include <gtest/gtest.h>

#include "host/core.h"
#include "platform/browser_data.h"
#include "platform/config_strings.h"
#include "platform/device_path.h"
#include "platform/firmware_font.h"
#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "platform/text.h"
#include "platform/wrap_text.h"
#include "uefi/services.h"

namespace parlen {
namespace {

constexpr EFI_GUID kTestGuid = Guid("0E7C1F10-52A4-4C0B-9E51-7A3D2B6C8F01");

struct Translation {
  std::string language;
  std::vector<std::u16string> texts;  // from id 1
};

Bytes PackageList(const std::vector<Translation>& translations, const EFI_GUID& guid = kTestGuid) {
  Bytes list(sizeof(EFI_HII_PACKAGE_LIST_HEADER));
  for (const auto& [language, texts] : translations) {
    Bytes package(sizeof(EFI_HII_STRING_PACKAGE_HDR));
    Append(package, ElementBytes(language + '\0'));
    const uint32_t header_size = package.size();
    for (const std::u16string& text : texts) {
      package.push_back(EFI_HII_SIBT_STRING_UCS2);
      Append(package, TerminatedBytes(text));
    }
    package.push_back(EFI_HII_SIBT_END);
    const EFI_HII_PACKAGE_HEADER header = {static_cast<uint32_t>(package.size()),
                                           EFI_HII_PACKAGE_STRINGS};
    Store(package, 0, EFI_HII_STRING_PACKAGE_HDR{header, header_size, header_size, {}, 1});
    Append(list, package);
  }
  Append(list, BytesOf(EFI_HII_PACKAGE_HEADER{4, EFI_HII_PACKAGE_END}));
  Store(list, 0, EFI_HII_PACKAGE_LIST_HEADER{guid, static_cast<uint32_t>(list.size())});
  return list;
}

class HiiTest : public testing::Test {
 protected:
  static const EFI_HII_PACKAGE_LIST_HEADER* Header(const Bytes& list) {
    return reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data());
  }
  EFI_HII_HANDLE Publish(const std::vector<Translation>& translations,
                         const EFI_GUID& guid = kTestGuid) {
    EFI_HII_HANDLE handle = nullptr;
    auto* const database = Hii().database;
    database->NewPackageList(database, Header(PackageList(translations, guid)), nullptr, &handle);
    return handle;
  }
  void SetGlobal(std::u16string_view name, const std::string& text) {
    core_.variables().Set(name, EFI_GLOBAL_VARIABLE, ElementBytes(text));
    RefreshPlatformLangCache();
  }

  host::Core core_;
};

TEST_F(HiiTest, StringsFollowThePlatformLanguageAndFallBackToEnglish) {
  const std::u16string long_text(1000, u'x');
  const auto package = Publish({{"zh-chs", {u"中文"}}, {"en-US", {u"English", long_text}}});
  EXPECT_EQ(GetHiiString(package, 1), u"English");
  for (const std::string& unusable : {std::string("de-DE"), "zh-" + std::string(197, 'x')}) {
    SetGlobal(u"PlatformLang", unusable);
    EXPECT_EQ(GetHiiString(package, 1), u"English");
  }
  SetGlobal(u"PlatformLang", "zh-chs");
  EXPECT_EQ(GetHiiString(package, 1), u"中文");
  EXPECT_EQ(GetHiiString(package, 1, "en"), u"English");
  EXPECT_EQ(GetHiiString(package, 2), long_text);
  EXPECT_EQ(FindHiiString(package, 3), std::nullopt);
}

TEST_F(HiiTest, ALanguageAddedToAPackageIsUsedAtOnce) {
  SetGlobal(u"PlatformLang", "de-DE");
  const auto package = Publish({{"en-US", {u"English"}}});
  EXPECT_EQ(GetHiiString(package, 1), u"English");
  const Bytes update = PackageList({{"en-US", {u"English"}}, {"de-DE", {u"Deutsch"}}});
  Hii().database->UpdatePackageList(Hii().database, package, Header(update));
  EXPECT_EQ(GetHiiString(package, 1), u"Deutsch");
}

TEST_F(HiiTest, TheLanguageTableNamesEachLanguageInAllOfThem) {
  SetOwnHiiHandle(Publish({{"en-US", {u"English"}}, {"de-DE", {u"Deutsch", u"Lüfter"}}}));
  const auto early = NewStringAllLanguages(OwnPackage(), u"before the table");
  EXPECT_EQ(GetOwnString(early.value()), u"before the table");

  SetGlobal(u"PlatformLangCodes", "fr-FR;en-US;;de-DE");
  LoadLanguageTable();
  ASSERT_EQ(LanguageTable().size(), 3u);
  for (const char* language : {"en-US", "de-DE"}) {
    EXPECT_EQ(GetHiiString(OwnPackage(), LanguageNameId(1), language), u"English");
    EXPECT_EQ(GetHiiString(OwnPackage(), LanguageNameId(2), language), u"Deutsch");
  }
  EXPECT_EQ(GetHiiString(OwnPackage(), 2, "de-DE"), u"Lüfter");
}

EFI_STATUS EFIAPI RefuseToSet(EFI_HII_STRING_PROTOCOL*, EFI_HII_HANDLE, EFI_STRING_ID, const char*,
                              const char16_t*, const EFI_FONT_INFO*) {
  return EFI_NOT_FOUND;
}

TEST_F(HiiTest, LanguagesThatRefuseEachOthersIdsDoNotHang) {
  const auto package = Publish({{"en-US", {u"English"}}, {"de-DE", {u"Deutsch"}}});
  SetGlobal(u"PlatformLangCodes", "en-US;de-DE");
  LoadLanguageTable();
  Hii().string->SetString = RefuseToSet;
  EXPECT_EQ(GetHiiString(package, NewStringAllLanguages(package, u"x").value(), "de-DE"), u"x");
}

// Counts the reads of the packages' language lists.
struct LanguageListReads {
  static inline int count = 0;
  static inline decltype(EFI_HII_STRING_PROTOCOL::GetLanguages) real = nullptr;
  static EFI_STATUS EFIAPI Count(EFI_HII_STRING_PROTOCOL* self, EFI_HII_HANDLE package,
                                 char* languages, size_t* size) {
    ++count;
    return real(self, package, languages, size);
  }
};

TEST_F(HiiTest, ARedrawChoosesEachPackagesLanguageOnce) {
  const auto first = Publish({{"en-US", {u"One", u"Two"}}, {"de-DE", {u"Eins"}}});
  const auto second = Publish({{"en-US", {u"Three"}}}, EFI_GLOBAL_VARIABLE);
  LanguageListReads::real = std::exchange(Hii().string->GetLanguages, LanguageListReads::Count);
  LanguageListReads::count = 0;
  for (int redraw = 0; redraw < 3; ++redraw) {
    EXPECT_EQ(GetHiiString(first, 2) + GetHiiString(second, 1), u"TwoThree");
  }
  EXPECT_EQ(LanguageListReads::count, 2);
  SetGlobal(u"PlatformLang", "de-DE");
  EXPECT_EQ(GetHiiString(first, 1), u"Eins");
  EXPECT_EQ(LanguageListReads::count, 3);
}

TEST_F(HiiTest, WidthsCountCellsAndNotMarkup) {
  EXPECT_EQ(GetStringDisplayWidth(u"A\x1b[1;31;40mB"), 38u);
  EXPECT_EQ(GetStringCells(u"A中"), 3u);
  EXPECT_EQ(CountCharsThatFit(u"AB中", 3), 2u);
  EXPECT_EQ(CountCharsThatFit(u"A\x1b[41mBC", 2), 7u);
}

TEST_F(HiiTest, WrapsAtBlanksAndCarriesTheColour) {
  const struct {
    std::u16string text;
    size_t cells;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"", 5, {}},
      {u"aaa bbb", 5, {u"aaa", u"bbb"}},
      {u"abcdefgh", 5, {u"abcde", u"fgh"}},
      {u"a\r\n\nb\rc\n", 5, {u"a", u"", u"b", u"c"}},
      {u"ab", 0, {u"a", u"b"}},
      {u"中文", 1, {u"中", u"文"}},
      {u"\x1b[41mxx yy\n\x1b[42mz", 3, {u"\x1b[41mxx", u"\x1b[41myy", u"\x1b[42mz"}},
      // No line begins with closing punctuation, and escapes stay whole.
      {u"大小寫。密碼", 6, {u"大小", u"寫。密", u"碼"}},
      {u"大\x1b[41m小。", 4, {u"大", u"\x1b[41m小。"}},
  };
  for (const auto& [text, cells, lines] : cases) EXPECT_EQ(WrapText(text, cells), lines);
}

TEST_F(HiiTest, AConfigPathMustBeWholeToFindItsHandle) {
  const DevicePath path = AppendDevicePathNode({}, HARDWARE_DEVICE_PATH, HW_PCI_DP, Bytes{7, 7});
  const EFI_HANDLE device = core_.handles().Install(path.get());
  Bytes unclosed(path.bytes().begin(), path.bytes().end());
  unclosed[path.size() - 2] = 2;  // the end node's length
  const std::u16string sound = EncodeConfigBytes(path.bytes());
  const std::pair<std::u16string, bool> cases[] = {
      {u"GUID=00&PATH=" + sound + u"&OFFSET=0", true},
      {u"GUID=00&PATH=" + sound + u"7", true},
      {u"GUID=00&PATH=" + EncodeConfigBytes(unclosed), false},
      {u"GUID=00&PATH=" + sound.substr(0, 8), false},
      {u"GUID=00&NAME=" + sound, false},
  };
  for (const auto& [config, found] : cases) {
    const auto handle = GetHandleFromConfigPath(config);
    EXPECT_EQ(handle ? *handle : nullptr, found ? device : nullptr) << UnicodeToAscii(config);
  }
  core_.handles().Remove(device);
}

EFI_STATUS EFIAPI WantRoomWithoutSayingHowMuch(EFI_HII_CONFIG_ROUTING_PROTOCOL*, const char16_t*,
                                               uint8_t*, size_t*, const char16_t**) {
  return EFI_DEVICE_ERROR;
}

TEST_F(HiiTest, NvramConfigAccessGrowsTheVariableAndReportsFailures) {
  const DevicePath path = AppendDevicePathNode({}, HARDWARE_DEVICE_PATH, HW_PCI_DP, Bytes{7, 7});
  const EFI_HANDLE driver = core_.handles().Install(path.get());
  const std::u16string header = u"GUID=" + EncodeConfigBytes(BytesOf(kTestGuid)) + u"&NAME=" +
                                EncodeConfigName(u"Fan") + u"&PATH=" +
                                EncodeConfigBytes(path.bytes());
  core_.variables().Set(u"Fan", kTestGuid, Bytes{0x11, 0x22});

  const char16_t* progress = nullptr;
  const std::u16string change = header + u"&OFFSET=3&WIDTH=1&VALUE=44";
  EXPECT_EQ(NvramRouteConfig(change.c_str(), &progress), EFI_SUCCESS);
  char16_t* results = nullptr;
  ASSERT_EQ(NvramExtractConfig(header.c_str(), &progress, &results), EFI_SUCCESS);
  EXPECT_EQ(PoolPtr<char16_t>(results).get(), header + u"&OFFSET=0&WIDTH=4&VALUE=44002211");
  EXPECT_EQ(progress, header.c_str() + header.size());

  core_.variables().RefuseWritesTo(u"Fan");
  EXPECT_EQ(NvramRouteConfig(change.c_str(), &progress), EFI_WRITE_PROTECTED);
  EXPECT_EQ(NvramExtractConfig(u"GUID=12&NAME=0041", &progress, &results), EFI_INVALID_PARAMETER);
  Hii().config_routing->ConfigToBlock = WantRoomWithoutSayingHowMuch;
  EXPECT_EQ(NvramRouteConfig(change.c_str(), &progress), EFI_DEVICE_ERROR);
  core_.handles().Remove(driver);
}

// A browser with the working copy of one variable.
struct FakeBrowser : EFI_FORM_BROWSER2_PROTOCOL {
  std::u16string fields = u"OFFSET=0&WIDTH=2&VALUE=1234";

  FakeBrowser() : EFI_FORM_BROWSER2_PROTOCOL{nullptr, Callback} {}
  static EFI_STATUS EFIAPI Callback(EFI_FORM_BROWSER2_PROTOCOL* self, size_t* size, char16_t* data,
                                    bool retrieve, const EFI_GUID*, const char16_t* name) {
    std::u16string& fields = static_cast<FakeBrowser*>(self)->fields;
    if (TextOrEmpty(name) != u"Fan") return EFI_SUCCESS;
    if (!retrieve) fields = TextOrEmpty(data).substr(TextOrEmpty(data).find(u"OFFSET"));
    const Bytes answer = TerminatedBytes(fields);
    if (std::exchange(*size, answer.size()) < answer.size()) return EFI_BUFFER_TOO_SMALL;
    if (retrieve) std::memcpy(data, answer.data(), answer.size());
    return EFI_SUCCESS;
  }
};

TEST_F(HiiTest, BrowserDataRoundTripsAndAnUnknownVariableIsNotFound) {
  FakeBrowser browser;
  core_.handles().Install<EFI_FORM_BROWSER2_PROTOCOL>(&browser);
  EXPECT_EQ(SetBrowserData(u"Fan", kTestGuid, BytesOf(uint16_t{0xBEEF})), EFI_SUCCESS);
  const auto copy = GetBrowserData(u"Fan", kTestGuid);
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, (Bytes{0xEF, 0xBE}));
  // The caller learns the length from the browser.
  browser.fields = u"OFFSET=0&WIDTH=2&VALUE=1234&OFFSET=6&WIDTH=2&VALUE=5678";
  EXPECT_EQ(*GetBrowserData(u"Fan", kTestGuid), (Bytes{0x34, 0x12, 0, 0, 0, 0, 0x78, 0x56}));
  EXPECT_EQ(GetBrowserData(u"Other", kTestGuid).status(), EFI_NOT_FOUND);
  EXPECT_EQ(SetBrowserData(u"Other", kTestGuid, *copy), EFI_NOT_FOUND);
  Hii().config_routing->ConfigToBlock = WantRoomWithoutSayingHowMuch;
  EXPECT_EQ(GetBrowserData(u"Fan", kTestGuid).status(), EFI_DEVICE_ERROR);
}

}  // namespace
}  // namespace parlen
