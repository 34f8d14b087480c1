#include "player_files.h"

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

bool EndsWith(const std::string& s, const char* end)
{
    std::string e = end;
    return s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

}  // namespace

bool IsMakersOwn(const std::string& name, bool folder)
{
    std::string n = Lower(name);
    if (folder) return n == ".git" || n == ".svn" || n == ".hg" || n == ".bzr" || n == "cvs";
    static const char* files[] = {".gitkeep", ".gitignore", ".gitattributes", ".hgignore", "thumbs.db", "desktop.ini",
                                  ".ds_store"};
    for (const char* f : files)
        if (n == f) return true;
    return EndsWith(n, "~") || EndsWith(n, ".bak") || EndsWith(n, ".swp") || EndsWith(n, ".swo") ||
           (n.size() > 2 && n[0] == '#' && n.back() == '#');
}
