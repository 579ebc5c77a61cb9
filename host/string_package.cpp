/*
 * Holds one language's strings in two forms, the package bytes and a table of texts by id, and
 * makes one from the other when needed. From keeps just the bytes, Decoded fills the table on
 * first use, and Set then empties the bytes so that Encoded builds them afresh. A package read by
 * From and not edited gives back the same bytes.
 */
#include "host/string_package.h"

#include <strings.h>

#include "host/fault.h"
#include "host/path_bytes.h"

namespace parlen::host {

std::optional<StringPackage> StringPackage::From(ByteView bytes) {
  ByteReader in(bytes);
  const auto header = in.Read<EFI_HII_STRING_PACKAGE_HDR>();
  const auto language = in.ReadTerminatedText<char>();
  if (!header || !language || header->StringInfoOffset >= bytes.size()) return std::nullopt;
  StringPackage package(*language);
  package.texts_.reset();
  package.bytes_ = ToBytes(bytes);
  return package;
}

// The package's own tag may be followed by secondary ones, after semicolons.
bool StringPackage::IsFor(std::string_view language) const {
  for (std::string_view rest = language_; !rest.empty();) {
    const std::string_view tag = rest.substr(0, rest.find(';'));
    if (strcasecmp(std::string(tag).c_str(), std::string(language).c_str()) == 0) return true;
    // The min covers a last tag with no semicolon after it: "en-US;en" drops 6 characters, then 2.
    rest.remove_prefix(std::min(rest.size(), tag.size() + 1));
  }
  return false;
}

StringPackage::Texts& StringPackage::Decoded() {
  if (texts_) return *texts_;
  Texts& texts = texts_.emplace();
  ByteReader in(
      Slice(ByteView(bytes_), Load<EFI_HII_STRING_PACKAGE_HDR>(bytes_)->StringInfoOffset));
  for (EFI_STRING_ID id = 1;;) {
    const std::optional<uint8_t> block = in.Read<uint8_t>();
    if (block == EFI_HII_SIBT_STRING_UCS2) {
      texts[id++] = in.ReadTerminatedText().value_or(u"");
    } else if (block == EFI_HII_SIBT_SKIP1) {
      id += in.Read<uint8_t>().value_or(0);
    } else if (block == EFI_HII_SIBT_SKIP2) {
      id += in.Read<uint16_t>().value_or(0);
    } else {
      // The length of an unknown block cannot be told, so decoding stops there. Running out of
      // bytes leaves `block` empty and ends here too.
      if (block != EFI_HII_SIBT_END) Fault("a string package has an unknown block or no end");
      return texts;
    }
  }
}

const std::u16string* StringPackage::Find(EFI_STRING_ID id) {
  const auto found = Decoded().find(id);
  return found == texts_->end() ? nullptr : &found->second;
}

EFI_STRING_ID StringPackage::LastId() { return Decoded().empty() ? 0 : texts_->rbegin()->first; }

void StringPackage::Set(EFI_STRING_ID id, std::u16string text) {
  // Decoding must come first, as it may read the bytes that the next line drops.
  Decoded()[id] = std::move(text);
  bytes_.clear();
}

const Bytes& StringPackage::Encoded() {
  if (!bytes_.empty()) return bytes_;
  EFI_HII_STRING_PACKAGE_HDR header{};
  bytes_.resize(sizeof header);
  Append(bytes_, TerminatedBytes(language_));
  header.HdrSize = header.StringInfoOffset = bytes_.size();
  header.LanguageName = 1;
  EFI_STRING_ID next = 1;
  for (const auto& [id, text] : *texts_) {
    // Ids count up from one string to the next, so only gaps are written: ids 1 and 5 need a skip
    // of 3.
    if (id != next) {
      bytes_.push_back(EFI_HII_SIBT_SKIP2);
      Append(bytes_, BytesOf(uint16_t(id - next)));
    }
    bytes_.push_back(EFI_HII_SIBT_STRING_UCS2);
    Append(bytes_, TerminatedBytes(text));
    next = id + 1;
  }
  bytes_.push_back(EFI_HII_SIBT_END);
  header.Header = {uint32_t(bytes_.size()), EFI_HII_PACKAGE_STRINGS};
  // The header goes in last, since the package length is known only now; the resize above kept
  // room for it.
  Store(bytes_, 0, header);
  return bytes_;
}

}  // namespace parlen::host
