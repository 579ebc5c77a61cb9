// The update from the internet on a firmware-sized archive: unpacking its member against zlib, and
// the download through the network service's pieces against one copy of its bytes.

#include <zlib.h>

#include <cstring>

#include "benchmarks/benchmark.h"
#include "host/core.h"
#include "tests/support/fake_network.h"
#include "tools/net/firmware_download.h"

namespace parlen::benchmark {
namespace {

// Makes one compressible image and uses it twice: packed into a small ZIP archive to time
// UnzipFirstMember against zlib, and unpacked as the reply of a simulated network to time
// DownloadArchive against a memcpy. Run checks the unpacked bytes once before the timing, and the
// length of every download during it.
constexpr size_t kImageSize = 16 << 20;
constexpr size_t kPiece = 1460;

// Like a firmware image: runs of erased flash between code that packs less well.
std::string ImageLike() {
  std::string image(kImageSize, '\xFF');
  uint32_t state = 12345;
  for (size_t at = 0; at < image.size(); at += 65536) {
    // Each block of 65,536 bytes starts with 40,000 noisy ones and keeps 25,536 of 0xFF. The image
    // is a whole number of blocks, so the index stays inside it.
    for (size_t i = at; i < at + 40000; ++i) {
      state = state * 1103515245 + 12345;
      // Takes the generator's upper bits, since the low ones repeat after short periods. The fixed
      // start value gives the same image on every run.
      image[i] = char((state >> 16) % 40);
    }
  }
  return image;
}

std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  // Negative window bits make zlib write a raw stream without its own header and checksum, which
  // is the form a ZIP member has.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // Room for the worst case, so that the single deflate call with Z_FINISH can complete. The
  // string is then cut to the bytes written.
  std::string packed(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = uInt(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

// A ZIP archive of one member, as far as the unpacking reads it.
std::string ZipOf(const std::string& member) {
  const std::string packed = RawDeflate(member);
  // The lengths of the name and the extra field stay zero, so the packed data starts right at byte
  // 30.
  std::string archive(30, '\0');
  const uint32_t sizes[] = {uint32_t(packed.size()), uint32_t(member.size())};
  std::memcpy(archive.data(), "PK\3\4", 4);
  // Packed size at byte 18, unpacked size at byte 22. They are copied in the machine's byte order,
  // which must be little-endian as ZIP's is.
  std::memcpy(archive.data() + 18, sizes, sizeof(sizes));
  return archive + packed;
}

bool InflateWithZlib(const std::string& archive, std::string& out) {
  z_stream stream{};
  inflateInit2(&stream, -MAX_WBITS);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(archive.data() + 30));
  stream.avail_in = uInt(archive.size() - 30);
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  // The output doesn't grow, so `out` must already have the member's full size, or the stream
  // won't reach its end.
  stream.avail_out = uInt(out.size());
  const int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  return result == Z_STREAM_END;
}

void Run() {
  const std::string image = ImageLike();
  const std::string archive = ZipOf(image);
  std::string unpacked(image.size(), '\0');
  const auto member = UnzipFirstMember(ElementBytes(archive));
  if (!member || std::memcmp(member->data(), image.data(), image.size()) != 0) std::abort();
  Report("unzip",
         Ratio([&] { Keep(UnzipFirstMember(ElementBytes(archive))); },
               [&] { Keep(InflateWithZlib(archive, unpacked)); }),
         1.4, "over zlib's raw inflate");

  host::Core core;
  test::FakeNetwork network;
  network.piece = kPiece;
  network.replies["/image.bin"] = test::FakeNetwork::Reply(image);
  NetworkConnection connection{&network.protocol};
  // Init fills in the context that the next two calls take, and CreateConnection the connection
  // that Connect takes, so the order is fixed.
  network.protocol.Init(&connection.context);
  network.protocol.CreateConnection(connection.context, &connection.connection);
  network.protocol.Connect(connection.context, connection.connection);
  const auto download = [&] {
    // This is the reply's body, the plain image, and not the ZIP archive of the same name outside.
    auto archive = DownloadArchive(connection, "host", "/image.bin", {});
    if (!archive || archive->size() != image.size()) std::abort();
    Keep(archive);
  };
  Report("download",
         Ratio(download,
               [&] {
                 std::memcpy(unpacked.data(), image.data(), image.size());
                 Keep(unpacked);
               }),
         6, "16 MiB in pieces of 1460 bytes, over one copy of it");
}

}  // namespace
}  // namespace parlen::benchmark

int main() { parlen::benchmark::Run(); }
