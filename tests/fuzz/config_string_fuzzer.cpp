// Any text as a form driver's answer. What is accepted has the width that was asked for, and reads
// the same after it has been written out again.
#include <cstdlib>
#include <string>

#include "browser/config_reader.h"
#include "platform/config_strings.h"

namespace parlen {
namespace {

const std::u16string kHeader = u"GUID=00&NAME=&PATH=00&";

void Require(bool condition) {
  if (!condition) std::abort();
}

void ReadAnswer(const std::u16string& answer, size_t offset, size_t width) {
  if (const auto value = DecodeBlockResponse(answer, offset, width)) {
    Require(value->data.size() == width);
    const auto again = DecodeBlockResponse(kHeader + FormatConfigBlock(value->data), 0, width);
    Require(again && again->exact && again->data == value->data);
  }
  if (const auto value = DecodeNamedResponse(answer, u"Name", width)) {
    Require(value->data.size() == width);
    const std::u16string written = kHeader + u"Name=" + EncodeConfigValue(value->data) + u"&";
    const auto again = DecodeNamedResponse(written, u"Name", width);
    Require(again && (!value->exact || again->data == value->data));
  }
}

}  // namespace
}  // namespace parlen

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text(data, data + size);
  parlen::ParseConfigBlocks(text);
  for (const size_t width : {1, 8, 40}) parlen::ReadAnswer(text, size % 5, width);
  return 0;
}
