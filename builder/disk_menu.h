// The Disk menu and the services it shares with the Program menu: the
// " Current I/O Status " box, the file-name and directory editors, and the
// paged listing of the current directory with its free space.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/dirs.h"
#include "ui/fixed_string.h"

namespace builder {

// One page of a directory listing.
inline constexpr int DirectoryPageSize = 60;
using DirectoryNames = std::array<ui::FixedString<12>, DirectoryPageSize>;
// The state of one directory search, created for the first page of a
// listing and continued for the following ones.
using DirectorySearch = std::unique_ptr<host::DirectorySearch>;

// The longest directory text the status box shows; a longer path is shown
// by its end, after a mark of the cut.
inline constexpr std::size_t DirectoryFieldWidth = 60;
inline constexpr char DirectoryCutMark = '\xAE';  // code page 437 "«"

// The Create menu's <D>isk command, drawn on text page 1.
void DiskMenu();
// Draws the status box and refreshes currentDirectory from the system.
void ShowIOStatus();
// The Disk menu's <N>ame: edits structureFileName in the status box.
void EditStructureFileName();
// The <D>rive command: edits and changes the current directory, offering to
// create one that does not exist. The screen from firstRow down holds the
// edit keys box meanwhile.
void ChangeDirectory(int firstRow);
// The <G>et Dir command: asks for a mask and lists the matching files page
// by page in a box from firstRow + 1 down.
void ListDirectory(int firstRow);
void FindDirectoryPage(std::string_view mask, int maxCount, int page, DirectoryNames& names, int& count,
                       DirectorySearch& search);
void SortFileNames(DirectoryNames& names, int count);
void ShowDirectoryPage(const DirectoryNames& names, int count, int page, int firstRow);
// Free space in kilobytes of a drive (0 the default drive, 1 A, 2 B, ...).
std::uint64_t FreeKilobytes(int drive);

// The path as the status box shows it: whole up to DirectoryFieldWidth
// characters, else the mark and its last characters.
std::string DirectoryDisplayText(std::string_view path);
// The console's line input at the cursor: characters echoed up to the
// column before the window's right edge, BackSpace erases, Esc clears the
// line, Enter ends it.
std::string ReadConsoleLine();

}  // namespace builder
