// Views of raw bytes, and ways of reading them that cannot pass their end.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace parlen {

using ByteView = std::span<const uint8_t>;
using MutableByteView = std::span<uint8_t>;
using Bytes = std::vector<uint8_t>;

// A type whose bytes are its whole value.
template <typename T>
concept Plain =
    std::is_trivially_copyable_v<T> && !std::is_pointer_v<T> &&
    !requires(const T& view) { view.substr(0); } && !requires(const T& view) { view.subspan(0); };

template <Plain T>
ByteView BytesOf(const T& value) {
  return {reinterpret_cast<const uint8_t*>(&value), sizeof(T)};
}

template <Plain T>
MutableByteView MutableBytesOf(T& value) {
  return {reinterpret_cast<uint8_t*>(&value), sizeof(T)};
}

// The bytes of a vector's, string's or span's elements.
template <typename Range>
ByteView ElementBytes(const Range& range) {
  return {reinterpret_cast<const uint8_t*>(range.data()), range.size() * sizeof(*range.data())};
}

// Whether `size` bytes at `offset` lie inside; safe against overflow.
constexpr bool Holds(ByteView bytes, size_t offset, size_t size) {
  return offset <= bytes.size() && size <= bytes.size() - offset;
}

// As much of that range as lies inside.
template <typename T>
constexpr std::span<T> Slice(std::span<T> items, size_t offset, size_t size = SIZE_MAX) {
  if (offset > items.size()) return {};
  const size_t room = items.size() - offset;
  return items.subspan(offset, size < room ? size : room);
}

// Copies as much as fits and returns how much that was. The two may overlap.
inline size_t CopyBytes(MutableByteView to, ByteView from) {
  const size_t size = to.size() < from.size() ? to.size() : from.size();
  if (size != 0) std::memmove(to.data(), from.data(), size);
  return size;
}

inline bool SameBytes(ByteView a, ByteView b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

inline void Append(Bytes& to, ByteView more) { to.insert(to.end(), more.begin(), more.end()); }

template <Plain T>
std::optional<T> Load(ByteView bytes, size_t offset = 0) {
  if (!Holds(bytes, offset, sizeof(T))) return std::nullopt;
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

template <Plain T>
bool Store(MutableByteView bytes, size_t offset, const T& value) {
  if (!Holds(bytes, offset, sizeof(T))) return false;
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
  return true;
}

// Every whole element that the bytes hold.
template <Plain T>
std::vector<T> LoadArray(ByteView bytes) {
  std::vector<T> items(bytes.size() / sizeof(T));
  CopyBytes({reinterpret_cast<uint8_t*>(items.data()), items.size() * sizeof(T)}, bytes);
  return items;
}

// Reads from front to back. A read that does not fit gives nothing and consumes nothing.
class ByteReader {
 public:
  explicit ByteReader(ByteView bytes) : rest_(bytes) {}

  template <Plain T>
  std::optional<T> Read() {
    const std::optional<T> value = Load<T>(rest_);
    if (value) rest_ = rest_.subspan(sizeof(T));
    return value;
  }

  std::optional<ByteView> Take(size_t size) {
    if (size > rest_.size()) return std::nullopt;
    const ByteView taken = rest_.first(size);
    rest_ = rest_.subspan(size);
    return taken;
  }

  bool Skip(size_t size) { return Take(size).has_value(); }

  // A text up to its terminator, which is consumed too.
  template <typename Char = char16_t>
  std::optional<std::basic_string<Char>> ReadTerminatedText() {
    ByteReader ahead = *this;
    std::basic_string<Char> text;
    while (const std::optional<Char> next = ahead.Read<Char>()) {
      if (*next == 0) {
        *this = ahead;
        return text;
      }
      text.push_back(*next);
    }
    return std::nullopt;
  }

  ByteView Rest() const { return rest_; }
  bool AtEnd() const { return rest_.empty(); }

 private:
  ByteView rest_;
};

}  // namespace parlen
