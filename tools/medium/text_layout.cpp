/*
 * Works out what a table text looks like on screen without running the program:
 * FormatLikeTheProgram fills in sample values, WithoutMnemonics drops the '&' marks, and LineWidth
 * and BreakIntoLines measure the result with a face's width table. Format first and break
 * afterwards, since the filled-in values take room too. BreakIntoLines removes the marks itself,
 * while LineWidth expects them gone.
 */
#include "text_layout.h"

#include <cstring>

namespace {

bool ParseConversion(const std::string& f, size_t at, size_t* end, char* conversion)
{
    // Flags, width, precision, then the letter: "%-5.2f" ends in 'f'. A blank is a flag too, so "%
    // o" in "50% off" parses with the letter 'o', which the caller then turns down.
    size_t i = at + 1;
    while (i < f.size() && strchr("-+ #0", f[i])) ++i;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
    if (i < f.size() && f[i] == '.') {
        ++i;
        while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
    }
    // The text ended before a letter came; neither output is set, so the caller must not read end.
    if (i >= f.size()) return false;
    *conversion = f[i];
    *end = i + 1;
    return true;
}

// A tab's width depends on where it starts: with an average width of 5 the stops lie 40 apart, so
// a tab at 50 takes 30 and one at 40 a full 40.
int CharWidth(const FontFace& face, unsigned char c, int x)
{
    if (c == '\t') {
        int stop = 8 * face.averageWidth;
        return stop - x % stop;
    }
    return face.widths[c];
}

}  // namespace

std::string FormatLikeTheProgram(const std::string& format, const char* arguments, const std::string& name,
                                 std::vector<std::string>* unfilled)
{
    std::string out;
    size_t next = 0;
    size_t given = arguments ? strlen(arguments) : 0;
    bool remover = arguments && (arguments[0] == 'n' || arguments[0] == 'N');
    bool nameGiven = remover && arguments[0] == 'n';
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (arguments && i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t end;
        char conversion = 0;
        bool parsed = ParseConversion(format, i, &end, &conversion);
        bool number = conversion == 'd' || conversion == 'i' || conversion == 'u';
        if (parsed && remover && conversion == 's') {
            // The remover fills in its one name once; every other string conversion gives nothing.
            if (nameGiven) out += name;
            else if (unfilled) unfilled->push_back(format.substr(i, end - i));
            nameGiven = false;
            i = end - 1;
            continue;
        }
        // An argument is used up only by a conversion of its own kind. With "ddr", "%d.%d MB on
        // %s" becomes "8888.8888 MB on C:\", while a "%s" placed first is left as written and the
        // first number still waits.
        if (parsed && !remover && arguments && next < given &&
            ((conversion == 's' && arguments[next] == 'r') || (number && arguments[next] == 'd'))) {
            out += conversion == 's' ? "C:\\" : "8888";
            ++next;
            i = end - 1;
            continue;
        }
        // A '%' that starts no conversion ("50% off") is a percent sign as the writer meant it.
        if (!parsed || !strchr("sdiuxXcpfegn%", conversion)) {
            out += '%';
            continue;
        }
        std::string sequence = format.substr(i, end - i);
        if (unfilled) unfilled->push_back(sequence);
        out += sequence;
        // One short of the end, because the loop steps on by one.
        i = end - 1;
    }
    return out;
}

std::string WithoutMnemonics(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            // The character after the mark is copied whatever it is, which is how "&&" gives one
            // "&".
            ++i;
        } else if (text[i] == '&') {
            continue;
        }
        out += text[i];
    }
    return out;
}

int LineWidth(const FontFace& face, const std::string& line)
{
    int x = 0;
    for (unsigned char c : line) x += CharWidth(face, c, x);
    return x;
}

std::vector<std::string> BreakIntoLines(const FontFace& face, const std::string& text, int width)
{
    std::vector<std::string> lines;
    std::string drawn = WithoutMnemonics(text);
    size_t start = 0;
    for (;;) {
        size_t end = drawn.find_first_of("\r\n", start);
        std::string hard = drawn.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // One line of the text as written, broken where it reaches the edge.
        size_t at = 0;
        // Runs at least once, so an empty line of the text still gives an empty line on screen.
        do {
            int x = 0;
            size_t i = at, lastBlank = std::string::npos;
            while (i < hard.size()) {
                int w = CharWidth(face, (unsigned char)hard[i], x);
                if (hard[i] == ' ') lastBlank = i;
                // A blank may pass the edge, so the break falls at the next word: at 7 characters'
                // width "one two three" gives "one two" and then "three".
                if (x + w > width && hard[i] != ' ') break;
                x += w;
                ++i;
            }
            size_t cut = i, resume = i;
            if (i < hard.size()) {
                if (lastBlank != std::string::npos && lastBlank > at) {
                    cut = lastBlank;
                    resume = lastBlank;
                } else if (i == at) {
                    // Even a character wider than the control is taken, or the loop would never
                    // move on.
                    cut = resume = at + 1;   // one character at least on every line
                }
            }
            while (cut > at && hard[cut - 1] == ' ') --cut;
            lines.push_back(hard.substr(at, cut - at));
            while (resume < hard.size() && hard[resume] == ' ') ++resume;
            at = resume;
        } while (at < hard.size());
        if (end == std::string::npos) break;
        // "\r\n" ends one line, not two.
        start = end + (drawn.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}
