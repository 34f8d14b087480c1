// File streams against the C library's: the same bytes read whole, byte by byte and after a
// seek, and appended text lines written with the same line ends as a text-mode append.
#include <doctest/doctest.h>
#include <stdio.h>
#include <string>

#include "runtime/file_stream.h"
#include "test_util.h"

namespace {

// Since 31 is odd, the low byte of i * 31 takes all 256 values within each run of 256, and the
// shifted index changes the pattern from one run to the next: byte 0 is 0 and byte 256 is 1. A
// block that is repeated, skipped or swapped therefore shows in the comparison.
std::string Bytes(size_t size)
{
    std::string bytes(size, 0);
    for (size_t i = 0; i < size; ++i) bytes[i] = (char)((i * 31) ^ (i >> 8));
    bytes[size / 2] = '\r';
    bytes[size / 2 + 1] = '\n';
    bytes[size / 3] = 0x1A;   // the old end-of-text mark is only a byte to a binary read
    return bytes;
}

}  // namespace

TEST_CASE("a stream reads every byte of a file, however it is read")
{
    std::string dir = testutil::FreshDir("runtime_stream");
    // The sizes lie just below, at and just above 4096, where a buffered reader is likely to go
    // wrong at a block's edge, besides an empty file, a single byte and a file of several blocks.
    for (size_t size : {(size_t)0, (size_t)1, (size_t)4095, (size_t)4096, (size_t)4097, (size_t)20000}) {
        CAPTURE(size);
        std::string path = dir + "\\file.bin";
        std::string bytes = Bytes(size);
        testutil::WriteFile(path, bytes);

        FileStream* stream = OpenFileStream(path.c_str(), STREAM_READ);
        REQUIRE(stream);
        std::string byByte;
        // The result is kept in an int so that a byte of 0xFF is not taken for the -1 at the end;
        // the pattern contains that byte.
        for (int c; (c = ReadStreamByte(stream)) != -1;) byByte += (char)c;
        CHECK(byByte == bytes);
        CHECK(StreamPosition(stream) == (long)size);

        // The stream has just reported its end, so this also checks that a seek makes it readable
        // again.
        CHECK(SeekFileStream(stream, 0, STREAM_FROM_START) == 0);
        CHECK(StreamPosition(stream) == 0);
        // A few bytes, then a read larger than the buffer, then the rest.
        std::string whole(size + 10, '?');
        size_t first = ReadFileStream(stream, &whole[0], size < 3 ? size : 3);
        // Asks for ten bytes more than the file has, so the read must come back short. With 4097
        // bytes the first read gives 3, and the second asks for 4104 and gets 4094.
        size_t second = ReadFileStream(stream, &whole[first], size + 10 - first);
        CHECK(first + second == size);
        CHECK(whole.substr(0, size) == bytes);
        CHECK(ReadStreamByte(stream) == -1);

        // Position and seeks as the C library reports them.
        FILE* file = fopen(path.c_str(), "rb");
        REQUIRE(file);
        for (long at : {0L, 1L, (long)size / 2, (long)size}) {
            CAPTURE(at);
            // Position 1 lies beyond the end of the empty file and is left out.
            if (at > (long)size) continue;
            CHECK(SeekFileStream(stream, at, STREAM_FROM_START) == fseek(file, at, SEEK_SET));
            // Both buffers start as zeros, so all three bytes can be compared even when the reads
            // near the end return fewer.
            char ours[3] = {}, theirs[3] = {};
            CHECK(ReadFileStream(stream, ours, 3) == fread(theirs, 1, 3, file));
            CHECK(std::string(ours, 3) == std::string(theirs, 3));
            CHECK(StreamPosition(stream) == ftell(file));
        }
        CHECK(SeekFileStream(stream, 0, STREAM_FROM_END) == fseek(file, 0, SEEK_END));
        CHECK(StreamPosition(stream) == ftell(file));
        fclose(file);
        CloseFileStream(stream);
    }
    CHECK(OpenFileStream((dir + "\\missing.bin").c_str(), STREAM_READ) == nullptr);
    // Closing a null stream must be harmless.
    CloseFileStream(nullptr);
}

TEST_CASE("appended text has the line ends of a text-mode append, after what the file held")
{
    std::string dir = testutil::FreshDir("runtime_append");
    std::string ours = dir + "\\ours.log", theirs = dir + "\\theirs.log";
    // The old text has no line end, so the first appended text must follow "no end" directly,
    // without a line break put in between.
    for (const std::string& path : {ours, theirs}) testutil::WriteFile(path, "kept\r\nno end");
    // Text mode puts a carriage return before each line feed, even where one is already there, so
    // the third format ends in two carriage returns and a line feed. The last format has no line
    // end and must not get one.
    const char* formats[] = {"LoadBitmap: could not open file %s.\n", "two\nlines %s\n", "crlf %s\r\n", "none %s"};
    for (const char* format : formats) {
        // The file is opened anew for each format, so every opening has to find the current end of
        // the file.
        FileStream* stream = OpenFileStream(ours.c_str(), STREAM_APPEND_TEXT);
        REQUIRE(stream);
        CHECK(WriteStreamText(stream, format, "C:\\pictures\\a.bmp") > 0);
        CloseFileStream(stream);
        FILE* file = fopen(theirs.c_str(), "a");
        REQUIRE(file);
        fprintf(file, format, "C:\\pictures\\a.bmp");
        fclose(file);
    }
    CHECK(testutil::ReadFile(ours) == testutil::ReadFile(theirs));
    // States the expected bytes outright, so the test does not rest on the comparison alone.
    CHECK(testutil::ReadFile(ours).find("a.bmp.\r\n") != std::string::npos);

    // A missing log is made.
    std::string fresh = dir + "\\fresh.log";
    FileStream* stream = OpenFileStream(fresh.c_str(), STREAM_APPEND_TEXT);
    REQUIRE(stream);
    CHECK(WriteStreamText(stream, "line %d\n", 1) == 8);
    CloseFileStream(stream);
    CHECK(testutil::ReadFile(fresh) == "line 1\r\n");
    // A missing file is made, but a missing folder is not.
    CHECK(OpenFileStream((dir + "\\no folder\\x.log").c_str(), STREAM_APPEND_TEXT) == nullptr);
}
