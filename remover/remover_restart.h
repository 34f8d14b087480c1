// Asks Windows to restart the computer.
#pragma once

// On Windows NT the process first enables its shutdown privilege, without which the request
// is refused. Returns the system's answer (non-zero when the request was accepted).
int RequestSystemRestart();
