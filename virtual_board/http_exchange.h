// One HTTP/1.1 request and its reply over a byte stream, with the counters of the board's network
// service. The reply is checked at the door: a 2xx status, a Content-Length, no more and no fewer
// bytes than it announced.
#pragma once

#include <functional>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"
#include "uefi/vendor/network_helper.h"

namespace parlen::virtual_board {

// What carries the bytes: a TCP connection in the machine, a fake in the tests.
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  virtual EFI_STATUS Send(ByteView data) = 0;
  // Some bytes, or 0 once the peer has closed its side.
  virtual Result<size_t> Receive(MutableByteView buffer) = 0;
  // Whether more bytes come soon. The stream may end when it answers false.
  virtual bool HasMore() = 0;
};

struct HttpReplyHead {
  uint32_t status;
  uint32_t content_length;
};

// `header` runs to the empty line that ends it, which it includes.
Result<HttpReplyHead> ParseHttpReplyHead(std::string_view header);

enum class HttpMethod { kGet, kHead };

// Sends the request and reads its reply. `piece` gets every received piece of the reply, the
// whole header in the first; it is told the record first, so that it may size a buffer.
using HttpPiece = std::function<EFI_STATUS(const HttpTransferRecord& record, ByteView piece)>;
EFI_STATUS ExchangeHttp(ByteStream& stream, std::string_view request, HttpMethod method,
                        HttpTransferRecord& record, const std::function<void()>& progress,
                        const HttpPiece& piece);

}  // namespace parlen::virtual_board
