/*
 * Starts and ends the screen library and turns its environment variables and configuration file
 * into shared settings. ZLibInit resets the state, takes the environment first and then passes the
 * file's text line by line to the keyword table, so a line of the file overrides the environment.
 * Results go to gZConfig, gHostRequest, the key slots and gZError.mode, and the terminal is set up
 * only once these are filled. ZLibEnd undoes the start and clears gZConfig.started, which lets
 * ZLibInit run again. ZLibOption and ZLibQuery set options and read state in between.
 */
#include "screenlib/text/zlibinit.h"

#include <string>

#include "runtime/boundedfile.h"
#include "screenlib/text/zhost.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/zstr.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/ztextdriver.h"

// Each hook is tested for null before its call, so a program without graphics leaves them unset.
// temp_name and hardcopy_select are called from ZLibInit, so they must be installed before it.
ZLibGraphicsHooks gZLibGraphicsHooks;

namespace {

constexpr int kLineLen = 170;  // characters read of a configuration line
constexpr int kKeywordLen = 8;

// Reads an integer without disturbing an earlier recorded error when it is
// valid; an invalid one leaves its error recorded, as any conversion does.
bool cfgInt(std::string_view s, int& v) {
    int saved = gZError.last;
    // gZError.last is the only sign of a failed conversion, so it is zeroed first; otherwise an
    // older error would make a valid number look invalid. On failure v must not be used, and
    // callers test the result first.
    gZError.last = 0;
    ZStrToInt(s, v);
    bool ok = gZError.last == 0;
    if (ok) gZError.last = saved;
    return ok;
}

// The words of a value text.
std::string_view word(std::string_view s, int n) {
    // Word n, counted from 1, or empty when there are fewer. Bounds are 1-based and inclusive: for
    // " 8 16" and n = 2 the first pass finds f = l = 2 and drops two characters, the second finds
    // 2 to 3 in " 16" and returns "16". The result points into s, so the line must outlive it.
    for (int k = 1;; ++k) {
        int f = 0, l = 0;
        ZStrWordBounds(s, f, l);
        if (f == 0) return {};
        if (k == n) return s.substr(std::size_t(f - 1), std::size_t(l - f + 1));
        s.remove_prefix(std::size_t(l));
    }
}

bool firstIsYes(std::string_view value) {
    int f = ZStrFirstNonBlank(value);
    return f > 0 && (value[std::size_t(f - 1)] == 'Y' || value[std::size_t(f - 1)] == 'y');
}

// A text setting: the rest of the line from its first non-blank.  Refused
// (error 65) when longer than the field.
template <int N>
void setText(FText<N>& field, std::string_view value) {
    int f = ZStrFirstNonBlank(value);
    // A blank value leaves the field as it was; it does not clear it.
    if (f == 0) return;
    std::string_view v = value.substr(std::size_t(f - 1));
    if (ZStrLength(v) > N) {
        ZLibErrorReport(65);
        return;
    }
    field = v.substr(0, std::size_t(ZStrLength(v)));
}

// The default colours swap together with the flag, 15 on 0 normally and 0 on 15 reversed, so the
// flag should be changed only through here.
void setReverse(bool reverse) {
    gZConfig.reverse = reverse ? 1 : 0;
    gZConfig.default_bg = reverse ? 15 : 0;
    gZConfig.default_fg = reverse ? 0 : 15;
}

// The keywords of the configuration file, each with the range its number
// must lie in (numbers outside it leave the line ignored).
enum class Kw { Device, Text160, Text140, Unit, Reverse, Debug, TextFont, Pixel, WinPos, SysMenu };
// lo and hi are read for the numeric kinds only; text and yes/no entries carry 0, 0. Names must be
// upper case and at most kKeywordLen characters, since the word from the line is brought to that
// form before an exact comparison.
struct KeywordEntry {
    const char* name;
    Kw kind;
    int lo, hi;
};
constexpr int kMaxUnit = 99;
constexpr int kMinUnit = 7;  // units below are the standard and plot-file units
constexpr KeywordEntry kKeywords[] = {
    {"DISPLAY", Kw::Device, 0, 999999},
    {"PRINTER", Kw::Device, 0, 38},
    {"PLOTTER", Kw::Device, 0, 10},
    {"MOUSE", Kw::Device, 0, 3},
    {"DIGITISE", Kw::Device, -999999, 999999},
    {"HPGL2", Kw::Device, 0, 5},
    {"PRNAME", Kw::Text160, 0, 0},
    {"PLNAME", Kw::Text160, 0, 0},
    {"CHARSET", Kw::Text160, 0, 0},
    {"LFNGEN", Kw::Unit, kMinUnit, kMaxUnit},
    {"LFNPLOTO", Kw::Unit, kMinUnit, kMaxUnit},
    {"LFNPLOTI", Kw::Unit, kMinUnit, kMaxUnit},
    {"REVERSE", Kw::Reverse, 0, 0},
    {"CHARDIR", Kw::Text140, 0, 0},
    {"FORMDIR", Kw::Text140, 0, 0},
    {"HELPDIR", Kw::Text140, 0, 0},
    {"DEBUG", Kw::Debug, 0, 4},
    {"TEXTFONT", Kw::TextFont, 0, 64},
    {"PIXELH", Kw::Pixel, 1, 16384},
    {"PIXELV", Kw::Pixel, 1, 16384},
    {"WINPOS", Kw::WinPos, -32768, 32767},
    {"SYSMENU", Kw::SysMenu, 0, 0},
};
static_assert(sizeof kKeywords / sizeof kKeywords[0] == 22);

int* deviceField(std::string_view name) {
    if (name == "DISPLAY") return &gZConfig.display;
    if (name == "PRINTER") return &gZConfig.printer;
    if (name == "PLOTTER") return &gZConfig.plotter;
    if (name == "MOUSE") return &gZConfig.mouse;
    if (name == "DIGITISE") return &gZConfig.digitise;
    // HPGL2 is the fall-through, so a new Device keyword needs its own line here or its number
    // would land in hpgl2.
    return &gZConfig.hpgl2;
}

// `mode`: the reporting mode the line leaves (DEBUG sets it).
void apply(const KeywordEntry& k, std::string_view value, int& mode) {
    std::string_view name(k.name);
    int v = 0;
    // True only when the first word converts and lies in lo..hi. It may have written to its
    // argument even when false, so the cases read into v and store afterwards.
    auto number = [&](int& out) {
        return cfgInt(word(value, 1), out) && out >= k.lo && out <= k.hi;
    };
    switch (k.kind) {
        case Kw::Device:
            if (number(v)) *deviceField(name) = v;
            break;
        case Kw::Text160:
            setText(name == "PRNAME"   ? gZConfig.prname
                    : name == "PLNAME" ? gZConfig.plname
                                       : gZConfig.charset,
                    value);
            break;
        case Kw::Text140:
            setText(name == "CHARDIR"   ? gZConfig.chardir
                    : name == "FORMDIR" ? gZConfig.formdir
                                        : gZConfig.helpdir,
                    value);
            break;
        case Kw::Unit: {
            if (!number(v)) break;
            int& gen = gZConfig.lfngen;
            int& plo = gZConfig.lfnploto;
            int& pli = gZConfig.lfnploti;
            int& self = name == "LFNGEN" ? gen : name == "LFNPLOTO" ? plo : pli;
            int& o1 = &self == &gen ? plo : gen;
            int& o2 = &self == &pli ? plo : pli;
            // The three units stay distinct: a number already held by one of the other two is
            // ignored. With lfngen at 20, LFNPLOTO=20 changes nothing. To exchange two units, the
            // file has to go through a third number.
            if (v != o1 && v != o2) self = v;
            break;
        }
        case Kw::Reverse:
            // Y toggles the current state, so two such lines cancel out; any other value does
            // nothing.
            if (firstIsYes(value)) setReverse(!gZConfig.reverse);
            break;
        case Kw::Debug:
            if (number(v)) mode = v;
            break;
        // Unlike the other numeric settings, a bad number does not drop the line: that dimension
        // becomes 0 and the other is kept. TEXTFONT=8 99 gives 8 and 0.
        case Kw::TextFont: {
            int w = 0, h = 0;
            if (!cfgInt(word(value, 1), w) || w < k.lo || w > k.hi) w = 0;
            if (!cfgInt(word(value, 2), h) || h < k.lo || h > k.hi) h = 0;
            gHostRequest.font_w = w;
            gHostRequest.font_h = h;
            break;
        }
        case Kw::Pixel:
            // Stored negated: PIXELH=800 leaves -800 in pixelh.
            if (number(v)) (name == "PIXELH" ? gHostRequest.pixelh : gHostRequest.pixelv) = -v;
            break;
        case Kw::WinPos: {
            if (!number(v)) break;
            int y = 0;
            std::string_view w2 = word(value, 2);
            // A bad x drops the line, while a bad y only becomes 0. A missing y is not converted
            // at all, so it gives 0 without recording an error.
            if (!w2.empty() && (!cfgInt(w2, y) || y < k.lo || y > k.hi)) y = 0;
            gHostRequest.winpos_x = v;
            gHostRequest.winpos_y = y;
            break;
        }
        case Kw::SysMenu:
            // Any value not starting with Y or y turns this off, whereas leaving the line out
            // keeps the 1 set by ZLibInit.
            gHostRequest.sysmenu = firstIsYes(value) ? 1 : 0;
            break;
    }
}

// Environment text into a field: blank and error 65 when too long.
template <int N>
void envText(const char* var, FText<N>& field) {
    ZOsVariable(var, field);
}

template <int N>
void endWithSeparator(FText<N>& dir) {
    int n = ZStrLength(dir.view());
    // Positions are 1-based, so dir(n) is the last non-blank character. An empty directory stays
    // empty, because adding a separator would turn it into the root folder.
    if (n == 0 || dir(n) == '/') return;
    // A full field has no room for the separator; it is blanked, as a name joined to it without
    // one would point elsewhere.
    if (n == N) {
        ZLibErrorReport(65);
        dir = "";
        return;
    }
    dir(n + 1) = '/';
}

void configLine(std::string_view raw, int& mode);

}  // namespace

void ZLibConfigLine(std::string_view raw) {
    // Lines are read before the screen exists: what they get wrong is
    // recorded, never shown; a DEBUG line takes effect after the line.
    int mode = gZError.mode;
    gZError.mode = 0;
    configLine(raw, mode);
    gZError.mode = mode;
}

namespace {
void configLine(std::string_view raw, int& mode) {
    std::string line(raw.substr(0, std::min<std::size_t>(raw.size(), kLineLen)));
    for (char& c : line)
        if (c == '\t') c = ' ';
    std::size_t eq = line.find('=');
    // An "=" in the last of the 170 columns has no room for a value after it, so such a line is
    // ignored like one without "=" or keyword.
    if (eq == std::string::npos || eq == 0 || eq == kLineLen - 1) return;
    std::string_view before = std::string_view(line).substr(0, eq);
    std::string_view kwv = word(before, 1);
    if (kwv.empty()) return;
    // Only eight characters count, so LFNPLOTOX is taken as LFNPLOTO.
    std::string kw(kwv.substr(0, std::min<std::size_t>(kwv.size(), kKeywordLen)));
    for (char& c : kw)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // Three characters are also what the prefix tests and the substr(3, 2) below rely on; a
    // shorter word would make substr throw.
    if (kw.size() < 3) return;
    // Tested before the value is looked at, so "VERSION=" with nothing after it still counts.
    if (kw.compare(0, 3, "VER") == 0) gZConfig.show_version = 1;
    std::string_view value = std::string_view(line).substr(eq + 1);
    if (word(value, 1).empty()) return;
    if (kw.compare(0, 3, "KEY") == 0) {
        int nn = 0, code = 0;
        // The slot is the two characters after KEY: KEY07=27 puts code 27 in slot 7.
        std::string_view slot = std::string_view(kw).substr(3, 2);
        if (cfgInt(slot, nn) && cfgInt(word(value, 1), code) && nn >= 1 && nn <= kZKeySlots &&
            code >= 0)
            ZLibKeySet(nn, code);
        return;
    }
    for (const KeywordEntry& k : kKeywords) {
        if (kw == k.name) {
            apply(k, value, mode);
            return;
        }
    }
}
}  // namespace

void ZLibConfigText(std::string_view text) {
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // Accepts files with CR LF line ends; a last line without a newline is handled too.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ZLibConfigLine(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
}

// cur is the value in force and rem the one asked for, with -999 for none. n = -1 zeroes the
// options nobody asked for, n = -2 forgets the requests but leaves the values in force; other n
// outside the table are ignored.
void ZLibOption(int n, int value) {
    if (n >= 1 && n <= kZOptions) {
        if ((n == 1 || n == 2) && value < 0) value = 0;
        gZOptTab.cur(n) = value;
        gZOptTab.rem(n) = value;
    } else if (n == -1) {
        for (int i = 1; i <= kZOptions; ++i)
            if (gZOptTab.rem(i) == -999) gZOptTab.cur(i) = 0;
    } else if (n == -2) {
        for (int i = 1; i <= kZOptions; ++i) gZOptTab.rem(i) = -999;
    }
}

int ZLibQuery(int index) {
    if (index >= 1 && index <= 50) return gZKeyTab.code(index);
    // Slots 51-74 are shifted by 100 because 51-70 serve other queries: index 160 reads slot 60.
    if (index >= 151 && index <= 174) return gZKeyTab.code(index - 100);
    if (index >= 101 && index <= 106) return gZMenu.values[std::size_t(index - 101)];
    switch (index) {
        case 51:
            return gZKeyTab.function_keys;
        case 52:
            return 1;
        case 53:
            return gZIn.keypad_mode;
        case 54:
            return gZTx.cursor_which;
        case 55:
            return gZIn.exit_class;
        case 56:
            return gZKeyTab.code(0) / 16;
        case 57:
            return gZIn.query_values[0];
        case 58:
            return gZIn.query_values[1];
        case 59:
            return gZIn.query_values[2];
        case 60:
            return gZIn.query_values[3];
        case 61:
            return gZIn.query_values[4];
        case 64:
            return gZIn.query_values[5];
        case 67:
            return gZIn.query_values[6];
        case 68:
            return gZIn.query_values[7];
        case 62:
            return gZIn.pos_col;
        case 63:
            return gZIn.pos_row;
        case 65:
            // The cast keeps characters above 127 positive where char is signed.
            return static_cast<unsigned char>(gZMenu.check_char);
        case 66:
            return gZIn.event_flags;
        case 70:
            return int(gZIn.event_time);
        default:
            // An unknown index gives 0, which a caller cannot tell from a real zero.
            return 0;
    }
}

namespace {
// Why the settings file of the last start-up was not read (empty: read, or
// there was none).
std::string gConfigNotice;
}  // namespace

// The reference is to the stored text, which the next effective ZLibInit replaces.
const std::string& ZLibConfigNotice() { return gConfigNotice; }

void ZLibInit(std::string_view configfile) {
    // A second call without ZLibEnd in between does nothing, and its configfile is ignored.
    if (gZConfig.started) return;
    ZStateReset();
    gZConfig.started = 1;

    // Environment.
    ZOsVariable("ZSCINIT", gZConfig.config_file);
    if (gZConfig.config_file.isBlank()) gZConfig.config_file = "zscreen.ini";
    if (gZLibGraphicsHooks.temp_name) gZLibGraphicsHooks.temp_name();
    FText<160> env;
    ZOsVariable("ZSCTERM", env);
    int display = 0;
    if (!env.isBlank() && cfgInt(env.view(), display) && display > 0) gZConfig.display = display;
    envText("ZSCCHDIR", gZConfig.chardir);
    envText("ZSCFMDIR", gZConfig.formdir);
    envText("ZSCHEDIR", gZConfig.helpdir);
    ZOsVariable("ZSCDEBUG", env);
    // Only the first character is looked at, and anything but 0 to 4 keeps the mode.
    if (env(1) >= '0' && env(1) <= '4') gZError.mode = env(1) - '0';

    // Start values for the requests, set before the file is read so that its lines can replace
    // them.
    gHostRequest.winpos_x = -1;
    gHostRequest.winpos_y = -1;
    gHostRequest.sysmenu = 1;
    gHostRequest.font_w = gHostRequest.font_h = 0;
    gHostRequest.pixelh = gHostRequest.pixelv = 0;
    FText<1> none;
    ZOsCommandArgs(-1, none);
    ZLibOption(-1, 0);

    // The configuration file: the caller's when it can be read, else the
    // default.  Only a regular file within kZLibConfigMaxBytes is read; a
    // name that leads to anything else is left with a notice.
    gConfigNotice.clear();
    std::string own(configfile.substr(0, std::size_t(ZStrLength(configfile))));
    auto readFile = [](const std::string& name, std::string& text) {
        if (name.empty()) return false;
        const std::string problem = readRegularFile(name, kZLibConfigMaxBytes, text);
        if (problem.empty()) return true;
        // A missing file is normal and gives no notice. The first problem is kept, so trouble with
        // the caller's file stays on record even when the default is then read.
        if (problem != "not found" && gConfigNotice.empty())
            gConfigNotice = "Screen settings file " + name + " " + problem + ": not read.";
        return false;
    };
    std::string text;
    // One file at most is used: once the caller's is read, even if empty, the default is not
    // tried.
    if (readFile(own, text) || readFile(gZConfig.config_file.trimmed(), text)) ZLibConfigText(text);

    // Done after the file, so that directories from either source get their separator.
    endWithSeparator(gZConfig.chardir);
    endWithSeparator(gZConfig.formdir);
    endWithSeparator(gZConfig.helpdir);
    if (gZLibGraphicsHooks.hardcopy_select) gZLibGraphicsHooks.hardcopy_select();
    // The keyword accepts a far wider range than 1 to 7; other numbers stay in gZConfig but select
    // 1 here.
    gZDevSel.digitiser = gZConfig.digitise >= 1 && gZConfig.digitise <= 7 ? gZConfig.digitise : 1;

    ZLibTerminalSetup(gZConfig.display);

    // Needs the terminal set up above, since it writes to the screen and waits for a key.
    if (gZConfig.show_version) {
        ZTextWrite("5.0f  : Press a key");
        int key = 0;
        ZKeyRead(key);
        ZScreenClear();
    }
    int mouse = 0;
    ZHostMouseOp(11, 0, 0, mouse);
    gZDevSel.locator_input = {mouse ? 3 : 1, mouse ? 3 : 1};
    ZScreenTextMode(0);
}

void ZLibEnd(std::string_view letters) {
    if (!gZConfig.started) return;
    // Cleared first, so a repeated ZLibEnd returns at once.
    gZConfig.started = 0;
    if (gZLibGraphicsHooks.hardcopy_stop) gZLibGraphicsHooks.hardcopy_stop();
    ZTextAttributes(" ");
    ZTextColourSet(7, 0);
    gZConfig.default_fg = 7;
    gZConfig.default_bg = 0;
    gZAttr.default_colour = 7;
    gZAttr.colour_word = 7;
    ZLibOption(8, 1);
    if (ZStrOptionLetter(letters, 'C')) {
        if (gZGeo.mode(1, gZGeo.cur_mode) != 0)
            ZScreenModeN(gZGeo.cur_mode);
        else
            ZScreenModeSet("T", 80, 32, 16);
    }
    // Comes after ZLibOption(8, 1), so that this request is forgotten with the rest: option 8
    // stays 1 for now, and the next ZLibOption(-1, 0) zeroes it.
    ZLibOption(-2, 0);
    gZTx.cursor_state = 1;
    ZScreenTextMode(1);
    ZTextDriverCall(2);
}

// The blank holds no letter C, so the display mode is not set again.
void ZLibTerminate() { ZLibEnd(" "); }
