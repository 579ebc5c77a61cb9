#include "browser/config_reader.h"

#include <algorithm>

#include "platform/config_strings.h"
#include "platform/text.h"

namespace parlen {
namespace {

// Walks the "KEY=text" fields between the ampersands.
class FieldReader {
 public:
  explicit FieldReader(std::u16string_view text) : rest_(text) {}

  // The text of the next field, if that has the key.
  std::optional<std::u16string_view> Take(std::u16string_view key) {
    if (!rest_.starts_with(key) || !rest_.substr(key.size()).starts_with(u'=')) return std::nullopt;
    return Skip().substr(key.size() + 1);
  }

  std::u16string_view Skip() {
    const std::u16string_view field = rest_.substr(0, rest_.find(u'&'));
    rest_.remove_prefix(std::min(field.size() + 1, rest_.size()));
    return field;
  }

  bool TakeHeader() { return Take(u"GUID") && Take(u"NAME") && Take(u"PATH"); }
  bool AtHeader() const { return rest_.starts_with(u"GUID="); }
  // Further headers introduce other stores, or the default values of this one.
  bool AtEndOfStore() const { return rest_.empty() || AtHeader(); }

 private:
  std::u16string_view rest_;
};

bool IsHex(std::u16string_view text) { return CountHexDigits(text) == text.size(); }

// Nothing unless the field is a number that fits into `width` bytes.
std::optional<Bytes> DecodeNumber(std::optional<std::u16string_view> field, size_t width) {
  if (!field || field->empty() || !IsHex(*field)) return std::nullopt;
  Bytes number = DecodeHexNumber(*field);
  while (!number.empty() && number.back() == 0) number.pop_back();
  if (number.size() > width) return std::nullopt;
  return number;
}

std::optional<uint32_t> DecodeSize(std::optional<std::u16string_view> field) {
  auto number = DecodeNumber(field, sizeof(uint32_t));
  if (!number) return std::nullopt;
  number->resize(sizeof(uint32_t));
  return Load<uint32_t>(*number, 0);
}

bool CoversWindow(std::vector<ConfigBlock> blocks, size_t offset, size_t width) {
  std::sort(blocks.begin(), blocks.end(),
            [](const ConfigBlock& a, const ConfigBlock& b) { return a.offset < b.offset; });
  size_t covered_to = offset;
  for (const ConfigBlock& block : blocks) {
    if (block.offset > covered_to) break;
    covered_to = std::max(covered_to, block.offset + block.width);
  }
  return covered_to >= offset + width;
}

std::optional<StoredValue> DecodeNamedValue(std::u16string_view digits, size_t width) {
  constexpr size_t kDigitsPerCharacter = 4;
  std::optional<Bytes> data;
  if (width <= sizeof(uint64_t)) {
    data = DecodeNumber(digits, width);
  } else if (IsHex(digits) && digits.size() % kDigitsPerCharacter == 0) {
    data = TerminatedBytes(DecodeHexString(digits));
  }
  if (!data) return std::nullopt;
  data->resize(width);
  const bool exact = EncodeConfigValue(*data) == ToUpperAscii(digits);
  return StoredValue{std::move(*data), exact};
}

}  // namespace

void ConfigBlock::CopyInto(MutableByteView window, size_t window_offset) const {
  const size_t end = std::min(offset + width, window_offset + window.size());
  for (size_t at = std::max(offset, window_offset); at < end; ++at) {
    window[at - window_offset] = at - offset < value.size() ? value[at - offset] : 0;
  }
}

std::optional<std::vector<ConfigBlock>> ParseConfigBlocks(std::u16string_view text) {
  if (text.starts_with(u'&')) text.remove_prefix(1);
  FieldReader fields(text);
  if (fields.AtHeader() && !fields.TakeHeader()) return std::nullopt;

  std::vector<ConfigBlock> blocks;
  do {
    const auto offset = DecodeSize(fields.Take(u"OFFSET"));
    const auto width = DecodeSize(fields.Take(u"WIDTH"));
    if (!offset || !width) return std::nullopt;
    auto value = DecodeNumber(fields.Take(u"VALUE"), *width);
    if (!value) return std::nullopt;
    blocks.push_back({*offset, *width, std::move(*value)});
  } while (!fields.AtEndOfStore());
  return blocks;
}

bool CheckConfigResponse(std::u16string_view response) {
  return FieldReader(response).TakeHeader();
}

std::optional<StoredValue> DecodeBlockResponse(std::u16string_view response, size_t offset,
                                               size_t width) {
  if (!CheckConfigResponse(response)) return std::nullopt;
  auto blocks = ParseConfigBlocks(response);
  if (!blocks) return std::nullopt;
  Bytes data(width);
  for (const ConfigBlock& block : *blocks) block.CopyInto(data, offset);
  return StoredValue{std::move(data), CoversWindow(std::move(*blocks), offset, width)};
}

std::optional<StoredValue> DecodeNamedResponse(std::u16string_view response,
                                               std::u16string_view name, size_t width) {
  FieldReader fields(response);
  if (!fields.TakeHeader()) return std::nullopt;
  for (; !fields.AtEndOfStore(); fields.Skip()) {
    if (const auto digits = fields.Take(name)) return DecodeNamedValue(*digits, width);
  }
  return std::nullopt;
}

}  // namespace parlen
