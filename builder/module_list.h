// The Create menu: the module list box and the editors of module names and
// types, the selection of a module for further definition, and its help.
#pragma once

#include <cstdint>

namespace builder {

// The Create command; returns when the user quits the menu.
void DefineProgramStructure();
// Redraws the module list box and refreshes the menu's module count.
void ShowModuleList();
// The number of defined modules as the Create menu last counted them.
std::int16_t CurrentModuleCount();
// Adds, renames and deletes modules; leaves the new count in count.
void EditModuleNames(std::int16_t& count);
// Gives the modules their types with S, F and M.
void EditModuleTypes(std::int16_t count);
// Asks for a function's result type; sets moduleType to 3..10.
void ChooseFunctionType(std::int16_t& moduleType);
// Picks a module and opens the module detail editor on it.
void SelectModule(std::int16_t count);
void ShowStructureHelp();

}  // namespace builder
