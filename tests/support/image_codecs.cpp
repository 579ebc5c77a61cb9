#include "tests/support/image_codecs.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
// Needs FILE declared.
#include <jpeglib.h>

namespace parlen::test {

Bytes EncodePng(Size size, ByteView samples, const PngOptions& options) {
  Bytes file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &file,
      [](png_structp writer, png_bytep data, size_t length) {
        Append(*static_cast<Bytes*>(png_get_io_ptr(writer)), {data, length});
      },
      [](png_structp) {});
  png_set_IHDR(png, info, size.width, size.height, options.depth, options.color_type,
               options.interlaced, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_DEFAULT, options.filters);
  png_set_compression_level(png, options.level);
  png_set_compression_strategy(png, options.strategy);
  if (options.color_type == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette;
    Bytes alphas;
    for (int i = 0; i < 1 << options.depth; ++i) {
      palette.push_back({uint8_t(i * 3), uint8_t(200 - i), uint8_t(i * 11)});
      alphas.push_back(i * 13);
    }
    png_set_PLTE(png, info, palette.data(), palette.size());
    if (options.transparency) png_set_tRNS(png, info, alphas.data(), alphas.size() - 2, nullptr);
  } else if (options.transparency) {
    const auto sample = [&](size_t i) -> png_uint_16 {
      if (options.depth == 16) return samples[2 * i] << 8 | samples[2 * i + 1];
      return samples[i] >> (8 - options.depth);
    };
    png_color_16 key{0, sample(0), sample(1), sample(2), sample(0)};
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (int y = 0; y < size.height; ++y) {
    rows.push_back(const_cast<png_bytep>(&samples[y * png_get_rowbytes(png, info)]));
  }
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return file;
}

std::vector<Color> DecodeWithLibpng(ByteView file) {
  ByteReader in(file);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &in, [](png_structp reader, png_bytep data, size_t length) {
    CopyBytes({data, length},
              static_cast<ByteReader*>(png_get_io_ptr(reader))->Take(length).value());
  });
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, kOpaque, PNG_FILLER_AFTER);
  png_set_bgr(png);
  const size_t width = png_get_image_width(png, info);
  std::vector<Color> pixels(width * png_get_image_height(png, info));
  std::vector<png_bytep> rows;
  for (size_t at = 0; at < pixels.size(); at += width) {
    rows.push_back(reinterpret_cast<png_bytep>(&pixels[at]));
  }
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return pixels;
}

Bytes EncodeJpeg(Size size, ByteView rgb, const JpegOptions& options) {
  jpeg_error_mgr errors;
  jpeg_compress_struct jpeg{.err = jpeg_std_error(&errors)};
  jpeg_create_compress(&jpeg);
  unsigned char* data = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&jpeg, &data, &length);
  jpeg.image_width = size.width;
  jpeg.image_height = size.height;
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_RGB;
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, options.quality, true);
  jpeg.comp_info[0].h_samp_factor = options.luminance_blocks.width;
  jpeg.comp_info[0].v_samp_factor = options.luminance_blocks.height;
  jpeg.restart_interval = options.restart_interval;
  jpeg.optimize_coding = options.optimised;
  if (options.grey) jpeg_set_colorspace(&jpeg, JCS_GRAYSCALE);
  if (options.progressive) jpeg_simple_progression(&jpeg);
  jpeg_scan_info scans[3] = {};
  if (options.one_scan_a_component) {
    for (int i = 0; i < 3; ++i) scans[i] = {.comps_in_scan = 1, .component_index = {i}, .Se = 63};
    jpeg.scan_info = scans;
    jpeg.num_scans = 3;
  }
  jpeg_start_compress(&jpeg, true);
  for (int y = 0; y < size.height; ++y) {
    auto* row = const_cast<JSAMPROW>(&rgb[size_t{3} * y * size.width]);
    jpeg_write_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  Bytes file(data, data + length);
  std::free(data);
  return file;
}

std::vector<Color> DecodeWithLibjpeg(ByteView file) {
  jpeg_error_mgr errors;
  jpeg_decompress_struct jpeg{.err = jpeg_std_error(&errors)};
  jpeg_create_decompress(&jpeg);
  jpeg_mem_src(&jpeg, file.data(), file.size());
  jpeg_read_header(&jpeg, true);
  jpeg.out_color_space = JCS_EXT_BGRX;
  jpeg.do_fancy_upsampling = false;
  jpeg_start_decompress(&jpeg);
  std::vector<Color> pixels(size_t{jpeg.output_width} * jpeg.output_height);
  for (size_t at = 0; at < pixels.size(); at += jpeg.output_width) {
    auto* row = reinterpret_cast<JSAMPROW>(&pixels[at]);
    jpeg_read_scanlines(&jpeg, &row, 1);
  }
  jpeg_destroy_decompress(&jpeg);
  return pixels;
}

Bytes EncodeGif(Size size, const std::vector<GifFrame>& frames, int colors) {
  Bytes file;
  const auto write = [](GifFileType* writer, const GifByteType* data, int length) {
    Append(*static_cast<Bytes*>(writer->UserData), {data, static_cast<size_t>(length)});
    return length;
  };
  GifFileType* gif = EGifOpen(&file, write, nullptr);
  ColorMapObject* map = GifMakeMapObject(colors, nullptr);
  for (int i = 0; i < colors; ++i) {
    const Color color = GifColor(i);
    map->Colors[i] = {uint8_t(RedOf(color)), uint8_t(GreenOf(color)), uint8_t(BlueOf(color))};
  }
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, size.width, size.height, 8, 0, map);
  for (GifFrame frame : frames) {
    const GraphicsControlBlock control{
        DISPOSAL_UNSPECIFIED, false, frame.hundredths,
        frame.transparent ? *frame.transparent : NO_TRANSPARENT_COLOR};
    // A frame without delay or transparency has no control block, as many encoders write it.
    GifByteType extension[4];
    if (frame.hundredths != 0 || frame.transparent) {
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, EGifGCBToExtension(&control, extension),
                       extension);
    }
    const Rect& area = frame.area;
    EGifPutImageDesc(gif, area.x, area.y, area.width, area.height, frame.interlaced, nullptr);
    // The library takes the rows in the order in which they are stored.
    EGifPutLine(gif, frame.indexes.data(), area.width * area.height);
  }
  EGifCloseFile(gif, nullptr);
  GifFreeMapObject(map);
  return file;
}

std::vector<Color> DecodeWithGiflib(ByteView file) {
  const auto read = [](GifFileType* reader, GifByteType* data, int length) {
    ByteView& rest = *static_cast<ByteView*>(reader->UserData);
    const size_t copied = CopyBytes({data, static_cast<size_t>(length)}, rest);
    rest = rest.subspan(copied);
    return static_cast<int>(copied);
  };
  GifFileType* gif = DGifOpen(&file, read, nullptr);
  DGifSlurp(gif);
  std::vector<Color> palette;
  for (const GifColorType color : std::span(gif->SColorMap->Colors, gif->SColorMap->ColorCount)) {
    palette.push_back(Rgb(color.Red, color.Green, color.Blue));
  }
  std::vector<Color> pixels(static_cast<size_t>(gif->SWidth) * gif->SHeight);
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock control;
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc area = gif->SavedImages[i].ImageDesc;
    const int transparent = control.TransparentColor;
    const GifByteType* index = gif->SavedImages[i].RasterBits;
    for (int y = area.Top; y < area.Top + area.Height; ++y) {
      for (Color& pixel : std::span(pixels).subspan(y * gif->SWidth + area.Left, area.Width)) {
        if (*index != transparent) pixel = palette[*index];
        ++index;
      }
    }
  }
  DGifCloseFile(gif, nullptr);
  return pixels;
}

Bytes PhotographLike(Size size) {
  std::minstd_rand grain;
  Bytes rgb;
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const double light = 25 * std::sin(x / 7.0 + 2 * std::cos(y / 11.0)) + grain() % 9;
      for (const double scale : {61.0, 97.0, 43.0}) {
        rgb.push_back(std::clamp(
            125 + light + 80 * std::sin(x / scale) * std::cos(y / (130 - scale)) + grain() % 3, 0.0,
            255.0));
      }
    }
  }
  return rgb;
}

}  // namespace parlen::test
