#include "runtime/file_stream.h"

#include "runtime/format.h"
#include "runtime/memory.h"

namespace {

// Formats into a new block (null when memory runs out); *length receives the text's length.
char* FormatToBlock(const char* format, va_list args, int* length)
{
    va_list measure;
    va_copy(measure, args);
    *length = FormatTextList(nullptr, 0, format, measure);
    va_end(measure);
    if (*length < 0) return nullptr;
    char* text = static_cast<char*>(AllocateBlock((size_t)*length + 1));
    if (text) FormatTextList(text, (size_t)*length + 1, format, args);
    return text;
}

// The text with every "\n" as "\r\n", in a new block; *length is updated.
char* WithLineEnds(const char* text, int* length)
{
    int ends = 0;
    for (int i = 0; i < *length; ++i) ends += text[i] == '\n';
    char* out = static_cast<char*>(AllocateBlock((size_t)(*length + ends) + 1));
    if (!out) return nullptr;
    int o = 0;
    for (int i = 0; i < *length; ++i) {
        if (text[i] == '\n') out[o++] = '\r';
        out[o++] = text[i];
    }
    out[o] = 0;
    *length = o;
    return out;
}

// The formatted text as it goes into a text file, in a new block (null when memory runs out).
char* FormatLines(const char* format, va_list args, int* length)
{
    char* text = FormatToBlock(format, args, length);
    char* lines = text ? WithLineEnds(text, length) : nullptr;
    FreeBlock(text);
    return lines;
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

struct FileStream {
    HANDLE file;
    FileStreamMode mode;
    DWORD filled;   // bytes of the buffer read from the file
    DWORD at;       // the next of them to hand out
    unsigned char buffer[4096];
};

namespace {

int FillBuffer(FileStream* stream)
{
    stream->at = 0;
    stream->filled = 0;
    DWORD got = 0;
    if (!ReadFile(stream->file, stream->buffer, sizeof stream->buffer, &got, nullptr)) return 0;
    stream->filled = got;
    return got != 0;
}

}  // namespace

FileStream* OpenFileStream(const char* path, FileStreamMode mode)
{
    HANDLE file = mode == STREAM_APPEND_TEXT
                      ? CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr)
                      : CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    FileStream* stream = static_cast<FileStream*>(AllocateBlock(sizeof(FileStream)));
    if (!stream) {
        CloseHandle(file);
        return nullptr;
    }
    stream->file = file;
    stream->mode = mode;
    stream->filled = 0;
    stream->at = 0;
    return stream;
}

void CloseFileStream(FileStream* stream)
{
    if (!stream) return;
    CloseHandle(stream->file);
    FreeBlock(stream);
}

size_t ReadFileStream(FileStream* stream, void* to, size_t size)
{
    unsigned char* out = static_cast<unsigned char*>(to);
    size_t done = 0;
    while (done < size) {
        if (stream->at == stream->filled) {
            // A large rest goes straight from the file.
            if (size - done >= sizeof stream->buffer) {
                DWORD got = 0;
                DWORD want = size - done > 0x7FFFFFFF ? 0x7FFFFFFF : (DWORD)(size - done);
                if (!ReadFile(stream->file, out + done, want, &got, nullptr) || got == 0) break;
                done += got;
                continue;
            }
            if (!FillBuffer(stream)) break;
        }
        DWORD take = stream->filled - stream->at;
        if (take > size - done) take = (DWORD)(size - done);
        CopyBytes(out + done, stream->buffer + stream->at, take);
        stream->at += take;
        done += take;
    }
    return done;
}

int ReadStreamByte(FileStream* stream)
{
    if (stream->at == stream->filled && !FillBuffer(stream)) return -1;
    return stream->buffer[stream->at++];
}

long StreamPosition(FileStream* stream)
{
    DWORD position = SetFilePointer(stream->file, 0, nullptr, FILE_CURRENT);
    if (position == 0xFFFFFFFF || position > 0x7FFFFFFF) return -1;
    return (long)(position - (stream->filled - stream->at));
}

int SeekFileStream(FileStream* stream, long offset, FileStreamOrigin origin)
{
    stream->filled = 0;
    stream->at = 0;
    DWORD method = origin == STREAM_FROM_END ? FILE_END : FILE_BEGIN;
    if (origin == STREAM_FROM_START && offset < 0) return -1;
    return SetFilePointer(stream->file, offset, nullptr, method) == 0xFFFFFFFF ? -1 : 0;
}

int WriteStreamText(FileStream* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = 0;
    char* lines = FormatLines(format, args, &length);
    va_end(args);
    if (!lines) return -1;
    // Every append goes to the end as the file is then, after what others have written.
    DWORD written = 0;
    BOOL ok = SetFilePointer(stream->file, 0, nullptr, FILE_END) != 0xFFFFFFFF &&
              WriteFile(stream->file, lines, (DWORD)length, &written, nullptr) && written == (DWORD)length;
    FreeBlock(lines);
    return ok ? length : -1;
}

#else
// The packager tools' Linux build reads through the host's streams.
#include <stdio.h>

struct FileStream {
    FILE* file;
};

FileStream* OpenFileStream(const char* path, FileStreamMode mode)
{
    FILE* file = fopen(path, mode == STREAM_APPEND_TEXT ? "ab" : "rb");
    if (!file) return nullptr;
    FileStream* stream = static_cast<FileStream*>(AllocateBlock(sizeof(FileStream)));
    if (!stream) {
        fclose(file);
        return nullptr;
    }
    stream->file = file;
    return stream;
}

void CloseFileStream(FileStream* stream)
{
    if (!stream) return;
    fclose(stream->file);
    FreeBlock(stream);
}

size_t ReadFileStream(FileStream* stream, void* to, size_t size)
{
    return fread(to, 1, size, stream->file);
}

int ReadStreamByte(FileStream* stream)
{
    int c = fgetc(stream->file);
    return c == EOF ? -1 : c;
}

long StreamPosition(FileStream* stream)
{
    return ftell(stream->file);
}

int SeekFileStream(FileStream* stream, long offset, FileStreamOrigin origin)
{
    return fseek(stream->file, offset, origin == STREAM_FROM_END ? SEEK_END : SEEK_SET) == 0 ? 0 : -1;
}

int WriteStreamText(FileStream* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = 0;
    char* lines = FormatLines(format, args, &length);
    va_end(args);
    if (!lines) return -1;
    size_t written = fwrite(lines, 1, (size_t)length, stream->file);
    fflush(stream->file);
    FreeBlock(lines);
    return written == (size_t)length ? length : -1;
}
#endif
