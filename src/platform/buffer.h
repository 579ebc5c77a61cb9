// The owner of an array that is large or sized by outside input: its allocation may fail.
#pragma once

#include <new>
#include <utility>

#include "platform/bytes.h"

namespace parlen {

template <Plain T = uint8_t>
class Buffer {
 public:
  Buffer() = default;
  Buffer(Buffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  Buffer& operator=(Buffer other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
  }
  ~Buffer() { ::operator delete(data_); }

  // For a caller that fills every element at once.
  static std::optional<Buffer> AllocateUninitialized(size_t count) {
    if (count > PTRDIFF_MAX / sizeof(T)) return std::nullopt;
    Buffer buffer;
    if (count == 0) return buffer;
    buffer.data_ = static_cast<T*>(::operator new(count * sizeof(T), std::nothrow));
    if (!buffer.data_) return std::nullopt;
    buffer.size_ = count;
    return buffer;
  }

  // All bytes zero.
  static std::optional<Buffer> Allocate(size_t count) {
    Buffer buffer;
    if (!buffer.Resize(count)) return std::nullopt;
    return buffer;
  }

  static std::optional<Buffer> CopyOf(std::span<const T> items) {
    std::optional<Buffer> buffer = AllocateUninitialized(items.size());
    if (buffer) CopyBytes(buffer->bytes(), ElementBytes(items));
    return buffer;
  }

  // Keeps the elements that fit and zeroes new ones. On failure nothing changes.
  [[nodiscard]] bool Resize(size_t count) {
    std::optional<Buffer> resized = AllocateUninitialized(count);
    if (!resized) return false;
    const MutableByteView added = resized->bytes().subspan(CopyBytes(resized->bytes(), bytes()));
    if (!added.empty()) std::memset(added.data(), 0, added.size());
    *this = std::move(*resized);
    return true;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t index) { return data_[index]; }
  const T& operator[](size_t index) const { return data_[index]; }
  MutableByteView bytes() { return {reinterpret_cast<uint8_t*>(data_), size_ * sizeof(T)}; }
  ByteView bytes() const { return ElementBytes(*this); }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace parlen
