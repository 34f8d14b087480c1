/*
 * Generates a WAV tune from a note list and a text map from a seed. Each writer builds the
 * complete file in a string before Save opens the target. Put16 and Put32 append the tune's binary
 * numbers low byte first, as WAV requires. A failure in Save reaches the caller as false.
 */
#include "game_data.h"

#include <cmath>
#include <cstdio>
#include <vector>
#include "raster.h"

namespace {

void Put16(std::string& out, unsigned v)
{
    out += (char)(v & 0xFF);
    out += (char)(v >> 8 & 0xFF);
}

void Put32(std::string& out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool Save(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its own result
    // counts because buffered bytes may fail only then.
    return fclose(f) == 0 && ok;
}

}  // namespace

bool WriteTune(const std::string& path)
{
    const unsigned rate = 22050;
    // A sailor's tune in A minor, note numbers from A4 (0), each half a second.
    static const int melody[] = {0, 3, 7, 12, 10, 7, 5, 3, 0, 3, 5, 7, 3, 0, -2, 0,
                                 7, 10, 12, 15, 14, 12, 10, 7, 5, 7, 10, 7, 3, 2, 0, 0};
    const int noteCount = sizeof melody / sizeof melody[0];
    const unsigned noteSamples = rate / 2;
    const int repeats = 5;
    unsigned samples = noteSamples * noteCount * repeats;
    std::string out = "RIFF";
    // Counts everything after these 8 bytes: 11025 * 32 * 5 = 1764000 samples give 3528036.
    Put32(out, 36 + samples * 2);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);          // PCM
    Put16(out, 1);          // mono
    Put32(out, rate);
    Put32(out, rate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, samples * 2);
    out.reserve(out.size() + samples * 2);
    for (unsigned i = 0; i < samples; ++i) {
        unsigned inNote = i % noteSamples;
        int note = melody[(i / noteSamples) % noteCount];
        double frequency = 440.0 * std::pow(2.0, note / 12.0);
        double t = (double)i / rate;
        // Each note starts at 0, which masks the jump in pitch, and decays to about 0.05.
        double envelope = std::exp(-3.0 * inNote / noteSamples) * std::fmin(1.0, inNote / 200.0);
        double wave = std::sin(2 * M_PI * frequency * t) + 0.3 * std::sin(4 * M_PI * frequency * t) +
                      0.25 * std::sin(2 * M_PI * 110.0 * t);   // the drone of the sea
        // The waves sum to at most 1.55, so values stay within 13950 and fit 16 signed bits.
        int value = (int)(wave * envelope * 9000);
        Put16(out, (unsigned)(value & 0xFFFF));
    }
    return Save(path, out);
}

bool WriteMap(const std::string& path, const std::string& name, int columns, int rows, unsigned seed)
{
    Random random{seed};
    std::string out = "STARFALL HARBOR MAP 1\r\nname=" + name + "\r\nsize=" + std::to_string(columns) + "x" +
                      std::to_string(rows) + "\r\n";
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            // The coast lies between 40% and 70% of the width. With 24 columns, seed 3 and row 0
            // it is about 13.7, so columns 12 and 13 become '='.
            double coast = columns * (0.55 + 0.15 * std::sin(y * 0.21 + seed));
            char tile = '~';
            if (x > coast) tile = RandomUnit(random) < 0.12 ? 'H' : '#';
            else if (x > coast - 2) tile = '=';
            else if (RandomUnit(random) < 0.02) tile = '^';
            out += tile;
        }
        out += "\r\n";
    }
    return Save(path, out);
}
