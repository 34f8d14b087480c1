#include "bitmap_image.h"

#include <limits.h>
#include "runtime/file_stream.h"
#include "runtime/format.h"
#include "runtime/memory.h"

namespace {

const int kFileHeaderSize = 14;
const int kInfoHeaderSize = 40;
const int kColourCount = 256;
const int kColourTableSize = kColourCount * 4;

// The bitmap information block handed to the system: the header and all 256 colours.
struct BitmapInfo256 {
    BITMAPINFOHEADER header;
    RGBQUAD colours[kColourCount];
};

// How much of the file holds pixels, and how large the buffer handed to the system must be.
struct PixelArea {
    unsigned long readBytes;     // the header's image size, or the size the rows take when it is 0
    unsigned long bufferBytes;   // at least what the system reads for the width and height
};

// False when the width and height describe no picture, or the area is absurd (above
// BITMAP_MAX_IMAGE_SIZE, overflow included). The rows are the width rounded up to 4 bytes;
// the buffer is never smaller than the rows need, whatever the header's image size says.
bool MeasurePixelArea(const BITMAPINFOHEADER& header, PixelArea* area)
{
    long long width = header.biWidth;
    long long height = header.biHeight < 0 ? -(long long)header.biHeight : (long long)header.biHeight;
    if (width < 1 || height < 1) return false;
    long long rows = height * ((width + 3) / 4 * 4);   // both at most 2^31: no overflow in 64 bits
    if (rows > (long long)BITMAP_MAX_IMAGE_SIZE || header.biSizeImage > BITMAP_MAX_IMAGE_SIZE) return false;
    area->readBytes = header.biSizeImage ? header.biSizeImage : (unsigned long)rows;
    area->bufferBytes = area->readBytes > (unsigned long)rows ? area->readBytes : (unsigned long)rows;
    return true;
}

// Bytes left from the current position to the end of the file; the largest value when the
// file cannot tell (the read itself then decides).
unsigned long BytesLeft(FileStream* file)
{
    long position = StreamPosition(file);
    if (position < 0 || SeekFileStream(file, 0, STREAM_FROM_END) != 0) return (unsigned long)-1;
    long end = StreamPosition(file);
    if (SeekFileStream(file, position, STREAM_FROM_START) != 0 || end < position) return (unsigned long)-1;
    return (unsigned long)(end - position);
}

// Reads the two headers as they are laid out on disk: 14 bytes, then 40 whatever the header
// size field says.
bool ReadHeaders(FileStream* file, unsigned char fileHeader[kFileHeaderSize], BITMAPINFOHEADER* info, bool* fileHeaderRead)
{
    *fileHeaderRead = ReadFileStream(file, fileHeader, kFileHeaderSize) == (size_t)kFileHeaderSize;
    if (!*fileHeaderRead) return false;
    return ReadFileStream(file, info, kInfoHeaderSize) == (size_t)kInfoHeaderSize;
}

}  // namespace

CBitmapImage::CBitmapImage() : m_fileName(), m_memoryDC(), m_bitmap(), m_width(), m_height(), m_previous() {}

CBitmapImage::CBitmapImage(const char* fileName) : CBitmapImage()
{
    if (fileName) lstrcpynA(m_fileName, fileName, sizeof m_fileName);
}

CBitmapImage::~CBitmapImage() { Release(); }

void CBitmapImage::Release()
{
    if (m_memoryDC) {
        SelectObject(m_memoryDC, m_previous);
        DeleteDC(m_memoryDC);
    }
    if (m_bitmap) DeleteObject(m_bitmap);
    m_memoryDC = nullptr;
    m_bitmap = nullptr;
    m_previous = nullptr;
}

int CBitmapImage::LoadBitmap(HDC dc)
{
    // What a failure part-way holds is released on the way out; width and height stay.
    FileStream* file = nullptr;
    BitmapInfo256* info = nullptr;
    unsigned char* bits = nullptr;
    const char* failure = nullptr;
    do {
        Release();
        file = OpenFileStream(m_fileName, STREAM_READ);
        if (!file) { failure = "LoadBitmap: could not open file %s.\n"; break; }
        unsigned char fileHeader[kFileHeaderSize];
        BITMAPINFOHEADER header;
        bool fileHeaderRead;
        bool headersRead = ReadHeaders(file, fileHeader, &header, &fileHeaderRead);
        if (!fileHeaderRead) { failure = "LoadBitmap: could not read BITMAPFILEHEADER from %s.\n"; break; }
        if (fileHeader[0] != 'B' || fileHeader[1] != 'M') {
            failure = "LoadBitmap: could not find 'BM' in the header of %s.\n";
            break;
        }
        if (!headersRead) { failure = "LoadBitmap: could not read BITMAPINFOHEADER from %s.\n"; break; }
        if (header.biBitCount != 8) { failure = "LoadBitmap: %s is not 8-bit.\n"; break; }
        if (header.biCompression != BI_RGB) {
            failure = "LoadBitmap: %s is compressed ( not windows RGB-encoded ).\n";
            break;
        }
        m_width = header.biWidth;
        m_height = header.biHeight == INT_MIN ? INT_MAX : (header.biHeight < 0 ? -(int)header.biHeight : (int)header.biHeight);
        PixelArea area = {};
        bool areaValid = MeasurePixelArea(header, &area);
        if (areaValid) header.biSizeImage = area.readBytes;

        info = (BitmapInfo256*)AllocateZeroedBlock(1, sizeof *info);
        if (!info) { failure = "LoadBitmap: could not malloc BITMAPINFO for %s.\n"; break; }
        if (ReadFileStream(file, info->colours, kColourTableSize) != (size_t)kColourTableSize) {
            failure = "LoadBitmap: could not read the 256-color palette from %s.\n";
            break;
        }
        // Only 40 header bytes and 256 colours are in the block: the system must not look for
        // a longer header or more colours than that.
        info->header = header;
        info->header.biSize = sizeof(BITMAPINFOHEADER);
        if (info->header.biClrUsed > (DWORD)kColourCount) info->header.biClrUsed = kColourCount;

        if (!areaValid) { failure = "LoadBitmap: could not new bits for %s.\n"; break; }
        // A stated size the file cannot hold fails as the read would, without the allocation.
        if (area.readBytes > BytesLeft(file)) { failure = "LoadBitmap: could not read bits from %s.\n"; break; }
        bits = (unsigned char*)AllocateZeroedBlock(area.bufferBytes, 1);
        if (!bits) { failure = "LoadBitmap: could not new bits for %s.\n"; break; }
        if (ReadFileStream(file, bits, area.readBytes) != area.readBytes) {
            failure = "LoadBitmap: could not read bits from %s.\n";
            break;
        }
        CloseFileStream(file);
        file = nullptr;

        m_bitmap = CreateDIBitmap(dc, &info->header, CBM_INIT, bits, (BITMAPINFO*)info, DIB_RGB_COLORS);
        if (!m_bitmap) { failure = "LoadBitmap: could not CreateDIBitmap for %s.\n"; break; }
        m_memoryDC = CreateCompatibleDC(dc);
        if (!m_memoryDC) { failure = "LoadBitmap: could not CreateCompatibleDC for %s.\n"; break; }
        m_previous = SelectObject(m_memoryDC, m_bitmap);
        if (!m_previous || m_previous == HGDI_ERROR) {
            m_previous = nullptr;
            failure = "LoadBitmap: could not SelectBitmap for %s.\n";
            break;
        }
    } while (false);

    if (file) CloseFileStream(file);
    FreeBlock(bits);
    FreeBlock(info);
    if (!failure) return 1;
    if (m_memoryDC && !m_previous) {
        DeleteDC(m_memoryDC);
        m_memoryDC = nullptr;
    }
    Release();
    return LogBitmapError(failure, m_fileName);
}

int CBitmapImage::Draw(HDC dc, int x, int y)
{
    if (!m_memoryDC) return 0;
    return BitBlt(dc, x, y, m_width, m_height, m_memoryDC, 0, 0, SRCCOPY) ? 1 : 0;
}

HPALETTE CreatePaletteFromBitmap(const char* fileName)
{
    FileStream* file = OpenFileStream(fileName, STREAM_READ);
    if (!file) return nullptr;
    unsigned char fileHeader[kFileHeaderSize];
    BITMAPINFOHEADER header;
    bool fileHeaderRead;
    RGBQUAD colours[kColourCount];
    PixelArea area;
    // The pixels are not used, but a file that ends before them gives no palette.
    bool complete = ReadHeaders(file, fileHeader, &header, &fileHeaderRead) &&
                    ReadFileStream(file, colours, kColourTableSize) == (size_t)kColourTableSize &&
                    MeasurePixelArea(header, &area) && area.readBytes <= BytesLeft(file);
    CloseFileStream(file);
    if (!complete) return nullptr;

    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[kColourCount];
    } palette;
    palette.version = 0x300;
    palette.count = kColourCount;
    for (int i = 0; i < kColourCount; ++i) {
        palette.entries[i].peRed = colours[i].rgbRed;
        palette.entries[i].peGreen = colours[i].rgbGreen;
        palette.entries[i].peBlue = colours[i].rgbBlue;
        palette.entries[i].peFlags = 0;
    }
    return CreatePalette((LOGPALETTE*)&palette);
}

int LogBitmapError(const char* format, const char* name)
{
    static char logPath[MAX_PATH + 32];
    if (!logPath[0]) {
        char windows[MAX_PATH];
        UINT length = GetWindowsDirectoryA(windows, sizeof windows);
        if (length == 0 || length >= sizeof windows) lstrcpyA(windows, "c:\\windows");
        FormatText(logPath, sizeof logPath, "%s\\desktop\\bmperror.log", windows);
    }
    FileStream* log = OpenFileStream(logPath, STREAM_APPEND_TEXT);
    if (!log) return 0;
    WriteStreamText(log, format, name);
    CloseFileStream(log);
    return 0;
}
