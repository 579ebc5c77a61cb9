// Replies of a server to the board's network service: the counters must agree with what was
// handed on, whatever the bytes and however they are cut into pieces.
#include <algorithm>
#include <cstdlib>

#include "tests/support/fake_network.h"

using namespace parlen;
using namespace parlen::virtual_board;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = size_t{data[0]} * 61 + 1;
  for (const HttpMethod method : {HttpMethod::kGet, HttpMethod::kHead}) {
    test::PieceStream stream(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1),
                             piece);
    HttpTransferRecord record{};
    size_t handed = 0;
    const EFI_STATUS status =
        ExchangeHttp(stream, "GET / HTTP/1.1\r\n\r\n", method, record, nullptr,
                     [&](const HttpTransferRecord& counts, ByteView bytes) {
                       handed += bytes.size();
                       if (counts.received != handed ||
                           handed > size_t{counts.header_bytes} + counts.body_bytes) {
                         std::abort();
                       }
                       return EFI_SUCCESS;
                     });
    if (!Failed(status) && (record.received != size_t{record.header_bytes} + record.body_bytes ||
                            record.body_received != record.body_bytes)) {
      std::abort();
    }
  }
  return 0;
}
