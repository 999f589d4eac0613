// The disk messages shared by the structure file and the program file.
#pragma once

#include <string_view>

namespace builder {

// When the file exists, asks whether to overwrite it; false when the answer
// is N (either case). True at once when the file does not exist.
bool ConfirmOverwrite(std::string_view fileName);
void ShowCannotCreate(std::string_view fileName);
// Refuses a name that stands for a pipe, a device or a socket, which a save
// would otherwise replace, with a message naming it. True when refused.
bool RefuseSpecialFile(std::string_view fileName);
void ShowWriteError(std::string_view fileName);

}  // namespace builder
