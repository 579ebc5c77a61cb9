// A checked view of IFR. The bytes are validated once; after that no opcode can be read past its
// end, no walk can leave the code, and every `Opcode` keeps the code that it lies in alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/bytes.h"
#include "uefi/ifr.h"

namespace parlen {

class OpcodeRange;

// One opcode of a form package or of a piece of code made at run time. Cheap to copy. A null
// opcode answers every question with 0, false, null or an empty range.
class Opcode {
 public:
  Opcode() = default;
  Opcode(const Opcode& other);
  Opcode(Opcode&& other) noexcept;
  Opcode& operator=(Opcode other) noexcept;
  ~Opcode();

  // Copies `code` and returns its first opcode. Null when the code is empty, an opcode is shorter
  // than its header or overhangs the end, the scopes do not balance, or memory runs out.
  static Opcode Parse(ByteView code);

  // A lone opcode without a scope, for the items that setup makes up itself. Fills in the header.
  template <typename T>
  static Opcode Make(uint8_t code, const T& fields) {
    return MakeFromBytes(code, BytesOf(fields));
  }

  explicit operator bool() const { return store_ != nullptr; }
  // Identity: the same place in the same code.
  bool operator==(const Opcode&) const = default;

  uint8_t code() const;  // EFI_IFR_..._OP
  template <typename... Codes>
  bool Is(Codes... codes) const {
    return store_ && ((code() == codes) || ...);
  }
  size_t length() const { return bytes().size(); }
  bool has_scope() const;
  ByteView bytes() const;        // This opcode alone, with its header.
  ByteView scope_bytes() const;  // This opcode, its scope and the closing END.
  size_t offset() const;         // From the first opcode of the code.

  // The opcode as `T`, when it is long enough to hold all of it.
  template <typename T>
  std::optional<T> As() const {
    if (length() < sizeof(T)) return std::nullopt;
    return Read<T>();
  }
  // The `T` at byte `at`; whatever lies beyond the opcode's end reads as zero.
  template <typename T>
  T Read(size_t at = 0) const {
    T value{};
    CopyBytes(MutableBytesOf(value), BytesFrom(at));
    return value;
  }
  // The opcode's bytes from `at` to its end; empty when it is no longer than that.
  ByteView BytesFrom(size_t at) const;

  // Overwrites the bytes at `at`, for every holder of this code. The header and anything beyond the
  // opcode's end are left alone, so the code stays valid.
  template <typename T>
  void Write(const T& value, size_t at = 0) const {
    WriteBytes(BytesOf(value), at);
  }

  // Each of these takes constant time and gives null when there is no such opcode.
  Opcode Next() const;        // The following opcode, whatever its depth; ENDs included.
  Opcode ScopeEnd() const;    // The END that closes this opcode's scope; itself without a scope.
  Opcode AfterScope() const;  // ScopeEnd().Next()
  Opcode Parent() const;      // The opcode whose scope holds this one (for an END: that it closes).
  bool Contains(const Opcode& inner) const;  // `inner` lies inside this opcode's scope.

  // The opcode of the same code that starts exactly at `offset`.
  Opcode At(size_t offset) const;

  OpcodeRange Children() const;     // Directly inside the scope, without ENDs.
  OpcodeRange Descendants() const;  // Inside the scope at any depth, in order, without ENDs.
  Opcode FindDescendant(uint8_t code) const;

 private:
  friend class OpcodeRange;
  struct Store;

  Opcode(Store* store, uint32_t index);
  static Opcode MakeFromBytes(uint8_t code, ByteView fields);
  void WriteBytes(ByteView value, size_t at) const;

  Store* store_ = nullptr;
  uint32_t index_ = 0;
};

// What `Children` and `Descendants` give to a range-based for. It is its own iterator.
class OpcodeRange {
 public:
  struct Sentinel {};

  OpcodeRange(const Opcode& scope, bool deep);

  OpcodeRange begin() const { return *this; }
  Sentinel end() const { return {}; }
  bool empty() const { return at_.index_ >= end_; }

  const Opcode& operator*() const { return at_; }
  OpcodeRange& operator++();
  bool operator==(Sentinel) const { return empty(); }

 private:
  Opcode at_;
  uint32_t end_ = 0;
  bool deep_ = false;
};

// SUPPRESS_IF, GRAYOUT_IF, DISABLE_IF, INCONSISTENT_IF or NO_SUBMIT_IF.
bool IsCondition(const Opcode& opcode);
// An opcode that starts with an EFI_IFR_QUESTION_HEADER.
bool IsQuestion(const Opcode& opcode);
// An operand or operator of an expression.
bool IsExpression(const Opcode& opcode);

}  // namespace parlen
