#include "browser/opcode.h"

#include <algorithm>
#include <utility>

#include "platform/buffer.h"

namespace parlen {
namespace {

constexpr size_t kHeaderSize = sizeof(EFI_IFR_OP_HEADER);
constexpr uint8_t kScopeBit = 0x80;
constexpr uint8_t kLengthMask = 0x7F;
constexpr uint32_t kNoParent = UINT32_MAX;

// Where an opcode lies and how it nests. `end` and `parent` are indexes of other places.
struct Place {
  uint32_t offset;
  uint32_t end;
  uint32_t parent;
};

size_t LengthAt(ByteView code, size_t offset) { return code[offset + 1] & kLengthMask; }
bool OpensScopeAt(ByteView code, size_t offset) {
  return (code[offset + 1] & kScopeBit) && code[offset] != EFI_IFR_END_OP;
}

// 0 when the lengths do not add up to exactly the size of the code.
size_t CountOpcodes(ByteView code) {
  size_t count = 0;
  for (size_t offset = 0; offset < code.size(); ++count) {
    if (code.size() - offset < kHeaderSize) return 0;
    const size_t length = LengthAt(code, offset);
    if (length < kHeaderSize || length > code.size() - offset) return 0;
    offset += length;
  }
  return count;
}

// False when the scopes do not balance.
bool MapScopes(ByteView code, std::span<Place> places) {
  uint32_t open = kNoParent;
  uint32_t offset = 0;
  for (uint32_t index = 0; index < places.size(); ++index) {
    places[index] = {offset, index, open};
    if (code[offset] == EFI_IFR_END_OP) {
      if (open == kNoParent) return false;
      places[open].end = index;
      open = places[open].parent;
    } else if (OpensScopeAt(code, offset)) {
      open = index;
    }
    offset += LengthAt(code, offset);
  }
  return open == kNoParent;
}

}  // namespace

struct Opcode::Store {
  Buffer<uint8_t> code;
  Buffer<Place> places;
  size_t holders = 0;

  ByteView view() const { return code.bytes(); }
};

Opcode::Opcode(Store* store, uint32_t index) : store_(store), index_(index) {
  if (store_) ++store_->holders;
}

Opcode::Opcode(const Opcode& other) : Opcode(other.store_, other.index_) {}

Opcode::Opcode(Opcode&& other) noexcept
    : store_(std::exchange(other.store_, nullptr)), index_(std::exchange(other.index_, 0)) {}

Opcode& Opcode::operator=(Opcode other) noexcept {
  std::swap(store_, other.store_);
  std::swap(index_, other.index_);
  return *this;
}

Opcode::~Opcode() {
  if (store_ && --store_->holders == 0) delete store_;
}

Opcode Opcode::Parse(ByteView code) {
  const size_t count = code.size() < UINT32_MAX ? CountOpcodes(code) : 0;
  if (count == 0) return {};
  auto copy = Buffer<uint8_t>::CopyOf(code);
  auto places = Buffer<Place>::AllocateUninitialized(count);
  if (!copy || !places || !MapScopes(code, *places)) return {};
  return {new Store{std::move(*copy), std::move(*places)}, 0};
}

Opcode Opcode::MakeFromBytes(uint8_t code, ByteView fields) {
  if (fields.size() < kHeaderSize || fields.size() > kLengthMask) return {};
  Bytes bytes(fields.begin(), fields.end());
  bytes[0] = code;
  bytes[1] = static_cast<uint8_t>(bytes.size());
  return Parse(bytes);
}

uint8_t Opcode::code() const { return store_ ? store_->code[offset()] : 0; }

size_t Opcode::offset() const { return store_ ? store_->places[index_].offset : 0; }

bool Opcode::has_scope() const { return store_ && store_->places[index_].end != index_; }

ByteView Opcode::bytes() const {
  if (!store_) return {};
  return store_->view().subspan(offset(), LengthAt(store_->view(), offset()));
}

ByteView Opcode::scope_bytes() const {
  if (!store_) return {};
  const Opcode end = ScopeEnd();
  return store_->view().subspan(offset(), end.offset() + end.length() - offset());
}

ByteView Opcode::BytesFrom(size_t at) const { return Slice(bytes(), at); }

void Opcode::WriteBytes(ByteView value, size_t at) const {
  for (size_t i = std::max(at, kHeaderSize); i < length() && i - at < value.size(); ++i) {
    store_->code[offset() + i] = value[i - at];
  }
}

Opcode Opcode::Next() const {
  if (!store_ || index_ + 1 == store_->places.size()) return {};
  return {store_, index_ + 1};
}

Opcode Opcode::ScopeEnd() const {
  return store_ ? Opcode(store_, store_->places[index_].end) : Opcode();
}

Opcode Opcode::AfterScope() const { return ScopeEnd().Next(); }

Opcode Opcode::Parent() const {
  if (!store_ || store_->places[index_].parent == kNoParent) return {};
  return {store_, store_->places[index_].parent};
}

bool Opcode::Contains(const Opcode& inner) const {
  return store_ && inner.store_ == store_ && inner.index_ > index_ &&
         inner.index_ < store_->places[index_].end;
}

Opcode Opcode::At(size_t offset) const {
  if (!store_) return {};
  const Place* const first = store_->places.begin();
  const Place* const last = store_->places.end();
  const Place* const found =
      std::partition_point(first, last, [&](const Place& place) { return place.offset < offset; });
  if (found == last || found->offset != offset) return {};
  return {store_, static_cast<uint32_t>(found - first)};
}

OpcodeRange Opcode::Children() const { return {*this, false}; }

OpcodeRange Opcode::Descendants() const { return {*this, true}; }

Opcode Opcode::FindDescendant(uint8_t code) const {
  for (const Opcode& inner : Descendants()) {
    if (inner.Is(code)) return inner;
  }
  return {};
}

OpcodeRange::OpcodeRange(const Opcode& scope, bool deep) : deep_(deep) {
  if (!scope.has_scope()) return;
  at_ = scope.Next();
  end_ = scope.store_->places[scope.index_].end;
}

OpcodeRange& OpcodeRange::operator++() {
  if (!deep_) at_.index_ = at_.store_->places[at_.index_].end;
  do {
    ++at_.index_;
  } while (!empty() && at_.Is(EFI_IFR_END_OP));
  return *this;
}

bool IsCondition(const Opcode& opcode) {
  return opcode.Is(EFI_IFR_SUPPRESS_IF_OP, EFI_IFR_GRAY_OUT_IF_OP, EFI_IFR_DISABLE_IF_OP,
                   EFI_IFR_INCONSISTENT_IF_OP, EFI_IFR_NO_SUBMIT_IF_OP);
}

bool IsQuestion(const Opcode& opcode) {
  return opcode.Is(EFI_IFR_ONE_OF_OP, EFI_IFR_CHECKBOX_OP, EFI_IFR_NUMERIC_OP, EFI_IFR_PASSWORD_OP,
                   EFI_IFR_ACTION_OP, EFI_IFR_REF_OP, EFI_IFR_DATE_OP, EFI_IFR_TIME_OP,
                   EFI_IFR_STRING_OP, EFI_IFR_ORDERED_LIST_OP);
}

bool IsExpression(const Opcode& opcode) {
  const auto among = [code = opcode.code()](uint8_t first, uint8_t last) {
    return code >= first && code <= last;
  };
  return among(EFI_IFR_EQ_ID_VAL_OP, EFI_IFR_NOT_OP) ||
         among(EFI_IFR_TO_LOWER_OP, EFI_IFR_MAP_OP) || among(EFI_IFR_MATCH_OP, EFI_IFR_SET_OP) ||
         among(EFI_IFR_EQUAL_OP, EFI_IFR_SPAN_OP) ||
         opcode.Is(EFI_IFR_VERSION_OP, EFI_IFR_CATENATE_OP, EFI_IFR_SECURITY_OP, EFI_IFR_MATCH2_OP);
}

}  // namespace parlen
