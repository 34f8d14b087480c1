// demoart: draws the demo game's pictures and makes the bulk files of its data tree.
//   demoart pictures FOLDER   harbor.bmp and register.bmp (640 x 400, one colour table)
//   demoart icon FILE         the game's icon (32 x 32 and 16 x 16, 16 colours)
//   demoart data FOLDER       music/ and maps/ of the game's data tree
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include "game_data.h"
#include "palette.h"
#include "picture_files.h"
#include "scenes.h"

namespace {

bool MakeFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

int Fail(const std::string& what)
{
    fprintf(stderr, "demoart: cannot write %s\n", what.c_str());
    return 1;
}

int Pictures(const std::string& folder)
{
    if (!WriteBitmap(folder + "/harbor.bmp", DrawHarbour(), DemoPalette())) return Fail(folder + "/harbor.bmp");
    if (!WriteBitmap(folder + "/register.bmp", DrawRegistration(), DemoPalette())) return Fail(folder + "/register.bmp");
    return 0;
}

int Icon(const std::string& file)
{
    Raster images[2] = {DrawIcon(32), DrawIcon(16)};
    return WriteIcon(file, images, 2, IconColours()) ? 0 : Fail(file);
}

int Data(const std::string& folder)
{
    struct Map {
        const char* path;
        const char* name;
        int columns, rows;
    };
    static const Map maps[] = {
        {"maps/harbour.map", "Starfall Harbor", 160, 120},
        {"maps/coast/lighthouse.map", "Lighthouse Point", 64, 48},
        {"maps/coast/north/reef.map", "North Reef", 24, 16},
    };
    for (const char* sub : {"/music", "/maps", "/maps/coast", "/maps/coast/north", "/saves"})
        if (!MakeFolder(folder + sub)) return Fail(folder + sub);
    if (!WriteTune(folder + "/music/Harbour Theme.wav")) return Fail(folder + "/music/Harbour Theme.wav");
    unsigned seed = 1;
    for (const Map& m : maps)
        if (!WriteMap(folder + "/" + m.path, m.name, m.columns, m.rows, seed++)) return Fail(folder + "/" + m.path);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "pictures") == 0) return Pictures(argv[2]);
    if (argc == 3 && strcmp(argv[1], "icon") == 0) return Icon(argv[2]);
    if (argc == 3 && strcmp(argv[1], "data") == 0) return MakeFolder(argv[2]) ? Data(argv[2]) : Fail(argv[2]);
    fprintf(stderr, "usage: demoart pictures FOLDER | demoart icon FILE | demoart data FOLDER\n");
    return 2;
}
