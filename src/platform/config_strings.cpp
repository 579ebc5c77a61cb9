#include "platform/config_strings.h"

#include <algorithm>

#include "platform/device_path.h"
#include "platform/text.h"

namespace parlen {
namespace {

constexpr const char16_t* kLowerDigits = u"0123456789abcdef";
constexpr const char16_t* kUpperDigits = u"0123456789ABCDEF";
constexpr size_t kDigitsPerCharacter = 4;
constexpr size_t kNowhere = std::u16string_view::npos;

void AppendByte(std::u16string& text, uint8_t byte, const char16_t* digits) {
  text += digits[byte >> 4];
  text += digits[byte & 0xF];
}

std::u16string_view LeadingDigits(std::u16string_view text) {
  return text.substr(0, CountHexDigits(text));
}

uint64_t HexValue(std::u16string_view digits) {
  return StrToNumber(digits, NumberBase::kHexadecimal);
}

}  // namespace

size_t CountHexDigits(std::u16string_view text) {
  return std::find_if_not(text.begin(), text.end(), HexDigitValue) - text.begin();
}

Bytes DecodeHexNumber(std::u16string_view text) {
  const std::u16string_view digits = LeadingDigits(text);
  Bytes bytes((digits.size() + 1) / 2);
  for (size_t i = 0; i < digits.size(); ++i) {
    bytes[i / 2] |= *HexDigitValue(digits[digits.size() - 1 - i]) << (i % 2 * 4);
  }
  return bytes;
}

std::u16string EncodeHexNumber(ByteView bytes) {
  std::u16string text;
  text.reserve(bytes.size() * 2);
  for (size_t i = bytes.size(); i != 0; --i) AppendByte(text, bytes[i - 1], kUpperDigits);
  return text;
}

Bytes HexTextToBytes(std::u16string_view text) {
  const std::u16string_view digits = LeadingDigits(text);
  Bytes bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(HexValue(digits.substr(i, 2))));
  }
  return bytes;
}

std::u16string EncodeConfigBytes(ByteView bytes) {
  std::u16string text;
  for (const uint8_t byte : bytes) AppendByte(text, byte, kLowerDigits);
  return text;
}

std::u16string DecodeHexString(std::u16string_view text) {
  std::u16string decoded;
  for (auto digits = LeadingDigits(text); digits.size() >= kDigitsPerCharacter;
       digits.remove_prefix(kDigitsPerCharacter)) {
    decoded += static_cast<char16_t>(HexValue(digits.substr(0, kDigitsPerCharacter)));
  }
  return decoded;
}

std::u16string EncodeConfigName(std::u16string_view name) {
  std::u16string text;
  for (const char16_t c : name) {
    AppendByte(text, static_cast<uint8_t>(c >> 8), kLowerDigits);
    AppendByte(text, static_cast<uint8_t>(c), kLowerDigits);
  }
  return text;
}

std::u16string EncodeConfigValue(ByteView value) {
  if (value.size() <= sizeof(uint64_t)) return EncodeHexNumber(value);
  return ToUpperAscii(EncodeConfigName(TextFromBytes(value)));
}

Result<EFI_HANDLE> GetHandleFromConfigPath(std::u16string_view config) {
  constexpr std::u16string_view kField = u"&PATH=";
  const size_t field = config.find(kField);
  if (field == kNowhere) return Error{EFI_NOT_FOUND};
  const auto path = DevicePath::From(HexTextToBytes(config.substr(field + kField.size())));
  const auto device = path ? LocateDevice(EFI_DEVICE_PATH_PROTOCOL::kGuid, *path) : std::nullopt;
  if (!device) return Error{EFI_NOT_FOUND};
  return device->handle;
}

std::u16string RemoveConfigValues(std::u16string_view config) {
  std::u16string request;
  while (!config.empty()) {
    const std::u16string_view field = config.substr(0, config.find(u'&', 1));
    if (!field.starts_with(u"&VALUE=")) request += field;
    config.remove_prefix(field.size());
  }
  return request;
}

}  // namespace parlen
