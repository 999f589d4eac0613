// Indexed PNG files of graphics pages, for snapshot and golden tests and for
// terminals that take PNG images: a buffer of palette indices with the 16
// EGA colours that the palette registers select.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/graphics.h"

namespace host {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // width x height, row by row
  std::vector<pc::Rgb> colours;       // the file's palette
};

// Writes width x height palette indices (0-15) as a palette PNG whose
// colour i is pc::EgaColour(palette_registers[i]). False (with a message in
// *error when given) if the buffer does not fit or the file cannot be written.
bool WriteIndexedPng(const std::string& path, int width, int height, std::span<const std::uint8_t> indices,
                     const std::array<std::uint8_t, 16>& palette_registers, std::string* error = nullptr);

// The same PNG in memory, from indices rows stride pixels apart, with the
// palette given as colours; empty when the sizes are bad.
std::string IndexedPngBytes(int width, int height, const std::uint8_t* indices, int stride,
                            const std::array<pc::Rgb, 16>& colours);

// One page of the graphics adapter in the colours its machine shows now.
bool WriteGraphicsPagePng(const std::string& path, const pc::GraphicsAdapter& graphics, int page,
                          std::string* error = nullptr);

// The palette registers of a machine, for WriteIndexedPng.
std::array<std::uint8_t, 16> PaletteRegisters(const pc::Machine& machine);

// Reads a palette PNG back with its indices as stored; nothing (and a
// message in *error) for a missing or damaged file or one without a palette.
std::optional<IndexedImage> ReadIndexedPng(const std::string& path, std::string* error = nullptr);

}  // namespace host
