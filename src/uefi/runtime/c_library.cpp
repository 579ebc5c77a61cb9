// The functions of the C library that the compiler, libstdc++'s headers and our dependencies call.
// <cstring> stays out: in C++ it declares some of them with other types.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Memory is moved in 16-byte pieces at any alignment. Unlike the string instructions, that is
// fast on an emulated processor too.
struct [[gnu::packed, gnu::may_alias]] Piece {
  [[gnu::vector_size(16)]] uint8_t bytes;
};

void CopyUpward(uint8_t* to, const uint8_t* from, size_t size) {
  size_t at = 0;
  for (; size - at >= sizeof(Piece); at += sizeof(Piece)) {
    const auto bytes = reinterpret_cast<const Piece*>(from + at)->bytes;
    reinterpret_cast<Piece*>(to + at)->bytes = bytes;
  }
  for (; at < size; ++at) to[at] = from[at];
}

void CopyDownward(uint8_t* to, const uint8_t* from, size_t size) {
  while (size >= sizeof(Piece)) {
    size -= sizeof(Piece);
    const auto bytes = reinterpret_cast<const Piece*>(from + size)->bytes;
    reinterpret_cast<Piece*>(to + size)->bytes = bytes;
  }
  while (size-- > 0) to[size] = from[size];
}

}  // namespace

extern "C" {

void* memcpy(void* to, const void* from, size_t size) {
  CopyUpward(static_cast<uint8_t*>(to), static_cast<const uint8_t*>(from), size);
  return to;
}

void* memmove(void* to, const void* from, size_t size) {
  const bool overlaps_end =
      reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from) < size;
  if (!overlaps_end) return memcpy(to, from, size);
  CopyDownward(static_cast<uint8_t*>(to), static_cast<const uint8_t*>(from), size);
  return to;
}

void* memset(void* block, int value, size_t size) {
  auto* to = static_cast<uint8_t*>(block);
  const auto bytes = decltype(Piece::bytes){} + static_cast<uint8_t>(value);
  size_t at = 0;
  for (; size - at >= sizeof(Piece); at += sizeof(Piece)) {
    reinterpret_cast<Piece*>(to + at)->bytes = bytes;
  }
  for (; at < size; ++at) to[at] = static_cast<uint8_t>(value);
  return block;
}

int memcmp(const void* left, const void* right, size_t size) {
  const auto* first = static_cast<const uint8_t*>(left);
  const auto* second = static_cast<const uint8_t*>(right);
  for (size_t at = 0; at < size; ++at) {
    if (first[at] != second[at]) return first[at] - second[at];
  }
  return 0;
}

void* memchr(const void* block, int value, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(block);
  for (size_t at = 0; at < size; ++at) {
    if (bytes[at] == static_cast<uint8_t>(value)) return const_cast<uint8_t*>(bytes + at);
  }
  return nullptr;
}

size_t strlen(const char* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

int strncmp(const char* left, const char* right, size_t limit) {
  for (size_t at = 0; at < limit; ++at) {
    const int difference = static_cast<uint8_t>(left[at]) - static_cast<uint8_t>(right[at]);
    if (difference != 0 || !left[at]) return difference;
  }
  return 0;
}

int strcmp(const char* left, const char* right) { return strncmp(left, right, SIZE_MAX); }

char* strstr(const char* text, const char* wanted) {
  const size_t length = strlen(wanted);
  while (strncmp(text, wanted, length) != 0) {
    if (!*text++) return nullptr;
  }
  return const_cast<char*>(text);
}

// An insertion sort: its one caller, FreeType, sorts a handful of items.
void qsort(void* items, size_t count, size_t size, int (*compare)(const void*, const void*)) {
  auto* first = static_cast<uint8_t*>(items);
  for (size_t sorted = 1; sorted < count; ++sorted) {
    for (uint8_t* item = first + sorted * size; item > first && compare(item - size, item) > 0;
         item -= size) {
      std::swap_ranges(item - size, item, item);
    }
  }
}
}
