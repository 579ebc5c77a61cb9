// The strings of one language of an HII package list.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/bytes.h"
#include "uefi/hii.h"

namespace parlen::host {

// Decodes its bytes only when a string is first needed, since most languages never are.
class StringPackage {
 public:
  static std::optional<StringPackage> From(ByteView package);
  explicit StringPackage(std::string language) : language_(std::move(language)), texts_(Texts()) {}

  const std::string& language() const { return language_; }
  bool IsFor(std::string_view language) const;
  const std::u16string* Find(EFI_STRING_ID id);
  EFI_STRING_ID LastId();
  void Set(EFI_STRING_ID id, std::u16string text);
  const Bytes& Encoded();

 private:
  using Texts = std::map<EFI_STRING_ID, std::u16string>;

  Texts& Decoded();

  std::string language_;
  // At least one of these two is there.
  std::optional<Texts> texts_;
  Bytes bytes_;
};

}  // namespace parlen::host
