/*
 * Packs one-byte palette indices into 4-bit palette PNG files or strings, and reads palette PNGs
 * back to one index per byte. Both writers check the sizes, build masked pixel rows and a 16-entry
 * palette, and then hand plain pointers to WriteRows, which alone talks to libpng. Reading goes
 * through ReadPart twice on one open read struct: first for the header, then, once the caller has
 * checked the sizes and allocated the rows, for the pixels. libpng errors come back by longjmp as
 * a false result, which the public functions turn into a message or an empty result.
 */
#include "host/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace host {

namespace {

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// The result of fclose is lost here, so a writer that must know whether its data went out releases
// the file and closes it itself.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng's messages are kept for our own error text instead of being
// printed; after an error libpng returns through longjmp.
struct PngMessage {
  char text[160] = "";
};

// Must not return, as libpng does not expect to go on after an error. The jump lands in the setjmp
// of the WriteRows or ReadPart call that is running. WriteRows registers no PngMessage, so the
// pointer is null there and the text is dropped.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  if (auto* m = static_cast<PngMessage*>(png_get_error_ptr(png)); m != nullptr && message != nullptr)
    std::snprintf(m->text, sizeof m->text, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; these helpers keep every C++ object
// outside the stretch that can be jumped over.
// Output to a file when file is set, else appended to *memory.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// Given explicitly because libpng, handed a null flush function, falls back to its own, which
// would treat the string pointer as a FILE*.
void FlushNothing(png_structp) {}

bool WriteRows(std::FILE* file, std::string* memory, int width, int height, png_bytep* rows, const png_color* colours) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Everything libpng reports from here on arrives at this line a second time with setjmp
  // returning 1, so a failed info struct and a later error share one cleanup.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  if (file != nullptr) {
    png_init_io(png, file);
  } else {
    png_set_write_fn(png, memory, AppendToString, FlushNothing);
    // Pictures for a terminal: quick to make matters more than the last byte.
    png_set_compression_level(png, 3);
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  // The rows hold one index per byte; libpng packs two into each byte of the file, so a row of 640
  // pixels becomes 320 bytes before compression. Without this it would take the rows as packed
  // already.
  png_set_packing(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The palette pointer refers to memory that libpng owns through the info struct, so it is good
// only until the read struct is destroyed.
struct ReadHeader {
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  png_colorp palette = nullptr;
  int palette_size = 0;
};

// Reads the header and palette, then (when rows is set) the rows. The read
// struct stays open between the two calls so that the header's sizes can be
// checked and the rows allocated outside libpng's jump range.
bool ReadPart(png_structp png, png_infop info, ReadHeader* header, png_bytep* rows) {
  // Set anew in each call: the jump target of the first call died when that call returned.
  if (setjmp(png_jmpbuf(png))) return false;
  if (rows == nullptr) {
    png_read_info(png, info);
    png_get_IHDR(png, info, &header->width, &header->height, &header->bit_depth, &header->colour_type, nullptr, nullptr,
                 nullptr);
    if (header->colour_type == PNG_COLOR_TYPE_PALETTE) png_get_PLTE(png, info, &header->palette, &header->palette_size);
    return true;
  }
  // Spreads 1-, 2- or 4-bit indices to one per byte, which the caller's rows of width bytes rely
  // on; 8-bit files have that form already.
  if (header->bit_depth < 8) png_set_packing(png);
  png_read_update_info(png, info);
  png_read_image(png, rows);
  // Reads on to the end of the file, so damage after the pixel data also counts as a failure.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

std::array<std::uint8_t, 16> PaletteRegisters(const pc::Machine& machine) {
  std::array<std::uint8_t, 16> regs{};
  for (int i = 0; i < 16; ++i) regs[static_cast<std::size_t>(i)] = machine.PaletteRegister(i);
  return regs;
}

bool WriteIndexedPng(const std::string& path, int width, int height, std::span<const std::uint8_t> indices,
                     const std::array<std::uint8_t, 16>& palette_registers, std::string* error) {
  // The sign tests come first, so a negative size never reaches the conversion to size_t. A 640 x
  // 350 picture needs exactly 224000 indices.
  if (width < 1 || height < 1 || indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    SetError(error, "image buffer does not match " + std::to_string(width) + " x " + std::to_string(height));
    return false;
  }
  // A copy, since libpng takes non-const rows and the indices are cut to four bits: 0x1F becomes
  // 15.
  std::vector<std::uint8_t> pixels(indices.begin(), indices.end());
  for (auto& p : pixels) p &= 15;
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[static_cast<std::size_t>(y)] = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  std::array<png_color, 16> colours{};
  for (std::size_t i = 0; i < 16; ++i) {
    const pc::Rgb c = pc::EgaColour(palette_registers[i]);
    colours[i] = png_color{c.r, c.g, c.b};
  }
  // Opened only after the size check, so a bad size leaves an existing file as it was; from here
  // on its old content is gone.
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    SetError(error, "cannot create " + path);
    return false;
  }
  if (!WriteRows(file.get(), nullptr, width, height, rows.data(), colours.data())) {
    SetError(error, "cannot write PNG data to " + path);
    return false;
  }
  // Buffered bytes may reach the disk only now, so a full disk can first show here. Releasing the
  // pointer keeps FileCloser from closing the file twice.
  if (std::fclose(file.release()) != 0) {
    SetError(error, "cannot finish writing " + path);
    return false;
  }
  return true;
}

std::string IndexedPngBytes(int width, int height, const std::uint8_t* indices, int stride,
                            const std::array<pc::Rgb, 16>& colours) {
  if (width < 1 || height < 1 || stride < width || indices == nullptr) return {};
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    // Source rows are stride apart, packed rows width apart: with width 8 and stride 10, row 2 is
    // read from offset 20 and stored at 16.
    const std::uint8_t* src = indices + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) row[x] = src[x] & 15;
    rows[static_cast<std::size_t>(y)] = row;
  }
  std::array<png_color, 16> palette{};
  for (std::size_t i = 0; i < 16; ++i) palette[i] = png_color{colours[i].r, colours[i].g, colours[i].b};
  std::string bytes;
  // After a failure the string may hold the start of a PNG, so an empty one is returned instead.
  if (!WriteRows(nullptr, &bytes, width, height, rows.data(), palette.data())) return {};
  return bytes;
}

bool WriteGraphicsPagePng(const std::string& path, const pc::GraphicsAdapter& graphics, int page, std::string* error) {
  return WriteIndexedPng(path, pc::GraphicsAdapter::kWidth, pc::GraphicsAdapter::kHeight, graphics.PagePixels(page),
                         PaletteRegisters(graphics.machine()), error);
}

std::optional<IndexedImage> ReadIndexedPng(const std::string& path, std::string* error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    SetError(error, "cannot open " + path);
    return std::nullopt;
  }
  unsigned char signature[8] = {};
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    SetError(error, path + " is not a PNG file");
    return std::nullopt;
  }
  PngMessage message;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Frees the read struct on every return below. It holds the addresses of both pointers and copes
  // with either being null; declared after file and message, it is destroyed before them.
  struct Done {
    png_structp* png;
    png_infop* info;
    ~Done() { png_destroy_read_struct(png, info, nullptr); }
  } done{&png, &info};
  if (info == nullptr) {
    SetError(error, "out of memory reading " + path);
    return std::nullopt;
  }
  png_init_io(png, file.get());
  // The signature check has consumed the first 8 bytes, so libpng must be told not to look for
  // them again.
  png_set_sig_bytes(png, 8);
  ReadHeader header;
  if (!ReadPart(png, info, &header, nullptr)) {
    SetError(error, path + " is damaged (" + message.text + ")");
    return std::nullopt;
  }
  if (header.colour_type != PNG_COLOR_TYPE_PALETTE) {
    SetError(error, path + " has no palette");
    return std::nullopt;
  }
  // A page is 640 x 350; anything far larger is no snapshot of ours.
  if (header.width == 0 || header.height == 0 || header.width > 8192 || header.height > 8192) {
    SetError(error, path + " has an unexpected size");
    return std::nullopt;
  }
  IndexedImage image;
  image.width = static_cast<int>(header.width);
  image.height = static_cast<int>(header.height);
  for (int i = 0; i < header.palette_size; ++i)
    image.colours.push_back(pc::Rgb{header.palette[i].red, header.palette[i].green, header.palette[i].blue});
  // Must keep its size while the rows point into it. The limits above hold it to 8192 x 8192, or
  // 67108864 bytes.
  image.indices.assign(static_cast<std::size_t>(header.width) * header.height, 0);
  std::vector<png_bytep> rows(header.height);
  for (png_uint_32 y = 0; y < header.height; ++y)
    rows[y] = image.indices.data() + static_cast<std::size_t>(y) * header.width;
  if (!ReadPart(png, info, &header, rows.data())) {
    SetError(error, path + " is damaged (" + message.text + ")");
    return std::nullopt;
  }
  return image;
}

}  // namespace host
