#include "platform/nvar_store.h"

#include <numeric>

namespace parlen {
namespace {

struct [[gnu::packed]] NvarHeader {
  uint32_t signature;
  uint16_t size;
  uint32_t next : 24;  // distance to the newer copy
  uint32_t attributes : 8;
};
static_assert(sizeof(NvarHeader) == 10);

constexpr uint32_t kSignature = 0x5241564E;  // "NVAR"
constexpr uint16_t kErasedSize = 0xFFFF;
constexpr uint32_t kLastCopy = 0xFFFFFF;

constexpr uint8_t kAsciiName = 0x02;
constexpr uint8_t kInlineGuid = 0x04;
constexpr uint8_t kDataOnly = 0x08;
constexpr uint8_t kExtended = 0x10;
constexpr uint8_t kLive = 0x80;
constexpr uint8_t kErasedAttributes = 0xFF;
constexpr uint8_t kExtensionHasChecksum = 0x01;

struct NvarRecord {
  NvarHeader header;
  EFI_GUID guid{};
  std::u16string name{};
  ByteView data{};
};

// A header whose size can be trusted, so that the record can at least be stepped over.
std::optional<NvarHeader> ReadHeader(ByteView store, size_t offset) {
  const auto header = Load<NvarHeader>(store, offset);
  if (!header || header->size == kErasedSize || header->size <= sizeof(NvarHeader) ||
      header->size > store.size() - offset) {
    return std::nullopt;
  }
  return header;
}

// What lies between the header and the extension, when the extension and its checksum are sound.
std::optional<ByteView> WithoutExtension(const NvarHeader& header, ByteView body) {
  if (!(header.attributes & kExtended)) return body;
  if (body.size() < sizeof(uint16_t)) return std::nullopt;
  const uint16_t size = *Load<uint16_t>(body, body.size() - sizeof(uint16_t));
  if (size < sizeof(uint16_t) || size > body.size()) return std::nullopt;

  if ((header.attributes & kLive) && (body.last(size).front() & kExtensionHasChecksum)) {
    const unsigned head_sum = header.size + (header.size >> 8) + header.attributes;
    if (static_cast<uint8_t>(std::accumulate(body.begin(), body.end(), head_sum)) != 0) {
      return std::nullopt;
    }
  }
  return body.first(body.size() - size);
}

// GUID indexes count down from the end of the store.
std::optional<EFI_GUID> ReadGuid(ByteReader& in, const NvarHeader& header, ByteView store) {
  if (header.attributes & kInlineGuid) return in.Read<EFI_GUID>();
  const auto index = in.Read<uint8_t>();
  if (!index) return std::nullopt;
  const size_t from_end = (*index + 1) * sizeof(EFI_GUID);
  if (from_end > store.size()) return std::nullopt;
  return Load<EFI_GUID>(store, store.size() - from_end);
}

std::optional<std::u16string> ReadName(ByteReader& in, const NvarHeader& header) {
  if (!(header.attributes & kAsciiName)) return in.ReadTerminatedText();
  const auto ascii = in.ReadTerminatedText<char8_t>();
  if (!ascii) return std::nullopt;
  return std::u16string(ascii->begin(), ascii->end());
}

// The record's frame: what it holds may still be unreadable.
struct SoundRecord {
  NvarHeader header;
  ByteView body;  // between the header and the extension
};

std::optional<SoundRecord> ReadSoundRecord(ByteView store, size_t offset) {
  const auto header = ReadHeader(store, offset);
  if (!header || header->signature != kSignature || header->attributes == kErasedAttributes) {
    return std::nullopt;
  }
  const size_t next = header->next;
  if (next != kLastCopy && (next < header->size || next > store.size() - offset)) {
    return std::nullopt;
  }
  const auto body =
      WithoutExtension(*header, store.subspan(offset, header->size).subspan(sizeof(NvarHeader)));
  if (!body) return std::nullopt;
  return SoundRecord{*header, *body};
}

std::optional<NvarRecord> ReadRecord(ByteView store, size_t offset) {
  const auto sound = ReadSoundRecord(store, offset);
  if (!sound) return std::nullopt;
  const auto& [header, body] = *sound;

  NvarRecord record{header};
  ByteReader in(body);
  if (!(header.attributes & kDataOnly)) {
    const auto guid = ReadGuid(in, header, store);
    auto name = ReadName(in, header);
    if (!guid || !name) return std::nullopt;
    record.guid = *guid;
    record.name = std::move(*name);
  }
  record.data = in.Rest();
  return record;
}

ByteView NewestData(ByteView store, size_t offset, NvarRecord record) {
  while (record.header.next != kLastCopy) {
    offset += record.header.next;
    auto newer = ReadRecord(store, offset);
    if (!newer) break;
    record = std::move(*newer);
  }
  return record.data;
}

}  // namespace

std::optional<ByteView> GetNvarVariable(ByteView store, std::u16string_view name,
                                        const EFI_GUID& guid) {
  // Damaged records are stepped over, but an image that does not begin with a record's frame is
  // not a store.
  if (!ReadSoundRecord(store, 0)) return std::nullopt;
  size_t offset = 0;
  while (const auto header = ReadHeader(store, offset)) {
    if ((header->attributes & (kLive | kDataOnly)) == kLive) {
      const auto record = ReadRecord(store, offset);
      if (record && record->name == name && record->guid == guid) {
        return NewestData(store, offset, *record);
      }
    }
    offset += header->size;
  }
  return std::nullopt;
}

}  // namespace parlen
