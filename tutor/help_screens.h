// The tutorial's text screens: the introduction shown once at start-up and
// the help of the main level and of the Learn level.
#pragma once

namespace tutor {

// Waits for a key; leaves the whole screen cleared white on blue.
void ShowIntroduction();
// Waits for a key; puts back the rows it covered. After a failed launch of
// the simulation program its memory advice is shown in warning colours.
void ShowMainHelp();
// Waits for a key; leaves rows 6-25 cleared white on blue.
void ShowLearnHelp();

}  // namespace tutor
