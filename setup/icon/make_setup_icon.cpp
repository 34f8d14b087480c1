// Draws setup's program icon and writes it as an .ico file: a 32 x 32 and a 16 x 16 image in
// the 16 standard colours (what Windows 95 shows), a blue arrow going down into an open box.
// The build runs it, so the repository holds the drawing instead of a picture file.
//   make_setup_icon OUTPUT.ico
#include <cstdio>
#include <vector>

namespace {

enum Colour { TRANSPARENT = -1, BLACK = 0, OLIVE = 3, NAVY = 4, GREY = 8, BLUE = 12, YELLOW = 11, WHITE = 15 };

// The 16 colours of the standard VGA palette, as red, green, blue.
const unsigned char kPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0}, {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// The drawing on a 32 x 32 grid, y downwards.
int PixelAt(int x, int y)
{
    // The box: a yellow front with a dark outline, its open flaps above it.
    bool inBox = x >= 4 && x <= 27 && y >= 17 && y <= 29;
    bool boxEdge = inBox && (x == 4 || x == 27 || y == 17 || y == 29);
    bool leftFlap = y >= 13 && y <= 16 && x >= 4 + (16 - y) && x <= 10 + (16 - y);
    bool rightFlap = y >= 13 && y <= 16 && x <= 27 - (16 - y) && x >= 21 - (16 - y);
    // The arrow: a shaft from the top and a head that reaches into the box.
    bool shaft = x >= 13 && x <= 18 && y >= 1 && y <= 11;
    int half = 21 - y;   // the head narrows from 10 pixels each side at row 11 to 1 at row 20
    bool head = y >= 11 && y <= 20 && x >= 16 - half && x <= 15 + half;
    bool arrowEdge = (shaft && (x == 13 || x == 18 || y == 1)) ||
                     (head && (x == 16 - half || x == 15 + half || (y == 11 && (x < 13 || x > 18))));
    if (arrowEdge) return NAVY;
    if (shaft || head) return BLUE;
    if (boxEdge) return BLACK;
    if (inBox) return (y == 18 || x == 5) ? WHITE : (x >= 24 ? OLIVE : YELLOW);
    if (leftFlap || rightFlap) return (x + y) % 7 == 0 ? GREY : OLIVE;
    return TRANSPARENT;
}

void Put16(std::vector<unsigned char>& out, unsigned v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<unsigned char>& out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One icon image of the given size: the header (twice the height: colours, then mask), the
// palette, the 4-bit colour rows and the 1-bit mask rows, both bottom-up and 4-byte aligned.
std::vector<unsigned char> IconImage(int size)
{
    int colourRow = (size * 4 + 31) / 32 * 4, maskRow = (size + 31) / 32 * 4;
    std::vector<unsigned char> out;
    Put32(out, 40);
    Put32(out, size);
    Put32(out, size * 2);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);
    Put32(out, (colourRow + maskRow) * size);
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    for (const unsigned char* rgb : kPalette) {
        out.push_back(rgb[2]);
        out.push_back(rgb[1]);
        out.push_back(rgb[0]);
        out.push_back(0);
    }
    std::vector<unsigned char> colours(colourRow * size), mask(maskRow * size);
    for (int row = 0; row < size; ++row) {
        int y = size - 1 - row;
        for (int x = 0; x < size; ++x) {
            int c = PixelAt(x * 32 / size + 16 / size, y * 32 / size + 16 / size);
            if (c == TRANSPARENT) {
                mask[row * maskRow + x / 8] |= 0x80 >> (x % 8);
                c = 0;
            }
            colours[row * colourRow + x / 2] |= (x % 2 ? c : c << 4);
        }
    }
    out.insert(out.end(), colours.begin(), colours.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_setup_icon OUTPUT.ico\n");
        return 2;
    }
    const int sizes[] = {32, 16};
    std::vector<std::vector<unsigned char>> images;
    for (int size : sizes) images.push_back(IconImage(size));

    std::vector<unsigned char> file;
    Put16(file, 0);
    Put16(file, 1);   // an icon
    Put16(file, (unsigned)images.size());
    unsigned offset = 6 + 16 * (unsigned)images.size();
    for (size_t i = 0; i < images.size(); ++i) {
        file.push_back((unsigned char)sizes[i]);
        file.push_back((unsigned char)sizes[i]);
        file.push_back(16);   // colours
        file.push_back(0);
        Put16(file, 1);
        Put16(file, 4);
        Put32(file, (unsigned)images[i].size());
        Put32(file, offset);
        offset += (unsigned)images[i].size();
    }
    for (const std::vector<unsigned char>& image : images) file.insert(file.end(), image.begin(), image.end());

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make_setup_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
