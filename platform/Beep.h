// The system beep, behind one function so that tests can count the beeps a
// command sounds.
#pragma once

void Beep();

// Beeps sounded since the program started.
int BeepCount();
