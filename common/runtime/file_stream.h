// Buffered reading of a file, and appending of text lines to one, for the few places that
// read or write a file as a stream (the string table, the pictures, the picture error log).
// Reading is byte for byte, without line-end conversion. Appended text is written as text:
// every "\n" goes to the file as "\r\n", as the system's own text files have their lines.
#pragma once
#include <stddef.h>

struct FileStream;

enum FileStreamMode {
    STREAM_READ = 0,          // an existing file, read from its start
    STREAM_APPEND_TEXT = 1,   // made when missing; every write goes at its end
};

enum FileStreamOrigin {
    STREAM_FROM_START = 0,
    STREAM_FROM_END = 2,
};

// Null when the file cannot be opened (or memory runs out). Others may read and write the
// file meanwhile.
FileStream* OpenFileStream(const char* path, FileStreamMode mode);
// Ends the stream; null is ignored.
void CloseFileStream(FileStream* stream);

// Bytes read into to, at most size; fewer at the end of the file or on an error.
size_t ReadFileStream(FileStream* stream, void* to, size_t size);
// The next byte (0 to 255), or -1 at the end of the file or on an error.
int ReadStreamByte(FileStream* stream);
// The reading position, or -1 when the file cannot tell.
long StreamPosition(FileStream* stream);
// Moves the reading position to offset from the origin; 0 when done, -1 when not.
int SeekFileStream(FileStream* stream, long offset, FileStreamOrigin origin);

// Appends the formatted text (as FormatText formats it); the bytes written, or -1 when the
// write failed.
int WriteStreamText(FileStream* stream, const char* format, ...);
