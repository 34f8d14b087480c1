// The texts the library writes into its callers' 260-byte buffers.
#pragma once

extern const char kNotDetected[];   // "Not Detected"

// Copies the text, cut to fit the buffer with its terminating zero.
void WriteInfoText(char* buffer, const char* text);
// Writes a decimal number.
void WriteInfoNumber(char* buffer, int number);
