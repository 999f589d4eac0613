#include "builder/disk_menu.h"

#include <algorithm>
#include <utility>

#include "builder/model.h"
#include "builder/structure_file.h"
#include "ui/boxes.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace builder {

using namespace ui;

namespace {

constexpr std::string_view kEditPrompt = " Edit using Edit Keys  Hit <RETURN> or <HOME> when Done or <CTRL-X> to Abort";

// The whole path of the current directory as the system last gave it;
// currentDirectory holds what the status box shows of it.
std::string fullDirectory;

void RefreshCurrentDirectory() {
  // A directory removed under the program has no path any more: the last
  // one known stays on show.
  if (auto path = host::Dirs().CurrentDirectory()) fullDirectory = std::move(*path);
  State().currentDirectory = DirectoryDisplayText(fullDirectory);
}

// Changes to a directory entry as the PC's disk system took it: a drive
// letter and colon select that drive first, and an entry of only those two
// characters changes nothing else.
bool ChangeToEntry(std::string_view entry) {
  host::DirectoryService& dirs = host::Dirs();
  if (host::HasDrivePrefix(entry)) {
    dirs.SelectDrive(entry[0]);
    if (entry.size() == 2) return true;
  }
  return dirs.ChangeDirectory(entry);
}

// Goes back to the directory that was current before a failed change. When
// that directory is gone too, the program says so and stays where it is.
void ChangeBack(const std::string& previous) {
  if (host::Dirs().ChangeDirectory(previous)) return;
  Beep();
  WriteCentred(2, " The Previous Directory is Gone...  Staying Where I Am.  Hit any key... ");
  ReadKey();
}

// The first line of a listing, at most width characters: the directory,
// " has ", the free kilobytes and "K bytes of Free Space". A directory too
// long for that is shown by its end after the cut mark, so that the figure
// always shows whole.
std::string ListingHeader(std::string_view directory, std::uint64_t kilobytes, int width) {
  const std::string space = " has " + std::to_string(kilobytes) + "K bytes of Free Space";
  const std::size_t room = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (directory.size() + space.size() <= room) return std::string(directory) + space;
  // The figure stays whole; the directory keeps its end, after the mark.
  const std::size_t keep = room > space.size() + 1 ? room - space.size() - 1 : 0;
  return std::string(1, DirectoryCutMark) +
         std::string(directory.substr(directory.size() - std::min(keep, directory.size()))) + space;
}

}  // namespace

std::string DirectoryDisplayText(std::string_view path) {
  if (path.size() <= DirectoryFieldWidth) return std::string(path);
  std::string shown(1, DirectoryCutMark);
  shown += path.substr(path.size() - (DirectoryFieldWidth - 1));
  return shown;
}

void ShowIOStatus() {
  DrawBox(1, 5, 80, 13);
  MoveCursor(30, 5);
  ReverseVideo();
  Write(" Current I/O Status ");
  NormalVideo();
  MoveCursor(2, 7);
  Write("Default Drive  > ");
  MoveCursor(2, 9);
  Write("Program File   > ");
  MoveCursor(2, 11);
  Write("Structure File > ");
  RefreshCurrentDirectory();
  const BuilderState& state = State();
  MoveCursor(19, 7);
  Write(state.currentDirectory);
  MoveCursor(19, 9);
  Write(state.programFileName);
  MoveCursor(19, 11);
  Write(state.structureFileName);
}

void DiskMenu() {
  SelectTextPage(1);
  ClearWindow();
  DrawExplanationBox();
  ShowIOStatus();
  CommandBar bar;
  BuildCommandBar(bar, 14, 2, {" <N>ame ", " <R>ead ", " <W>rite ", " <D>rive ", " <G>et Dir ", " <Q>uit "},
                  {"Name Structure Definition File for Disk Access", "Read Structure Definition File from Disk",
                   "Write Structure Definition File to Disk", "Change Default Drive/Directory",
                   "Show Current Directory", "Return to I/O Menu"});
  DrawCommandBar(bar);
  std::int16_t selection = 1;
  for (;;) {
    RunCommandBar(bar, 2, selection);
    const char hotkey = bar.Hotkey(selection);
    if (hotkey == 'Q') break;
    switch (hotkey) {
      case 'N':
        EditStructureFileName();
        break;
      case 'R':
        ReadStructureFile();
        break;
      case 'W':
        WriteStructureFile();
        break;
      case 'D':
        ChangeDirectory(18);
        break;
      case 'G':
        ListDirectory(18);
        break;
      default:
        break;
    }
  }
  SelectTextPage(0);
}

void EditStructureFileName() {
  WriteCentred(2, kEditPrompt);
  ShowLineEditKeys(18, 20);
  EditLine(State().structureFileName, 60, 11, 19);
  MoveCursor(1, 18);
  ClearToWindowEnd();
}

void ChangeDirectory(int firstRow) {
  BuilderState& state = State();
  WriteCentred(2, kEditPrompt);
  MoveCursor(1, firstRow);
  ClearToWindowEnd();
  ShowLineEditKeys(firstRow + 1, 20);
  FixedString<64> entry = state.currentDirectory;
  EditLine(entry, 60, 7, 19);
  MoveCursor(1, firstRow);
  ClearToWindowEnd();

  // The entry left as shown names the current directory, whose whole path
  // may be longer than the field.
  const std::string previous = fullDirectory;
  const std::string target = entry == state.currentDirectory ? fullDirectory : entry.str();
  if (!ChangeToEntry(target)) {
    Beep();
    WriteCentred(2, " That Directory does not Exist... Should I Create It? (Y or <N>) ");
    const KeyCode key = ReadKey();
    if (key == 'Y' || key == 'y') {
      if (host::Dirs().CreateDirectory(target)) {
        // Made at the user's word: that is where the user means to work.
        ChangeToEntry(target);
      } else {
        Beep();
        WriteCentred(2, " I Can't create it. Invalid Drive or Syntax. Hit any key to Continue... ");
        ReadKey();
        ChangeBack(previous);
      }
    } else {
      ChangeBack(previous);
    }
  }
  ClearArea(19, 7, 79, 7);
  RefreshCurrentDirectory();
  Write(state.currentDirectory);
}

std::string ReadConsoleLine() {
  // Plain names, not a structured binding: the lambda below captures them.
  const std::pair<int, int> cursor = GetCursor();
  const int column = cursor.first;
  const int row = cursor.second;
  const TextWindow& w = Window();
  const int room = std::max(0, w.right - (w.left + column - 1));
  std::string line;
  const auto erase = [&](std::size_t keep) {
    while (line.size() > keep) {
      line.pop_back();
      MoveCursor(column + static_cast<int>(line.size()), row);
      Write(" ");
    }
    MoveCursor(column + static_cast<int>(line.size()), row);
  };
  for (;;) {
    const KeyCode key = ReadKey();
    if (key == kc::kEnter) return line;
    if (key == kc::kBackSpace) {
      if (!line.empty()) erase(line.size() - 1);
    } else if (key == kc::kEsc) {
      erase(0);
    } else if (IsTextKey(key)) {
      if (static_cast<int>(line.size()) < room) {
        line.push_back(static_cast<char>(key));
        WriteChar(static_cast<std::uint8_t>(key));
      } else {
        Beep();
      }
    }
  }
}

void ListDirectory(int firstRow) {
  int page = 1;
  WriteCentred(2, " Enter Mask (eg. *.FOR) or hit <Return> for all files ");
  RestoreCursor();
  InsertCursor();
  std::string mask = ReadConsoleLine().substr(0, 12);
  if (mask.empty()) mask = "*.*";
  DirectoryNames names;
  int count = 0;
  DirectorySearch search;
  bool more = false;
  do {
    HideCursor();
    FindDirectoryPage(mask, DirectoryPageSize, page, names, count, search);
    more = count == DirectoryPageSize;
    SortFileNames(names, count);
    ShowDirectoryPage(names, count, page, firstRow);
    if (page == 1 && search && search->Failed()) {
      Beep();
      MoveCursor(2, 3);
      Write("Can Not Read This Directory");
    }
    if (more) {
      ++page;
      Beep();
      WriteCentred(15, " There's More... Hit Any Key to See More");
      ReadKey();
    }
  } while (more);
  SetFullWindow();
}

void FindDirectoryPage(std::string_view mask, int maxCount, int page, DirectoryNames& names, int& count,
                       DirectorySearch& search) {
  count = 0;
  for (;;) {
    if (page == 1 && count == 0) search = host::Dirs().StartSearch(mask);
    std::optional<std::string> name;
    if (search) name = search->Next();
    if (!name) return;
    names[static_cast<std::size_t>(count)] = *name;
    ++count;
    if (count >= maxCount || count >= DirectoryPageSize) return;
  }
}

void SortFileNames(DirectoryNames& names, int count) {
  for (int i = 0; i < count - 1; ++i) {
    for (int j = i + 1; j < count; ++j) {
      auto& a = names[static_cast<std::size_t>(i)];
      auto& b = names[static_cast<std::size_t>(j)];
      // Character codes compare unsigned; a prefix is the smaller name.
      if (a.view().compare(b.view()) > 0) std::swap(a, b);
    }
  }
}

void ShowDirectoryPage(const DirectoryNames& names, int count, int page, int firstRow) {
  static constexpr int kColumns[5] = {2, 16, 30, 44, 58};
  const auto name = [&](int i) { return names[static_cast<std::size_t>(i)].view(); };
  const int fullRows = count / 5;
  const int left = count % 5;
  if (page == 1) {
    MoveCursor(1, firstRow);
    ClearToWindowEnd();
    const int lines = count < DirectoryPageSize ? count / 5 + 1 : 13;
    OpenBox(5, firstRow + 1, 76, firstRow + 4 + lines);
    MoveCursor(2, 1);
    const TextWindow& w = Window();
    ConsoleOutput.WriteLn(ListingHeader(State().currentDirectory.view(), FreeKilobytes(0), w.right - w.left));
    for (int r = 1; r <= fullRows; ++r) {
      for (int c = 0; c < 5; ++c) {
        MoveCursor(kColumns[c], r + 2);
        Write(name((r - 1) * 5 + c));
      }
    }
    for (int c = 0; c < left; ++c) {
      MoveCursor(kColumns[c], fullRows + 3);
      Write(name(fullRows * 5 + c));
    }
    return;
  }
  MoveCursor(1, 15);
  ClearToLineEnd();
  for (int r = 0; r < fullRows; ++r) {
    for (int c = 0; c < 5; ++c) {
      MoveCursor(kColumns[c], 15);
      Write(name(r * 5 + c));
    }
    ScrollWindowUp(1);
  }
  for (int c = 0; c < left; ++c) {
    MoveCursor(kColumns[c], 15);
    Write(name(fullRows * 5 + c));
  }
}

std::uint64_t FreeKilobytes(int) { return host::Dirs().FreeBytes().value_or(0) / 1024; }

}  // namespace builder
