/*
 * Runs HTTP exchanges against a stream that serves a fixed reply in pieces of a chosen size, so no
 * network is needed. One helper collects the delivered bytes and the final record, and another
 * builds a well-formed reply. The tests check that the result doesn't depend on where the reply is
 * split, and that a faulty reply makes the exchange fail.
 */
#include "virtual_board/http_exchange.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_network.h"

namespace parlen::virtual_board {
namespace {

using test::PieceStream;

struct Outcome {
  EFI_STATUS status;
  HttpTransferRecord record{};
  std::string received;
  bool header_in_first_piece = true;
  int progress = 0;
};

Outcome Exchange(const std::string& reply, size_t piece, HttpMethod method = HttpMethod::kGet) {
  PieceStream stream(reply, piece);
  Outcome outcome{};
  outcome.status = ExchangeHttp(
      stream, "GET / HTTP/1.1\r\n\r\n", method, outcome.record, [&] { ++outcome.progress; },
      [&](const HttpTransferRecord& record, ByteView bytes) {
        // Nothing received yet marks the first delivery. The record must already know the header's
        // length by then.
        if (outcome.received.empty())
          outcome.header_in_first_piece = bytes.size() >= record.header_bytes;
        EXPECT_EQ(record.piece, bytes.data());
        EXPECT_EQ(record.piece_length, bytes.size());
        outcome.received.append(bytes.begin(), bytes.end());
        return EFI_SUCCESS;
      });
  // This runs for refused replies as well: the request goes out whole whatever comes back.
  EXPECT_EQ(stream.sent, "GET / HTTP/1.1\r\n\r\n");
  return outcome;
}

// `fields` stands before the true Content-Length, so a caller can add a second length or a
// transfer encoding. Each field brings its own line end.
std::string Reply(const std::string& body, const std::string& fields = "") {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n" + fields +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(HttpExchange, DeliversTheReplyInItsPiecesWithTheHeaderWholeInTheFirst) {
  std::string body(100000, '\0');
  // i * 7 alone repeats every 256 bytes. The slow term i / 251 shifts each repetition, so a lost
  // or doubled block of 256 shows up.
  for (size_t i = 0; i < body.size(); ++i) body[i] = char(i * 7 + i / 251);
  const std::string reply = Reply(body);
  const uint32_t header = uint32_t(reply.size() - body.size());
  // Pieces of 1 split every line end and the blank line after the header; 65536 brings the header
  // together with part of the body.
  for (const size_t piece : {1, 2, 3, 100, 1460, 4096, 65536}) {
    SCOPED_TRACE(piece);
    const Outcome outcome = Exchange(reply, piece);
    ASSERT_EQ(outcome.status, EFI_SUCCESS);
    EXPECT_EQ(outcome.received, reply);
    EXPECT_TRUE(outcome.header_in_first_piece);
    EXPECT_EQ(outcome.record.header_bytes, header);
    EXPECT_EQ(outcome.record.body_bytes, body.size());
    EXPECT_EQ(outcome.record.content_length, body.size());
    EXPECT_EQ(outcome.record.body_received, body.size());
    EXPECT_EQ(outcome.record.received, reply.size());
    // The piece pointer holds only during a delivery and is cleared at the end.
    EXPECT_EQ(outcome.record.piece, nullptr);
    EXPECT_GE(outcome.progress, 1);
  }
}

TEST(HttpExchange, HeadReadsTheAnnouncedLengthWithoutABody) {
  // The lower-case name and the blanks around the number must not matter. The exchange succeeds
  // without waiting for the 5000 bytes.
  const std::string reply = "HTTP/1.0 204 No Content\r\ncontent-length:  5000 \r\n\r\n";
  const Outcome outcome = Exchange(reply, 5, HttpMethod::kHead);
  ASSERT_EQ(outcome.status, EFI_SUCCESS);
  EXPECT_EQ(outcome.record.content_length, 5000u);
  EXPECT_EQ(outcome.record.body_bytes, 0u);
  EXPECT_EQ(outcome.record.header_bytes + outcome.record.body_bytes, outcome.record.received);
}

TEST(HttpExchange, RefusesEveryReplyThatIsNotWholeAndSuccessful) {
  const std::string body = "0123456789";
  // Each reply has one defect. 4294967296 is 2^32, the first length that 32 bits can't hold; "cut
  // short" lacks just the last body byte; "two lengths" announces 11 before the true 10.
  const struct {
    const char* what;
    std::string reply;
  } cases[] = {
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 10\r\n\r\n" + body},
      {"a redirection", "HTTP/1.1 301 Moved\r\nContent-Length: 0\r\n\r\n"},
      {"cut short", Reply(body).substr(0, Reply(body).size() - 1)},
      {"cut in the header", Reply(body).substr(0, 20)},
      {"nothing", ""},
      {"longer than announced", Reply(body) + "x"},
      {"no length", "HTTP/1.1 200 OK\r\n\r\n" + body},
      {"two lengths", Reply(body, "Content-Length: 11\r\n")},
      {"chunked", Reply(body, "Transfer-Encoding: chunked\r\n")},
      {"a length beyond 32 bits", "HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\n"},
      {"a negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n"},
      {"no status", "HTTP/1.1\r\nContent-Length: 0\r\n\r\n"},
      {"another protocol", "SMTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"},
      {"a field without a colon", "HTTP/1.1 200 OK\r\nContent-Length 0\r\n\r\n"},
      {"a control byte in a field", "HTTP/1.1 200 OK\r\nX: a\x01\r\nContent-Length: 0\r\n\r\n"},
      {"an endless header", "HTTP/1.1 200 OK\r\n" + std::string(20000, 'a')},
  };
  for (const auto& [what, reply] : cases) {
    SCOPED_TRACE(what);
    // The verdict must be the same whether the defect arrives whole or byte by byte.
    for (const size_t piece : {1, 1460}) EXPECT_TRUE(Failed(Exchange(reply, piece).status));
  }
}

}  // namespace
}  // namespace parlen::virtual_board
