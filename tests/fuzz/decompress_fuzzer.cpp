// Compressed sections, and bare bit streams under a sound header.
#include "platform/decompress.h"

using namespace parlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteView input(data, size);
  Bytes output(4096);
  DecodeLzhSection(input, output);

  Bytes compressed;
  Append(compressed, BytesOf(static_cast<uint32_t>(size)));
  Append(compressed, BytesOf(static_cast<uint32_t>(output.size())));
  Append(compressed, input);
  LzhDecompress(compressed, output);
  return 0;
}
