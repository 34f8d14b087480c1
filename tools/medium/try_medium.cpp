/*
 * Checks a medium and hands it to the try script. TryMedium locates the build tree and the script,
 * lets CheckExistingMedium judge the medium, and goes on only when that gives 0. Settings reach
 * the script as GI_TRY_ environment variables and paths as arguments, so both must be ready before
 * execvp replaces this process.
 */
#include "try_medium.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include "medium_build.h"

namespace fs = std::filesystem;

namespace {

// The locale Wine takes a code page from: one that Debian ships for each.
const char* LocaleFor(int codePage)
{
    switch (codePage) {
    case 874: return "th_TH.UTF-8";
    case 932: return "ja_JP.UTF-8";
    case 936: return "zh_CN.UTF-8";
    case 949: return "ko_KR.UTF-8";
    case 950: return "zh_TW.UTF-8";
    case 1250: return "pl_PL.UTF-8";
    case 1251: return "ru_RU.UTF-8";
    case 1253: return "el_GR.UTF-8";
    case 1254: return "tr_TR.UTF-8";
    case 1255: return "he_IL.UTF-8";
    case 1256: return "ar_EG.UTF-8";
    case 1257: return "lt_LT.UTF-8";
    default: return "C.UTF-8";
    }
}

// The build tree this tool belongs to: it lies in BUILD/native.
std::string BuildTree()
{
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // Two steps up from the executable: BUILD/native/medium gives BUILD. An unreadable link gives
    // an empty string, which TryMedium refuses.
    return ec ? std::string() : self.parent_path().parent_path().string();
}

std::string PrefixName(const std::string& medium)
{
    std::string name = "try-";
    for (char c : fs::absolute(medium).lexically_normal().filename().string())
        name += (isalnum((unsigned char)c) || c == '-' || c == '_') ? c : '_';
    // A path ending in a slash has an empty file name and gives plain "try"; "My Game.iso" gives
    // "try-My_Game_iso".
    return name == "try-" ? "try" : name;
}

}  // namespace

int TryMedium(const TryRequest& request)
{
    std::string build = BuildTree();
    std::string script = std::string(MEDIUM_SOURCE_ROOT) + "/scripts/try-medium.sh";
    if (build.empty() || !fs::exists(script)) {
        fprintf(stderr, "medium: try needs the project's scripts and build tree (%s); run the medium tool of a build\n",
                script.c_str());
        return 2;
    }
    CheckOptions options;
    options.page = request.page;
    int checked = CheckExistingMedium(request.medium, options);
    if (checked != 0) return checked;
    // Output still buffered here would be lost when execvp replaces the process.
    fflush(stdout);
    setenv("GI_TRY_SETTING", request.setting.c_str(), 1);
    const char* locale = LocaleFor(request.page.number);
    // A locale already in the environment is kept only for page 1252; any other page overrides it.
    if (!getenv("GI_TRY_LOCALE") || request.page.number != 1252) setenv("GI_TRY_LOCALE", locale, 1);
    if (!getenv("GI_TRY_RUN")) setenv("GI_TRY_RUN", PrefixName(request.medium).c_str(), 1);
    if (!getenv("GI_TRY_KEEP")) setenv("GI_TRY_KEEP", "1", 1);
    std::string medium = fs::absolute(request.medium).string();
    std::vector<const char*> args = {"bash", script.c_str(), build.c_str(), medium.c_str()};
    if (request.automatic) args.push_back("--auto");
    // execvp finds the end of the list by this null pointer.
    args.push_back(nullptr);
    execvp("bash", const_cast<char* const*>(args.data()));
    perror("medium: bash cannot be started");
    return 2;
}
