// Counts the program's allocations while a test asks it to: the test
// binary's operator new goes through it.
#pragma once

// Starts counting from zero; the count of allocations since.
void StartCountingAllocations();
int StopCountingAllocations();
