// The variable declaration editor of one module, on display page 1: names,
// FORTRAN types, usages and descriptions of up to 50 variables in a list of
// 32 rows that scrolls.
#pragma once

#include <cstdint>

#include "builder/model.h"

namespace builder {

inline constexpr int VariableListRows = 32;

// The Variables command; returns to page 0 when the user quits.
void DeclareVariables(ModuleRecord& record);
// Pads every slot name to 20 characters, moves the variables in use to the
// front in their order and returns their number.
std::int16_t CompactVariableList(ModuleRecord& record);
// Writes slot `slot` on list row `row` (screen row row + 10), columns 2..79;
// the caller's window is kept.
void ShowVariableRow(const ModuleRecord& record, int slot, int row);

// The list editors. Each starts on slot 1 of an unscrolled list and ends
// with Home, drawing the list again from slot 1. While a list scrolls, every
// column of it stays in step and the instruction box stays where it is.
void EditVariableNames(ModuleRecord& record, std::int16_t& count);
void EditVariableTypes(ModuleRecord& record, std::int16_t count);
void EditVariableUsage(ModuleRecord& record, std::int16_t count);
void EditVariableDescriptions(ModuleRecord& record, std::int16_t count);
void ShowVariableHelp();

}  // namespace builder
