/*
 * Decodes baseline JPEG pictures of three components, with the chrominance at full size or halved
 * both ways. JpegScanMarkers walks the segments up to the scan, stores the frame header, tables
 * and restart interval, and checks them. JpegDecode relies on these, so it may run only after that
 * has returned true. DecodeScan then goes unit by unit: DecodeBlock fills the blocks and
 * ConvertUnit turns them into pixels. Quantisation tables and coded data are views into the file,
 * which must outlive the decoder.
 */
#include <algorithm>

#include "graphics/images/decoding.h"
#include "graphics/images/image.h"
#include "graphics/images/jpeg_huffman.h"
#include "graphics/images/jpeg_pixels.h"

namespace parlen {
namespace {

enum Marker : uint8_t {
  kBaselineFrame = 0xC0,
  kHuffmanTables = 0xC4,
  kFirstRestart = 0xD0,
  kStartOfImage = 0xD8,
  kStartOfScan = 0xDA,
  kQuantisationTables = 0xDB,
  kRestartInterval = 0xDD,
  kFirstApplication = 0xE0,
  kMarkerByte = 0xFF,
};

constexpr size_t kComponents = 3;
constexpr size_t kCoefficients = kJpegBlockSide * kJpegBlockSide;
constexpr uint8_t kOneBlock = 0x11;
constexpr uint8_t kFourBlocks = 0x22;

struct [[gnu::packed]] FrameHeader {
  uint8_t precision;
  BigEndian<uint16_t> height;
  BigEndian<uint16_t> width;
  uint8_t component_count;
  struct {
    uint8_t id, sampling, quantisation_table;
  } components[kComponents];
};

struct [[gnu::packed]] ScanHeader {
  uint8_t component_count;
  struct {
    uint8_t id, ac_table : 4, dc_table : 4;
  } components[kComponents];
};

// Where each coefficient of the zig-zag order stands in a block.
constexpr auto kZigZag = [] {
  std::array<uint8_t, kCoefficients> places{};
  size_t next = 0;
  for (int diagonal = 0; diagonal < 2 * kJpegBlockSide - 1; ++diagonal) {
    for (int i = 0; i <= diagonal; ++i) {
      const int y = diagonal % 2 ? i : diagonal - i;
      const int x = diagonal - y;
      // Blocks are stored column by column: the second coefficient, at x 1 and y 0, goes to place
      // 8, and the third, at x 0 and y 1, to place 1. The test drops the parts of the long
      // diagonals that leave the block.
      if (x < kJpegBlockSide && y < kJpegBlockSide) places[next++] = x * kJpegBlockSide + y;
    }
  }
  return places;
}();

// The luminance has one set of these, and the two chrominances share the other.
struct Tables {
  ByteView quantisation;
  JpegCode dc;
  JpegCode ac;
};

bool DecodeBlock(JpegBitReader& in, const Tables& tables, int16_t& predictor, JpegBlock& block) {
  constexpr int kLongestDifference = 11;
  // The caller reuses its blocks, and coefficients that are skipped below are not written.
  block = {};
  in.Refill();
  const int difference_size = tables.dc.Decode(in);
  if (difference_size == JpegCode::kInvalid || difference_size > kLongestDifference) return false;
  // The first coefficient is coded as the difference from the same component's previous block, so
  // `predictor` carries over between calls. A size of 0 means no change.
  if (difference_size != 0) predictor += in.TakeSigned(difference_size);
  block.values[0] = predictor * tables.quantisation[0];
  size_t index = 1;
  for (; index < kCoefficients; ++index) {
    in.Refill();
    const int symbol = tables.ac.Decode(in);
    if (symbol == JpegCode::kInvalid) return false;
    if (symbol == 0) break;
    // The high four bits count zeros to skip, the low four give the value's size: 0x32 skips three
    // and reads two bits. 0xF0 skips 15 and stores nothing, and with the loop's own step passes
    // 16.
    index += symbol >> 4;
    if (index >= kCoefficients) return false;
    if (const int size = symbol & 0xF) {
      // The quantisation table keeps the file's zig-zag order, so it takes the index and not the
      // place.
      block.values[kZigZag[index]] = in.TakeSigned(size) * tables.quantisation[index];
    }
  }
  // The index is still 1 only when the block ended at once and holds just its first coefficient.
  InverseTransform(block, index == 1);
  return true;
}

class JpegDecoder {
 public:
  // Reads everything up to the coded data. False unless the file is of the one supported kind.
  bool JpegScanMarkers(ByteView file) {
    ByteReader in(file);
    while (in.Read<uint8_t>() == kMarkerByte) {
      const uint8_t marker = in.Read<uint8_t>().value_or(0);
      if (marker == kStartOfImage) continue;
      const auto length = in.Read<BigEndian<uint16_t>>();
      // The length counts its own two bytes: 67 leaves 65, one table's id and its 64 entries.
      const auto segment = length ? in.Take(*length - sizeof *length) : std::nullopt;
      if (!segment) return false;
      if (marker == kStartOfScan) {
        scan_ = in.Rest();
        return HasAllTables() && IsSupported(*segment);
      }
      if (!ReadSegment(marker, *segment)) return false;
    }
    return false;
  }

  Result<Image> JpegDecode() const {
    Result<Image> image = AllocateDecodedImage(frame_->width, frame_->height);
    if (image && !DecodeScan(*image)) return Error{EFI_UNSUPPORTED};
    return image;
  }

 private:
  bool ReadSegment(uint8_t marker, ByteView segment) {
    switch (marker) {
      case kBaselineFrame:
        frame_ = Load<FrameHeader>(segment);
        return frame_.has_value();
      case kQuantisationTables:
        ++quantisation_segments_;
        return ReadQuantisationTables(ByteReader(segment));
      case kHuffmanTables:
        ++huffman_segments_;
        return ReadHuffmanTables(ByteReader(segment));
      case kRestartInterval:
        restart_interval_ = Load<BigEndian<uint16_t>>(segment).value_or(BigEndian<uint16_t>{});
        return true;
      default:
        // Other kinds of frame, such as progressive 0xC2, end up here and fail. Application data
        // and comments, 0xE0 to 0xFE, are passed over.
        return (marker >= kFirstRestart && marker < kStartOfImage) ||
               (marker >= kFirstApplication && marker < kMarkerByte);
    }
  }

  bool ReadQuantisationTables(ByteReader in) {
    while (const auto id = in.Read<uint8_t>()) {
      const auto table = in.Take(kCoefficients);
      const bool sixteen_bits = *id >> 4 != 0;
      if (!table || sixteen_bits) return false;
      // Tables beyond the first two are read past but not kept; IsSupported refuses a frame that
      // uses one.
      if (*id < tables_.size()) tables_[*id].quantisation = *table;
    }
    return true;
  }

  bool ReadHuffmanTables(ByteReader in) {
    while (const auto id = in.Read<uint8_t>()) {
      const size_t set = *id & 0xF;
      if (set >= tables_.size() || *id >> 4 > 1) return false;
      if (!(*id >> 4 ? tables_[set].ac : tables_[set].dc).Read(in)) return false;
    }
    return true;
  }

  // Either all tables of a kind stand in one segment, or each has its own.
  bool HasAllTables() const {
    return quantisation_segments_ <= 2 && (huffman_segments_ == 1 || huffman_segments_ == 4) &&
           std::all_of(tables_.begin(), tables_.end(), [](const Tables& set) {
             return !set.quantisation.empty() && set.dc.defined() && set.ac.defined();
           });
  }

  bool IsSupported(ByteView scan_header) const {
    const auto scan = Load<ScanHeader>(scan_header);
    if (!frame_ || !scan || frame_->precision != 8 || frame_->component_count != kComponents ||
        scan->component_count != kComponents) {
      return false;
    }
    for (size_t i = 0; i < kComponents; ++i) {
      const auto& [id, sampling, quantisation_table] = frame_->components[i];
      const auto& coded = scan->components[i];
      // DecodeScan picks tables by position alone, so the first component must use set 0 and the
      // others set 1, and the scan must list them in the frame's order.
      const int set = i != 0;
      if (sampling != kOneBlock && (i != 0 || sampling != kFourBlocks)) return false;
      if (coded.id != id || quantisation_table != set) return false;
      if (coded.dc_table != set || coded.ac_table != set) return false;
    }
    return true;
  }

  [[gnu::flatten]] bool DecodeScan(Surface image) const {
    constexpr int kLargestSide = 2 * kJpegBlockSide;
    const bool subsampled = frame_->components[0].sampling == kFourBlocks;
    const int side = subsampled ? kLargestSide : kJpegBlockSide;
    const size_t luminance_blocks = subsampled ? 4 : 1;
    JpegBitReader in(scan_);
    std::array<int16_t, kComponents> predictors{};
    std::array<JpegBlock, 6> blocks;
    std::array<Color, kLargestSide * kLargestSide> edge;
    uint32_t since_restart = 0;
    for (Point at; at.y < image.height(); at.y += side) {
      for (at.x = 0; at.x < image.width(); at.x += side, ++since_restart) {
        // The count runs on across rows. It is checked before a unit, so no marker is expected
        // behind the last one. With an interval of 4, restarts come before units 4, 8 and so on,
        // counted from 0.
        if (restart_interval_ != 0 && since_restart == restart_interval_) {
          if (!in.Restart()) return false;
          predictors = {};
          since_restart = 0;
        }
        for (size_t i = 0; i < luminance_blocks + 2; ++i) {
          // With four luminance blocks, blocks 4 and 5 are components 1 and 2; with one, blocks 1
          // and 2 are.
          const size_t component = i < luminance_blocks ? 0 : i - luminance_blocks + 1;
          if (!DecodeBlock(in, tables_[component != 0], predictors[component], blocks[i])) {
            return false;
          }
        }
        if (in.overran()) return false;
        // Units are coded whole, so one that crosses the right or lower edge is converted in
        // `edge` first. At a width of 100 and a side of 16, the unit at 96 has 4 columns inside
        // the image.
        const bool inside = at.x + side <= image.width() && at.y + side <= image.height();
        ConvertUnit(blocks.data(), subsampled, blocks[luminance_blocks],
                    blocks[luminance_blocks + 1], inside ? image.Find(at) : edge.data(),
                    inside ? image.pitch() : side);
        if (!inside) CopyRectToBuffer(image, at, {edge.data(), {side, side}});
      }
    }
    return true;
  }

  std::optional<FrameHeader> frame_;
  std::array<Tables, 2> tables_;
  int quantisation_segments_ = 0;
  int huffman_segments_ = 0;
  uint16_t restart_interval_ = 0;
  ByteView scan_;
};

}  // namespace

Result<Image> DecodeJpeg(ByteView file) {
  JpegDecoder decoder;
  if (DetectImageFormat(file) != ImageFormat::kJpeg || !decoder.JpegScanMarkers(file)) {
    return Error{EFI_UNSUPPORTED};
  }
  return decoder.JpegDecode();
}

}  // namespace parlen
