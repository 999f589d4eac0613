// stubsmith's start-up dialogue: the introduction, the author's name and
// office symbol, the date, and the module store sized to free memory.
#pragma once

#include <string>
#include <string_view>

#include "ui/fixed_string.h"

namespace builder {

// The introduction screen; waits for a key.
void ShowBuilderIntroduction();
// Asks for the name and the office symbol until each is confirmed with Y,
// then takes the date from the system.
void AskUserIdentity(ui::FixedString<78>& userName, ui::FixedString<78>& officeSymbol, ui::FixedString<78>& dateText);
// Upper-cases the text, except a lower-case x immediately followed by a digit
// (a hexadecimal prefix such as x1F).
void UpcaseExceptHexPrefix(ui::FixedString<78>& text);
std::string UpcaseExceptHexPrefix(std::string_view text);
// Month/day/year in decimal without leading zeros: 3/7/1991.
std::string FormatDate(int year, int month, int day);
// Start-up values of the builder state and the module store; reports how
// many modules fit, or ends the program when not one does.
void SetUpModuleStore();

}  // namespace builder
