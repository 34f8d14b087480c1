#include "new_game.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>
#include "name_rules.h"
#include "placeholder_program.h"
#include "table_bytes.h"
#include "text_checks.h"

namespace fs = std::filesystem;

namespace {

// A placeholder text: {G} is the game's name, {M} its maker's, {E} the program's file name.
// The shorter text, when given, replaces the first where a long name would not fit its page.
struct Placeholder {
    // The entry's name without its "##". Where text is null this is instead a whole line of the
    // table, "//" included, which Table copies unchanged.
    const char* name;
    // Null makes the row a comment line. Line breaks inside a value must be written as \r\n here,
    // because Table adds one only after the whole value.
    const char* text;
    // Null when the first text is to be used at whatever length. Table does not measure this one,
    // so it has to fit by itself; none of those below holds a mark, which keeps their length
    // independent of the names.
    const char* shorter;
};

// Rows are written in this order. A value runs until the next "##" or "//" line, so a comment row
// also closes the entry before it, and the last row closes the last entry. The %d and %s pass
// through untouched, since Filled replaces only the marks in braces. Some values name files that
// WriteNewGame writes and must change together with it: title.bmp, register.bmp, Readme.txt, and
// {E} in szProgramExecutable and szIcon.
const Placeholder setupTexts[] = {
    {"// ---- Message pages (caption szInformation) ----", nullptr, nullptr},
    {"szInformation", "{G} Setup", "Setup"},
    {"szWelcome", "Welcome to the Setup program of {G}.\r\n\r\nSetup will install {G} on your computer. Please close all other programs before you go on.\r\n\r\nChoose OK to continue, or Cancel to quit Setup.",
     "Welcome to Setup.\r\n\r\nSetup will install the game on your computer. Please close all other programs before you go on.\r\n\r\nChoose OK to continue, or Cancel to quit Setup."},
    {"szDirectXError", "{G} needs DirectX 5 or later, and this computer has an older version (or none).\r\n\r\nChoose Continue to install {G} anyway, or Cancel to quit Setup.",
     "The game needs DirectX 5 or later, and this computer has an older version (or none).\r\n\r\nChoose Continue to install it anyway, or Cancel to quit Setup."},
    {"szAskToQuit", "{G} is not completely installed yet. Do you really want to quit Setup?",
     "The game is not completely installed yet. Do you really want to quit Setup?"},
    {"szExitSetup", "{G} has not been installed.", "The game has not been installed."},
    {"szFinish", "{G} has been installed. To play, open its folder in the Start menu.\r\n\r\nThank you for choosing {M}!",
     "The game has been installed. To play, open its folder in the Start menu."},
    {"szBadLocation", "Setup cannot install {G} in that folder. Please choose a folder on a hard disk that you can write to.",
     "Setup cannot install the game in that folder. Please choose a folder on a hard disk that you can write to."},
    {"szNotEnoughSpace", "There is not enough free space on that drive for {G}. Please free some space or choose another drive.",
     "There is not enough free space on that drive. Please free some space or choose another drive."},
    {"szInternalError", "Setup could not create the uninstall log in that folder, so nothing has been installed. Please choose a folder on a hard disk that you can write to.", nullptr},
    {"szInsufficientDiskSpace", "The disk became full while Setup was copying. Everything it had copied has been removed again. Please free some disk space and run Setup again.", nullptr},
    {"szNoDisk", "There is no disk in that drive. Please insert a disk, or choose another drive.", nullptr},
    {"// ---- Buttons ----", nullptr, nullptr},
    {"szOK", "OK", nullptr},
    {"szCancel", "Cancel", nullptr},
    {"szYes", "&Yes", nullptr},
    {"szNo", "&No", nullptr},
    {"szContinue", "&Continue", nullptr},
    {"szBack", "< &Back", nullptr},
    {"szInstall", "&Install", nullptr},
    {"szChoose", "C&hoose Folder...", nullptr},
    {"szIgnore", "&Ignore", nullptr},
    {"szRegNow", "Register &Now", nullptr},
    {"szRegLater", "Register &Later", nullptr},
    {"szContest", "&Contest Rules", nullptr},
    {"szRestartNow", "Restart &Now", nullptr},
    {"szRestartLater", "Restart &Later", nullptr},
    {"// ---- Destination page (%d.%d: the megabytes needed; %s: the drive) ----", nullptr, nullptr},
    {"szChooseFolderTitle", "{G} Setup - Destination Folder", "Setup - Destination Folder"},
    {"szDest1", "Setup will install {G} in this folder:", "Setup will install the game in this folder:"},
    {"szDest2", "{G} needs %d.%d MB of free disk space. To install it in another folder, choose Choose Folder.",
     "The game needs %d.%d MB of free disk space. To install it in another folder, choose Choose Folder."},
    {"szFreeDiskSpace", "Free disk space: %d.%d MB", nullptr},
    {"szUnknownDiskSpace", "Free disk space: unknown", nullptr},
    {"szDiskSpaceNeeded", "Disk space needed: %d.%d MB", nullptr},
    {"// Bytes wanted free on the temporary folder's drive, and beside the game on its drive.", nullptr, nullptr},
    {"szTempSwapSpace", "20971520", nullptr},
    {"szGameSwapSpace", "10485760", nullptr},
    {"szTempSwapSpaceWarning", "Windows needs %d.%d MB of free space on drive %s for its swap file while the game runs. Choose OK to install anyway, or Back to change the folder.", nullptr},
    {"szGameSwapSpaceWarning", "The game and its saved games need %d.%d MB of free space on drive %s. Choose OK to install anyway, or Back to choose another folder.", nullptr},
    {"szRestartText", "Windows must be restarted to finish the installation. Restart now?", nullptr},
    {"// ---- System requirements page ----", nullptr, nullptr},
    {"szSysReqTitle", "{G} Setup - System Requirements", "Setup - System Requirements"},
    {"szProblem", "Your computer may not be able to run {G} well:", "Your computer may not be able to run the game well:"},
    {"szOSError", "The game needs Windows 95, Windows 98 or Windows NT 4.0.", nullptr},
    {"szCPUError", "The game needs a processor of at least 90 MHz.", nullptr},
    {"szRAMError", "The game needs at least 16 MB of memory (RAM).", nullptr},
    {"szVRAMError", "The game needs a graphics card with at least 1 MB of video memory.", nullptr},
    {"// Processor speed in MHz and memory in MB.", nullptr, nullptr},
    {"szCPUSpeedReq", "90", nullptr},
    {"szRAMReq", "16", nullptr},
    {"// ---- Copy and registration pages ----", nullptr, nullptr},
    {"szCopyTitle", "Installing {G}", "Installing the game"},
    {"szCopying", "Copying {G} to your hard disk...", "Copying the game to your hard disk..."},
    {"szEregTitle", "Register {G}", "Register the game"},
    {"szEreg", "Electronic registration", nullptr},
    {"// ---- Installation names, Start menu and web sites ----", nullptr, nullptr},
    {"szAppName", "{G}", nullptr},
    {"szCompanyName", "{M}", nullptr},
    {"szProgramFolder", "{G}", nullptr},
    {"szProgramExecutable", "{E}", nullptr},
    {"szIcon", "{E}", nullptr},
    {"szHelpFile", "Readme.txt", nullptr},
    {"szPlay", "Play {G}", nullptr},
    {"szTechnicalHelp", "{G} Read Me", nullptr},
    {"szUninstall", "Uninstall {G}", nullptr},
    {"szVexoWebsite", "{M} on the Web", nullptr},
    {"szVexoURL", "http://www.example.com/", nullptr},
    {"szDovrakWebsite", "{G} on the Web", nullptr},
    {"szDovrakURL", "http://www.example.com/game/", nullptr},
    {"// ---- Look: font, background colour, pictures and placement (percent of the free room) ----", nullptr, nullptr},
    {"szFontName", "MS Sans Serif", nullptr},
    {"szFontHeight", "13", nullptr},
    {"szFontWidth", "0", nullptr},
    {"szBkColor", "0,16,64", nullptr},
    {"szBMP", "title.bmp", nullptr},
    {"szEregBMP", "register.bmp", nullptr},
    {"szBMP_xPercent", "50", nullptr},
    {"szBMP_yPercent", "35", nullptr},
    {"szBMP_xRel", "0", nullptr},
    {"szBMP_yRel", "0", nullptr},
    {"szDLG_xPercent", "50", nullptr},
    {"szDLG_yPercent", "65", nullptr},
    {"// end of the setup strings", nullptr, nullptr},
};

// Here %s stays in the table and is replaced when the remover runs, while {G} is fixed now.
// Several names also occur in setupTexts with another meaning: szUninstall is a Start menu entry
// there and a button here. The two arrays therefore have to stay apart, and Table is told which
// program a text belongs to.
const Placeholder removerTexts[] = {
    {"// %s in a text stands for the game's name (its install log's name); %% for one percent sign.", nullptr, nullptr},
    {"szWarning", "Confirm Removal", nullptr},
    {"szDeleteQ", "Do you really want to remove %s and all of its components from your computer?", nullptr},
    {"szUninstallTitle", "Uninstall", nullptr},
    {"szDeleting", "Removing %s from your computer...", "Removing the game from your computer..."},
    {"szDeleted", "%s has been removed from your computer.", nullptr},
    {"szInformation", "{G} Uninstall", "Uninstall"},
    {"szUsage", "This uninstaller is started by the Uninstall entry of the game's Start menu folder.", nullptr},
    {"szInvalidLogfile", "The uninstall log could not be read, so the game cannot be removed automatically.", nullptr},
    {"// ---- Files in use ----", nullptr, nullptr},
    {"szFilesInUse", "Some files of %s are in use by another program, perhaps by the game itself:",
     "Some files of the game are in use by another program, perhaps by the game itself:"},
    {"szFilesInUseOptions", "Close those programs and choose Cancel, or go on in one of these ways:", nullptr},
    {"szSkip", "&Skip", nullptr},
    {"szSkipText", "Remove everything else of %s and leave the files in use on the disk.",
     "Remove everything else and leave the files in use on the disk."},
    {"szUninstall", "&Uninstall", nullptr},
    {"szUninstallText", "Remove everything now and the files in use when Windows starts the next time.", nullptr},
    {"szCancel", "Cancel", nullptr},
    {"szCancelText", "Stop now and leave %s as it is.", "Stop now and leave the game as it is."},
    {"// ---- What was left, restart ----", nullptr, nullptr},
    {"szRemaining", "Some items of %s could not be removed:", "Some items of the game could not be removed:"},
    {"szRemaining2", "You can delete them yourself with the Explorer.", nullptr},
    {"szOK", "OK", nullptr},
    {"szRestartText", "Windows must be restarted to finish removing %s. Restart now?",
     "Windows must be restarted to finish removing the game. Restart now?"},
    {"szRestartNow", "Restart &Now", nullptr},
    {"szRestartLater", "Restart &Later", nullptr},
    {"// end of the uninstaller strings", nullptr, nullptr},
};

std::string Filled(std::string text, const std::string& game, const std::string& maker, const std::string& program)
{
    // The inner loop searches again after each replacement until the mark is gone, so a text may
    // use a mark more than once, as szWelcome does with {G}. With the game "Foo", "Play {G}"
    // becomes "Play Foo". The text is taken by value because it is changed in place.
    for (auto [key, value] : {std::pair<std::string, std::string>{"{G}", game}, {"{M}", maker}, {"{E}", program}})
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

// Expects game, maker and exe in the code page's bytes. g is passed for its page alone: g.name and
// g.maker are still UTF-8 and must not get into the table. The heading brings its own line ends.
// With the game "Foo", the row szPlay comes out as "##szPlay", a line end, "Play Foo" and a line
// end.
std::string Table(const std::string& heading, const Placeholder* texts, size_t count, TextProgram program, const NewGame& g,
                  const std::string& game, const std::string& maker, const std::string& exe)
{
    std::string out = heading;
    for (size_t i = 0; i < count; ++i) {
        const Placeholder& p = texts[i];
        // This test has to come before Filled, which makes a std::string of the text and cannot
        // take a null pointer.
        if (!p.text) {
            out += std::string(p.name) + "\r\n";
            continue;
        }
        // The marks are filled in before measuring, because whether a text fits depends on how
        // long the real names are.
        std::string text = Filled(p.text, game, maker, exe);
        if (p.shorter && !TextFitsItsControl(program, p.name, text, game, g.page))
            text = Filled(p.shorter, game, maker, exe);
        out += "##" + std::string(p.name) + "\r\n" + text + "\r\n";
    }
    return out;
}

// Two pictures with one palette: a ramp of blues (0-127) and one of golds (128-255).
void Palette(unsigned char* table)
{
    // The caller provides 256 entries of 4 bytes, 1024 in all, in the order a BMP file wants:
    // blue, green, red and a zero.
    for (int i = 0; i < 256; ++i) {
        unsigned char* e = table + 4 * i;
        // t runs from 0 to 254 in steps of 2 within either half, so both ramps use the same scale.
        int t = i < 128 ? i * 2 : (i - 128) * 2;
        // The factors keep the sums within a byte, so the casts lose nothing. Entry 0 is blue 64,
        // green 16, red 0 and entry 127 is 254, 143, 63; entry 128 is 0, 96, 128 and entry 255 is
        // 63, 254, 255. Larger factors could wrap round and break a ramp.
        e[0] = (unsigned char)(i < 128 ? 64 + t * 3 / 4 : t / 4);          // blue
        e[1] = (unsigned char)(i < 128 ? 16 + t / 2 : 96 + t * 5 / 8);     // green
        e[2] = (unsigned char)(i < 128 ? t / 4 : 128 + t / 2);             // red
        e[3] = 0;
    }
}

// Builds an uncompressed BMP file with 8 bits a pixel: a 14-byte file header, a 40-byte info
// header, 1024 bytes of palette, then the pixels. That puts the first pixel at 14 + 40 + 1024 =
// 1078, the number used below. title chooses a band lying across the picture or one standing
// upright.
std::string Bitmap(int width, int height, bool title)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 321 would give rows of 324. The
    // widths used here, 480 and 320, need no padding.
    int row = (width + 3) / 4 * 4;
    // Starting from zeros matters: the header fields not set below, such as the compression, have
    // to be 0, and so does any row padding. A picture of 480 by 300 takes 1078 + 144000 = 145078
    // bytes.
    std::string b(1078 + (size_t)row * height, '\0');
    // Writes the low byte first, as BMP wants, whatever the byte order of the machine running
    // this: 1078 is 0x436 and is stored as 36 04 00 00. size is 2 or 4, to match the width of the
    // field.
    auto put = [&b](size_t at, uint32_t v, int size) {
        for (int i = 0; i < size; ++i) b[at + i] = (char)(v >> (8 * i) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    // From here on the offsets are those of the BMP headers: file size at 2, start of the pixels
    // at 10, info header size at 14, width at 18, height at 22, planes at 26, bits a pixel at 28,
    // pixel bytes at 34 and colours used at 46.
    put(2, (uint32_t)b.size(), 4);
    put(10, 1078, 4);
    put(14, 40, 4);
    put(18, (uint32_t)width, 4);
    // A positive height tells readers that the bottom row comes first, which the pixel loop relies
    // on.
    put(22, (uint32_t)height, 4);
    put(26, 1, 2);
    put(28, 8, 2);
    put(34, (uint32_t)row * height, 4);
    put(46, 256, 4);
    // The palette follows the two headers, at 14 + 40 = 54, and its 1024 bytes end just before the
    // pixels.
    Palette(reinterpret_cast<unsigned char*>(&b[54]));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stored bottom up: y counts from the bottom.
            int sky = 127 * y / height;
            // A border 4 pixels wide on every side, drawn in gold like the band.
            bool frame = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            // Both bands are 11 pixels thick, as both comparisons exclude their limits. In the
            // title picture, 300 high, it covers rows 101 to 111 counted from the bottom; in the
            // other, 320 wide, it covers columns 155 to 165.
            bool band = title ? (y > height / 3 && y < height / 3 + 12) : (x > width / 2 - 6 && x < width / 2 + 6);
            // The value is a palette index. sky goes from 0 at the bottom to 126 at the top and
            // stays in the blue half. The gold goes from 128 at the left to 254 at the right,
            // since 127 * 479 / 480 is 126. row, not width, steps from line to line so that
            // padding is skipped.
            b[1078 + (size_t)y * row + x] = (char)(frame || band ? 128 + 127 * x / width : sky);
        }
    return b;
}

// Returns false after printing the message itself, so callers can chain calls with && and need not
// report again.
bool Write(const fs::path& path, const std::string& bytes)
{
    std::error_code ec;
    // Creates data and data/levels, and the game folder itself, as files need them. The result in
    // ec is not looked at: if the folder could not be made, writing the file fails below and is
    // reported there. Passing ec also keeps this call from throwing on a file system error.
    fs::create_directories(path.parent_path(), ec);
    if (WriteFileBytes(path.string().c_str(), bytes)) return true;
    fprintf(stderr, "medium: %s: cannot be written\n", path.string().c_str());
    return false;
}

// The program's file name: the game's name with what Windows refuses in names left out.
std::string ProgramName(const std::string& game)
{
    // "Foo: Bar?" gives "Foo Bar.exe". The cast to unsigned in the loop is needed where char is
    // signed: without it, bytes from 0x80 up would be negative, count as control characters and
    // drop out of the name. Spaces and dots are then trimmed from the end, before the extension
    // goes on.
    std::string name;
    for (char c : game)
        if ((unsigned char)c >= 0x20 && !strchr("<>:\"/\\|?*", c)) name += c;
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    // Without the fallback, a name with nothing left would become ".exe".
    return (name.empty() ? std::string("Game") : name) + ".exe";
}

}  // namespace

// Returns 0 when the folder is made and 2 when something is refused or a file cannot be written.
// The folder and both names are judged before the first write, so a refusal leaves the disk as it
// was.
int WriteNewGame(const NewGame& g)
{
    std::error_code ec;
    // A folder that exists but is empty is accepted; a plain file of that name, or a folder with
    // anything in it, is refused, so nothing already there is overwritten.
    if (fs::exists(g.folder, ec) && !(fs::is_directory(g.folder, ec) && fs::is_empty(g.folder, ec))) {
        fprintf(stderr, "medium: %s: exists and is not empty; name a new folder\n", g.folder.c_str());
        return 2;
    }
    std::string game, maker;
    // The same checks serve both names: ansi points to game or maker, which hold the converted
    // names once the loop is through, and option is the name of the argument for the messages.
    for (auto [utf8, ansi, option] : {std::tuple<const std::string&, std::string*, const char*>{g.name, &game, "--name"},
                                     {g.maker, &maker, "--maker"}}) {
        // The conversion must come before NameFault, which reads bytes of the code page. The
        // messages show the UTF-8 text as it was given, not the converted bytes.
        if (!FromUtf8(g.page, utf8, ansi)) {
            fprintf(stderr, "medium: %s \"%s\": code page %d cannot hold it; write it in the characters of the systems the game is for (or give their code page with --codepage)\n",
                    option, utf8.c_str(), g.page.number);
            return 2;
        }
        // The result is a phrase made to follow the name, so the message below puts it straight
        // after "the name".
        std::string fault = NameFault(g.page, *ansi);
        if (!fault.empty()) {
            fprintf(stderr, "medium: %s \"%s\": the name %s; it names a folder of the installation: change it\n", option,
                    utf8.c_str(), fault.c_str());
            return 2;
        }
    }
    // Made once and used both in the setup table and for the file in data, so that
    // szProgramExecutable names the file that is really there.
    std::string exe = ProgramName(game);
    // Both heading lines begin with "//", which makes them comments in the table. The count comes
    // from sizeof, which is right only while setupTexts is an array; through a pointer it would be
    // wrong. The same goes for removerTexts below.
    std::string setup = Table("// " + game + " - setup strings. Each \"##name\" line starts an entry; the lines up to the\r\n"
                              "// next \"##\" or \"//\" line are its value. The guide says where each text appears.\r\n",
                              setupTexts, sizeof setupTexts / sizeof setupTexts[0], FOR_SETUP, g, game, maker, exe);
    std::string remover = Table("// " + game + " - uninstaller strings (English), installed as uninstall\\strings.dat.\r\n",
                                removerTexts, sizeof removerTexts / sizeof removerTexts[0], FOR_REMOVER, g, game, maker, exe);
    fs::path root(g.folder);
    std::string exeUtf8, shownGame;
    // The table holds the program's name in the code page's bytes, while the path and the closing
    // message need it in UTF-8.
    ToUtf8(g.page, exe, &exeUtf8);
    // The message and the name go in as bytes of the code page, like the texts of the tables.
    std::string program = PlaceholderProgram(
        "This program stands for " + game + "'s own. Put the game's program in its place in data\\ (or name it in szProgramExecutable) and make the medium again.",
        game);
    // The && stops at the first file that cannot be written, so one failure gives one message. The
    // file names must agree with the values of szBMP, szEregBMP and szHelpFile in setupTexts.
    bool ok = Write(root / "strings.txt", setup) && Write(root / "uninst_e.txt", remover) &&
              Write(root / "title.bmp", Bitmap(480, 300, true)) && Write(root / "register.bmp", Bitmap(320, 200, false)) &&
              Write(root / "data" / exeUtf8, program) &&
              Write(root / "data" / "Readme.txt", "Read me: what the player should know about " + game + ".\r\n") &&
              Write(root / "data" / "levels" / "level1.dat", std::string(4096, '\x2A'));
    // Write has already named the file it could not write.
    if (!ok) return 2;
    // This list is typed by hand, apart from the program's name, so it has to be changed along
    // with the files written above.
    printf("medium: made the game folder %s: strings.txt, uninst_e.txt, title.bmp, register.bmp and data/ (%s, Readme.txt, levels/level1.dat)\n",
           g.folder.c_str(), exeUtf8.c_str());
    printf("medium: make its medium with: medium build MEDIUM_DIR --from %s --programs PROGRAMS_DIR\n", g.folder.c_str());
    return 0;
}
