// Profile files from a disk: what is accepted holds its whole blob, and every text of the header
// stays inside its field.
#include <cstdlib>

#include "board/profiles.h"

using namespace parlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteView file(data, size);
  const auto profile = ParseProfileFile(file);
  if (!profile) return 0;
  if (profile->blob.data() != data + sizeof(ProfileFileHeader) ||
      !Holds(file, sizeof(ProfileFileHeader), profile->blob.size())) {
    std::abort();
  }
  if (FieldText(profile->header.model).size() > sizeof profile->header.model ||
      FieldText(profile->header.name).size() > sizeof profile->header.name) {
    std::abort();
  }
  return 0;
}
