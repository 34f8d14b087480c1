/*
 * Makes and lists CD images by running xorriso, and derives or checks the volume name they carry.
 * Both image functions judge the run by its return code: zero is success, a negative value means
 * the program could not be started, and a positive one is a refusal explained from its error
 * output. The volume name functions work on plain text and run nothing.
 */
#include "cd_image.h"

#include "run_program.h"

namespace {

// Despite the name, this picks lines by severity word wherever they stand, joins them with " / "
// and drops the rest.
std::string LastLines(const std::string& text)
{
    std::string shown;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find("FAILURE") != std::string::npos || line.find("WARNING") != std::string::npos ||
            line.find("SORRY") != std::string::npos)
            shown += (shown.empty() ? "" : " / ") + line;
        start = end + 1;
    }
    return shown.empty() ? "it gave no reason" : shown;
}

}  // namespace

std::string VolumeName(const std::string& gameName)
{
    // "Gold & Glory: 2!" becomes GOLD_GLORY_2: the three characters between the words give one
    // '_', and the one from '!' is stripped at the end. Bytes of a non-ASCII letter count as other
    // characters, so "Café 2" gives CAF_2.
    std::string volume;
    for (char c : gameName) {
        // The cut may fall just after a '_', which is then stripped, so a shortened name can have
        // fewer than 16 characters.
        if (volume.size() == LONGEST_VOLUME_NAME) break;
        if (c >= 'a' && c <= 'z') volume += (char)(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) volume += c;
        else if (!volume.empty() && volume.back() != '_') volume += '_';
    }
    while (!volume.empty() && volume.back() == '_') volume.pop_back();
    return volume.empty() ? "GAME" : volume;
}

// Unlike VolumeName this changes nothing: a chosen name such as "Game" is refused for its 'a', the
// first character that does not fit.
std::string VolumeNameFault(const std::string& volume)
{
    if (volume.empty()) return "is empty";
    if (volume.size() > LONGEST_VOLUME_NAME)
        return "has " + std::to_string(volume.size()) + " characters, more than the 16 a CD's Joliet volume name holds";
    for (char c : volume)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return std::string("holds '") + c + "'; a CD's volume name holds capital letters, digits and '_' only";
    return std::string();
}

bool WriteCdImage(const std::string& medium, const std::string& image, const std::string& volume, std::string* error)
{
    std::string output, errors;
    // Warnings abort the run, so a name that xorriso would only warn about fails here. The option
    // -no_rc keeps the user's own xorriso settings out of the result.
    int rc = RunProgram({"xorriso", "-no_rc", "-abort_on", "WARNING", "-local_charset", "UTF-8", "-outdev", image,
                         "-blank", "as_needed", "-joliet", "on", "-volid", volume, "-map", medium, "/"},
                        &output, &errors);
    if (rc == 0) return true;
    *error = rc < 0 ? "xorriso cannot be started (install the package xorriso)" : "xorriso refused to make the image (" + LastLines(errors) + "); the check before it should have caught this: please report it";
    return false;
}

bool ListCdImage(const std::string& image, std::vector<std::string>* paths, std::string* error)
{
    std::string output, errors;
    // With norock the Rock Ridge names are ignored, so the Joliet names are the ones listed.
    int rc = RunProgram({"xorriso", "-no_rc", "-read_fs", "norock", "-local_charset", "UTF-8", "-indev", image,
                         "-sh_style_result", "on", "-find", "/"},
                        &output, &errors);
    if (rc != 0) {
        *error = rc < 0 ? "xorriso cannot be started (install the package xorriso)" : "xorriso cannot read it: " + LastLines(errors);
        return false;
    }
    // Cleared only after a successful run, so a failure leaves the caller's list as it was.
    paths->clear();
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        // Drops the leading slash, so "/data/a.map" becomes "data/a.map"; the root itself, a lone
        // "/", is left out.
        if (line.size() > 1 && line[0] == '/') paths->push_back(line.substr(1));
        start = end + 1;
    }
    return true;
}
