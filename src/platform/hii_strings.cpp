#include "platform/hii_strings.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/buffer.h"
#include "platform/events.h"
#include "platform/languages.h"
#include "platform/module_state.h"
#include "platform/text.h"
#include "uefi/services.h"

namespace parlen {
namespace {

struct HiiAccess {
  HiiProtocols protocols;
  EFI_HII_HANDLE own_package = nullptr;
};

// Remembers which language of each package serves the current one: a redraw fetches hundreds of
// strings, and each should cost one firmware call.
class PackageLanguageCache {
 public:
  PackageLanguageCache();
  ~PackageLanguageCache();

  std::optional<std::string> Resolve(EFI_HII_HANDLE package);

 private:
  static EFI_STATUS EFIAPI OnPackageChange(uint8_t, const EFI_GUID*, const EFI_HII_PACKAGE_HEADER*,
                                           EFI_HII_HANDLE, size_t) {
    State<PackageLanguageCache>().stale_ = true;
    return EFI_SUCCESS;
  }

  std::vector<EFI_HANDLE> registrations_;
  std::vector<std::pair<EFI_HII_HANDLE, std::string>> resolved_;
  std::string resolved_for_;
  bool stale_ = false;
};

EFI_HII_HANDLE RealHandle(EFI_HII_HANDLE package) {
  return package == OwnPackage() ? OwnHiiHandle() : package;
}

std::optional<std::string> BestLanguageOf(EFI_HII_HANDLE package, std::string_view wanted) {
  const auto supported = GetPackageLanguages(package);
  if (!supported) return std::nullopt;
  const auto best =
      LibGetBestLanguage(*supported, {wanted, CurrentLanguage(), kDefaultLanguage, *supported});
  if (!best) return std::nullopt;
  return std::string(*best);
}

PackageLanguageCache::PackageLanguageCache() {
  auto* const database = Hii().database;
  if (!database) return;
  for (const size_t change : {EFI_HII_DATABASE_NOTIFY_NEW_PACK, EFI_HII_DATABASE_NOTIFY_ADD_PACK,
                              EFI_HII_DATABASE_NOTIFY_REMOVE_PACK}) {
    EFI_HANDLE registration = nullptr;
    if (!Failed(database->RegisterPackageNotify(database, EFI_HII_PACKAGE_STRINGS, nullptr,
                                                OnPackageChange, change, &registration))) {
      registrations_.push_back(registration);
    }
  }
}

PackageLanguageCache::~PackageLanguageCache() {
  for (const EFI_HANDLE registration : registrations_) {
    Hii().database->UnregisterPackageNotify(Hii().database, registration);
  }
}

std::optional<std::string> PackageLanguageCache::Resolve(EFI_HII_HANDLE package) {
  const RaisedPriority exclusive(TPL_CALLBACK);  // the hot-key poll fetches strings too
  if (std::exchange(stale_, false) || resolved_for_ != CurrentLanguage()) {
    resolved_.clear();
    resolved_for_ = CurrentLanguage();
  }
  for (const auto& [known, language] : resolved_) {
    if (known == package) return language;
  }
  auto language = BestLanguageOf(package, resolved_for_);
  if (language) resolved_.emplace_back(package, *language);
  return language;
}

Result<std::u16string> ReadString(EFI_HII_HANDLE package, EFI_STRING_ID id,
                                  std::string_view language) {
  EFI_HII_STRING_PROTOCOL* const strings = Hii().string;
  const std::string code(language);
  const auto read_into = [&](MutableByteView buffer, size_t& size) -> Result<std::u16string> {
    auto* const text = reinterpret_cast<char16_t*>(buffer.data());
    const EFI_STATUS status =
        strings->GetString(strings, code.c_str(), package, id, text, &size, nullptr);
    if (Failed(status)) return Error{status};
    return std::u16string(text, std::find(text, text + buffer.size() / sizeof(char16_t), u'\0'));
  };

  std::array<char16_t, 256> usual{};
  size_t size = sizeof(usual);
  auto text = read_into(MutableBytesOf(usual), size);
  if (text.status() != EFI_BUFFER_TOO_SMALL) return text;
  auto large = Buffer<>::Allocate(size);
  if (!large) return Error{EFI_OUT_OF_RESOURCES};
  return read_into(large->bytes(), size);
}

Result<std::u16string> ReadStringInAnyLanguage(EFI_HII_HANDLE package, EFI_STRING_ID id) {
  const std::string supported = GetPackageLanguages(package).value_or("");
  for (const std::string_view language : SplitList(supported, ';')) {
    auto text = ReadString(package, id, language);
    if (text.status() != EFI_INVALID_LANGUAGE) return text;
  }
  return Error{EFI_INVALID_LANGUAGE};
}

std::optional<EFI_STRING_ID> WriteString(EFI_HII_HANDLE package, EFI_STRING_ID id,
                                         std::string_view language, std::u16string_view text) {
  EFI_HII_STRING_PROTOCOL* const strings = Hii().string;
  const std::string code(language);
  std::u16string copy(text);
  const EFI_STATUS status =
      id == 0
          ? strings->NewString(strings, package, &id, code.c_str(), nullptr, copy.c_str(), nullptr)
          : strings->SetString(strings, package, id, code.c_str(), copy.c_str(), nullptr);
  ZeroAndFreeString(copy);  // passwords reach form callbacks this way
  if (Failed(status)) return std::nullopt;
  return id;
}

template <typename Protocol>
void LocateOnce(Protocol*& protocol) {
  if (!protocol) protocol = LocateProtocol<Protocol>();
}

}  // namespace

EFI_STATUS LocateHiiProtocols() {
  const HiiProtocols& hii = Hii();
  return hii.font && hii.database && hii.string && hii.config_routing ? EFI_SUCCESS : EFI_NOT_FOUND;
}

const HiiProtocols& Hii() {
  HiiProtocols& hii = State<HiiAccess>().protocols;
  LocateOnce(hii.font);
  LocateOnce(hii.database);
  LocateOnce(hii.string);
  LocateOnce(hii.config_routing);
  return hii;
}

EFI_HII_HANDLE OwnHiiHandle() { return State<HiiAccess>().own_package; }

void SetOwnHiiHandle(EFI_HII_HANDLE handle) { State<HiiAccess>().own_package = handle; }

std::optional<std::u16string> FindHiiString(EFI_HII_HANDLE package, EFI_STRING_ID id,
                                            std::string_view language) {
  package = RealHandle(package);
  if (!package || id == 0 || !Hii().string) return std::nullopt;
  const auto best = language.empty() ? State<PackageLanguageCache>().Resolve(package)
                                     : BestLanguageOf(package, language);
  if (!best) return std::nullopt;
  auto text = ReadString(package, id, *best);
  if (text.status() == EFI_INVALID_LANGUAGE) text = ReadStringInAnyLanguage(package, id);
  if (!text && *best != kDefaultLanguage) text = ReadString(package, id, kDefaultLanguage);
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::u16string GetHiiString(EFI_HII_HANDLE package, EFI_STRING_ID id, std::string_view language) {
  return FindHiiString(package, id, language).value_or(u"");
}

std::optional<EFI_STRING_ID> SetHiiString(EFI_HII_HANDLE package, EFI_STRING_ID id,
                                          std::string_view language, std::u16string_view text) {
  const std::string supported = GetPackageLanguages(package).value_or("");
  const auto best = GetBestLanguage(supported, {language});
  if (!best) return std::nullopt;
  return WriteString(RealHandle(package), id, *best, text);
}

std::optional<EFI_STRING_ID> NewStringAllLanguages(EFI_HII_HANDLE package,
                                                   std::u16string_view text) {
  // Rows whose language the package lacks have nowhere to put the text, and are passed over.
  const std::string supported = GetPackageLanguages(package).value_or("");
  std::vector<std::string_view> languages;
  for (const PlatformLanguage& row : LanguageTable()) {
    if (const auto best = GetBestLanguage(supported, {row.code})) languages.push_back(*best);
  }
  if (languages.empty()) {
    const auto only = GetBestLanguage(supported, {kDefaultLanguage, supported});
    if (!only) return std::nullopt;
    languages.push_back(*only);
  }

  // A language that refuses the id gets to choose one for all, but only once.
  package = RealHandle(package);
  std::optional<EFI_STRING_ID> id;
  std::vector<std::string_view> have_chosen;
  for (size_t row = 0; row < languages.size();) {
    const std::string_view language = languages[row++];
    if (id && (language == have_chosen.back() || WriteString(package, *id, language, text))) {
      continue;
    }
    if (std::count(have_chosen.begin(), have_chosen.end(), language) != 0) continue;
    const auto chosen = WriteString(package, 0, language, text);
    if (!chosen) break;
    id = chosen;
    have_chosen.push_back(language);
    row = 0;
  }
  return id;
}

bool SetStringAllLanguages(EFI_HII_HANDLE package, EFI_STRING_ID id, std::u16string_view text) {
  if (id == 0) return false;
  const std::string supported = GetPackageLanguages(package).value_or("");
  bool stored = false;
  for (const std::string_view language : SplitList(supported, ';')) {
    stored |= WriteString(RealHandle(package), id, language, text).has_value();
  }
  return stored;
}

std::optional<std::string> GetPackageLanguages(EFI_HII_HANDLE package) {
  EFI_HII_STRING_PROTOCOL* const strings = Hii().string;
  package = RealHandle(package);
  if (!strings || !package) return std::nullopt;
  std::string list;
  size_t size = 128;
  const auto read = [&] {
    list.assign(size, '\0');
    return strings->GetLanguages(strings, package, list.data(), &size);
  };
  EFI_STATUS status = read();
  if (status == EFI_BUFFER_TOO_SMALL) status = read();
  if (Failed(status)) return std::nullopt;
  return list.c_str();
}

}  // namespace parlen
