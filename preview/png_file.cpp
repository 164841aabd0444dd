/*
 * Builds a PNG in memory: signature, IHDR, IDAT, IEND. Each row is packed to RGB, differenced
 * against the row above and fed to one zlib stream, so two packed rows are enough to work with.
 * The compressed stream is gathered whole before it becomes a single IDAT, because a chunk's
 * length comes ahead of its data.
 */
#include "preview/png_file.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace chordwright::preview {

namespace {

// Shifting puts the high byte first whatever the host's byte order: 1600 (0x640) becomes 00 00 06
// 40.
void AppendBigEndian(std::string& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  out.append(bytes, 4);
}

// A chunk: its length, type and data, and the CRC of its type and data.
void AppendChunk(std::string& out, const char (&type)[5], const std::string& data) {
  AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  out.append(type, 4);
  out.append(data);
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string PngFileBytes(const QImage& picture) {
  // Both formats accepted as they are hold a pixel as one QRgb, which the cast in the row loop
  // relies on.
  const QImage image = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
  const int width = image.width(), height = image.height();
  const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(width);  // the filter byte, then RGB

  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return {};
  std::string idat;
  unsigned char chunk[1 << 16];
  // The zeros in above stand for the row before the first, so the first row's differences are its
  // own values.
  std::vector<unsigned char> above(rowBytes, 0), row(rowBytes), filtered(rowBytes);
  // Deflates what is in z.next_in, appending the output to idat a chunk at a time.
  auto deflateAll = [&](int flush) {
    int status;
    // A completely filled chunk may mean more output is waiting, so the loop ends only when
    // deflate leaves room.
    do {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      status = deflate(&z, flush);
      if (status == Z_STREAM_ERROR) return false;
      idat.append(reinterpret_cast<const char*>(chunk), sizeof chunk - z.avail_out);
    } while (z.avail_out == 0);
    return flush != Z_FINISH || status == Z_STREAM_END;
  };
  bool ok = true;
  for (int y = 0; y < height && ok; ++y) {
    const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      row[1 + 3 * x] = static_cast<unsigned char>(qRed(pixels[x]));
      row[2 + 3 * x] = static_cast<unsigned char>(qGreen(pixels[x]));
      row[3 + 3 * x] = static_cast<unsigned char>(qBlue(pixels[x]));
    }
    filtered[0] = 2;  // Up
    // The difference wraps modulo 256: 10 below 250 gives 16, and a reader adding 250 gets 10
    // back.
    for (std::size_t i = 1; i < rowBytes; ++i) filtered[i] = static_cast<unsigned char>(row[i] - above[i]);
    // Keeps the unfiltered row for the next difference; the older buffer is overwritten.
    row.swap(above);
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(rowBytes);
    ok = deflateAll(Z_NO_FLUSH);
  }
  ok = ok && deflateAll(Z_FINISH);
  // Reached on failure too, so zlib's state is freed before either return.
  deflateEnd(&z);
  if (!ok) return {};

  std::string ihdr;
  AppendBigEndian(ihdr, static_cast<std::uint32_t>(width));
  AppendBigEndian(ihdr, static_cast<std::uint32_t>(height));
  // The length is given because the zero bytes would otherwise end the string early.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(png, "IHDR", ihdr);
  AppendChunk(png, "IDAT", idat);
  AppendChunk(png, "IEND", {});
  return png;
}

}  // namespace chordwright::preview
