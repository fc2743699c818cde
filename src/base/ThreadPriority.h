#pragma once

// Work that runs beside the window (decoding the rest of a large file,
// loading a dictionary) lowers its own thread's priority first: on a machine
// of few cores it then takes what the window's thread and the display server
// leave, so that it never delays a paint or a key, and it still has a whole
// core when nothing else wants one.
void LowerThisThreadsPriority();
