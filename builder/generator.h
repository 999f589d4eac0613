// The FORTRAN source generator: for every defined module a header with its
// argument list, a 72-column comment box, IMPLICIT, EXTERNAL and type
// declarations and the closing statements; every line ends with CR LF. The
// text is built in memory; writing it to the program file is done elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builder/model.h"

namespace builder {

inline constexpr int SourceLineWidth = 72;

// True for the bytes that the generated source may hold in text taken from
// the model: printable ASCII, 32..126. Every other byte is written as a blank.
bool IsPrintableAscii(unsigned char byte);
// A copy of the template with the text written over it from the 1-based
// column on; characters beyond the template's end are dropped.
std::string OverlayText(std::string_view templateText, std::string_view text, int column);
// Deletes every blank among the first n character positions.
std::string RemoveBlanks(std::string_view text, int n);
// Deletes the first parenthesised group: from the first "(" up to and
// including the next ")", or to the end when no ")" follows.
std::string StripDimensions(std::string_view name);
// A permutation (0-based indices) that orders the names by character code,
// shorter first when one is a prefix of the other; the exchange sort keeps
// the order in which equal names leave it.
std::vector<int> SortByName(const std::vector<std::string>& names);

// Appends one module's text to out. Reads the record, the table's entry names
// and the author and date fields of the state; changes nothing.
void GenerateModuleSource(const ModuleRecord& record, const BuilderState& state, std::string& out);

// The positions 1..n in the order in which the modules are written: the main
// module, the modules it calls, the modules called by the others, the rest.
std::vector<int> EmissionOrder(const ModuleTable& table, int n);

// Compacts the table and returns the whole program file's text.
std::string GenerateProgramSource(BuilderState& state);

}  // namespace builder
