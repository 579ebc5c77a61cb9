/*
 * Collects literal texts, gives them string ids, and packs them with a form set into an HII
 * package list for the database. Ids are handed out while the forms are being written, so the list
 * is built afterwards, when it is published or updated. Publish keeps the handle that Update and
 * Remove work on, so it comes first.
 */
#include "tests/support/test_form_set.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text.h"
#include "uefi/services.h"

namespace parlen {
namespace {

namespace ifr = virtual_board::ifr;

// The blocks carry no ids: a string's id is its position, counted from 1. Every language must
// therefore hold all the texts in the same order.
Bytes StringPackage(std::string_view language, const std::vector<std::u16string>& texts) {
  Bytes package(sizeof(EFI_HII_STRING_PACKAGE_HDR));
  Append(package, ElementBytes(std::string(language) + '\0'));
  const auto header_size = static_cast<uint32_t>(package.size());
  for (const std::u16string& text : texts) {
    package.push_back(EFI_HII_SIBT_STRING_UCS2);
    Append(package, TerminatedBytes(text));
  }
  package.push_back(EFI_HII_SIBT_END);
  const EFI_HII_PACKAGE_HEADER header{static_cast<uint32_t>(package.size()),
                                      EFI_HII_PACKAGE_STRINGS};
  // The header goes in last, over the room left for it, since the package's length is known only
  // now. The final 1 is the id of the language's name, which is why texts_ begins with "English".
  Store(package, 0, EFI_HII_STRING_PACKAGE_HDR{header, header_size, header_size, {}, 1});
  return package;
}

const EFI_HII_PACKAGE_LIST_HEADER* HeaderOf(const Bytes& list) {
  return reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data());
}

}  // namespace

EFI_STRING_ID TestFormSet::operator()(std::u16string_view text) {
  const size_t index = std::find(texts_.begin(), texts_.end(), text) - texts_.begin();
  if (index == texts_.size()) texts_.emplace_back(text);
  // The first new text has index 1 and so id 2; asking for it again gives 2 again. Texts are only
  // ever appended, so ids stay valid.
  return static_cast<EFI_STRING_ID>(index + 1);
}

Bytes TestFormSet::PackageList(const ifr::Ifr& form_set) const {
  Bytes packages = ifr::FormPackage(form_set);
  Append(packages, StringPackage("en-US", texts_));
  for (const auto& [language, translated] : translations_) {
    std::vector<std::u16string> texts = texts_;
    for (std::u16string& text : texts) {
      // A text without a translation stays English, which keeps its place and thus the ids after
      // it.
      if (const auto found = translated.find(text); found != translated.end()) text = found->second;
    }
    Append(packages, StringPackage(language, texts));
  }
  // The list takes its GUID from the form set's opcode, which must be the first in the bytes.
  const auto head = Load<EFI_IFR_FORM_SET>(form_set.bytes());
  return ifr::PackageList(head ? head->Guid : EFI_GUID{}, packages);
}

EFI_HII_HANDLE TestFormSet::Publish(const ifr::Ifr& form_set, EFI_HANDLE driver) {
  auto* const database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
  // The temporary list lives until the end of this statement, so the pointer into it is good for
  // the call.
  EXPECT_EQ(database->NewPackageList(database, HeaderOf(PackageList(form_set)), driver, &handle_),
            EFI_SUCCESS);
  return handle_;
}

void TestFormSet::Update(const ifr::Ifr& form_set) {
  auto* const database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
  EXPECT_EQ(database->UpdatePackageList(database, handle_, HeaderOf(PackageList(form_set))),
            EFI_SUCCESS);
}

void TestFormSet::Remove() {
  auto* const database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
  EXPECT_EQ(database->RemovePackageList(database, handle_), EFI_SUCCESS);
}

}  // namespace parlen
