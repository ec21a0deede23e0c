/*
 * Sets the switch defaults and then overrides single values from a text file of "KEY = value"
 * records. GETCFG gets the file name from cfgFileName and hands each record to cfgLine, which
 * splits it with splitSetting and looks the key up in a table whose rows lead to the field to be
 * set. The results go straight into the shared blocks SWITCH, CFGPTH and PROGID. INTTOG has to run
 * before GETCFG, because it would otherwise overwrite what the file has set.
 */
#include "shell/getcfg.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "runtime/recio.h"
#include "screenlib/text/zosdirlist.h"
#include "shellkit/shconv.h"
#include "blocks/shellblk.h"
#include "shell/startnote.h"

namespace {

// Selects how cfgLine converts the value and which pointer of the CfgKey row it follows. Real and
// System rows carry no pointer, since cfgLine writes their targets by name.
enum class Kind { Real, Int, Text, System, Scdump, OnOff };

struct CfgKey {
    const char* key;
    Kind kind;
    int4* ival = nullptr;  // Int, Scdump
    bool* sw = nullptr;    // OnOff
    FTextRef (*text)() = nullptr;
};

// The field is a template argument, so each text field gets a plain function of its own whose
// address can stand in the table.
template <auto Field>
FTextRef cfgText() {
    return FTextRef(CFGPTH.*Field);
}

// DEMOPATH lies in PROGID, out of reach of cfgText. cfgLine also compares a row's function with
// this one to exempt the key from its length check.
FTextRef demopath() { return FTextRef(PROGID.DEMOPATH); }

// The 38 keys and what each sets.
const CfgKey* keyTable(int& n) {
    // Built once, on the first call; the rows hold addresses of the shared blocks, so a setting
    // takes effect as soon as its record is read. Keys must be in capitals, because cfgLine
    // compares them with an upper-cased key.
    static const CfgKey keys[] = {
        {"TEMP0", Kind::Real},
        {"XSCALE", Kind::Int, &SWITCH.XSCALE},
        {"YSCALE", Kind::Int, &SWITCH.YSCALE},
        {"DIAG", Kind::Int, &SWITCH.DIAG},
        {"DIAG4", Kind::Int, &SWITCH.DIAG4},
        {"POSTSCRIPT", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::POSTSCRIPT>},
        {"LASERJET", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::LASERJET>},
        {"HPGL", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::HPGL>},
        {"EPSON", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::EPSON>},
        {"TEXT", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::TEXT>},
        {"PSINIT", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::PSINIT>},
        {"PSOUT", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::PSOUT>},
        {"MONTE", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::MONTE>},
        {"UNIXGRAPHCMD", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::UNIXGRAPHCMD>},
        {"UNIXTEXTCMD", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::UNIXTEXTCMD>},
        {"SCREENFILE", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::SCREENFILE>},
        {"PARMASK", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::PARMASK>},
        {"SPECMASK", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::SPECMASK>},
        {"SHELL", Kind::Text, nullptr, nullptr, cfgText<&CfgpthBlock::SHELL>},
        {"DEMOPATH", Kind::Text, nullptr, nullptr, demopath},
        {"SYSTEM", Kind::System},
        {"SCDUMP", Kind::Scdump, &SWITCH.SCDUMP},
        {"MOUSE", Kind::OnOff, nullptr, &SWITCH.MOUSE},
        {"ROTATEHPGL", Kind::OnOff, nullptr, &SWITCH.ROTATEHPGL},
        {"NNEGAREAS", Kind::OnOff, nullptr, &SWITCH.NNEGAREAS},
        {"DIFFSPEC", Kind::OnOff, nullptr, &SWITCH.DIFFSPEC},
        {"PLOTSUBS", Kind::OnOff, nullptr, &SWITCH.PLOTSUBS},
        {"KEEPSUBS", Kind::OnOff, nullptr, &SWITCH.KEEPSUBS},
        {"SHOWPATHS", Kind::OnOff, nullptr, &SWITCH.SHOWPATHS},
        {"DATETIME", Kind::OnOff, nullptr, &SWITCH.DATETIME},
        {"SYMBOLS", Kind::OnOff, nullptr, &SWITCH.SYMBOLS},
        {"ERRORBARS", Kind::OnOff, nullptr, &SWITCH.ERRORBARS},
        {"LINES", Kind::OnOff, nullptr, &SWITCH.LINES},
        {"POINTS", Kind::OnOff, nullptr, &SWITCH.POINTS},
        {"TITLE", Kind::OnOff, nullptr, &SWITCH.TITLE},
        {"THEORY", Kind::OnOff, nullptr, &SWITCH.THEORY},
        {"GRAPHICS", Kind::OnOff, nullptr, &SWITCH.GRAPHICS},
        {"LJCOMPRESS", Kind::OnOff, nullptr, &SWITCH.LJCOMPRESS},
    };
    // Stops the build when a row is added or dropped without changing this number.
    static_assert(sizeof keys / sizeof keys[0] == 38);
    n = static_cast<int>(sizeof keys / sizeof keys[0]);
    return keys;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string leftJust(std::string_view s) {
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

bool startsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// The value of a record as written, up to its comment, without the blanks
// around it (not cut at the record's 80 characters).
std::string wholeValue(std::string_view raw) {
    const std::size_t e = raw.find('=');
    if (e == std::string_view::npos) return {};
    std::string_view v = raw.substr(e + 1);
    // Without a "!" find returns npos, and substr then keeps the whole rest of the record.
    v = v.substr(0, v.find('!'));
    const std::size_t b = v.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(trimRight(v.substr(b)));
}

}  // namespace

// Besides the options it resets the program's state: no parameters, no fit table, no graphics
// open, not zoomed. SCDUMP 1 is the value cfgLine gives for HPGL, and XSCALE 1 is one of the two
// values that HOTKEY swaps with 3 - XSCALE.
void INTTOG() {
    SWITCH.PLOTSUBS = false;
    SWITCH.DIFFSPEC = true;
    SWITCH.KEEPSUBS = false;
    SWITCH.INFTYP = 1;
    SWITCH.OUTTYP = 1;
    SWITCH.SCDUMP = 1;
    SWITCH.XSCALE = 1;
    SWITCH.YSCALE = 1;
    SWITCH.ERRORBARS = true;
    SWITCH.SYMBOLS = false;
    SWITCH.THEORY = false;
    SWITCH.TITLE = true;
    SWITCH.AUTOX = true;
    SWITCH.AUTOY = true;
    SWITCH.DATETIME = true;
    SWITCH.LINES = false;
    SWITCH.POINTS = false;
    SWITCH.NOTZOOMED = true;
    SWITCH.GRAPHICS = true;
    SWITCH.SHOPAN = true;
    SWITCH.CALMODE = false;
    SWITCH.FITRUN = false;
    SWITCH.SHOWPATHS = true;
    SWITCH.SYSTEM = false;
    SWITCH.HCOPYON = false;
    SWITCH.NNEGAREAS = false;
    SWITCH.ROTATEHPGL = true;
    SWITCH.MOUSE = true;
    SWITCH.DIAG = 1;
    SWITCH.DIAG4 = 1;
    SWITCH.GETIW = 5;
    SWITCH.HAVEPAR = false;
    SWITCH.HAVETAB = false;
    SWITCH.GROPEN = false;
}


// Works with 1-based columns, where e = 0 means no "=" and c = 81 means no "!". For "DIAG = 2 ! x"
// e is 6 and c is 10: the key comes from columns 1 to 5 and the value from columns 7 to 9.
SettingRecord splitSetting(std::string_view raw) {
    SettingRecord r;
    const std::string_view line = raw.substr(0, std::min<std::size_t>(raw.size(), 80));
    const std::size_t e0 = line.find('=');
    const std::size_t c0 = line.find('!');
    const int e = e0 == std::string_view::npos ? 0 : static_cast<int>(e0) + 1;
    const int c = c0 == std::string_view::npos ? 81 : static_cast<int>(c0) + 1;
    r.hasEquals = e > 0;
    // A "!" in column 1 or nothing but blanks before it makes the record blank. hasEquals is
    // already set by then, so callers have to test blank as well.
    if (c == 1 || lenTrim(line.substr(0, static_cast<std::size_t>(c - 1))) == 0) return r;
    r.blank = false;
    if (e > 1) r.key = leftJust(line.substr(0, static_cast<std::size_t>(e - 1)));
    // Needs at least one character between "=" and "!". The same test leaves the value empty when
    // the "!" comes before the "=".
    if (e > 0 && c > e + 1)
        r.value = leftJust(line.substr(static_cast<std::size_t>(e), static_cast<std::size_t>(c - e - 1)));
    r.key = std::string(trimRight(std::string_view(r.key).substr(0, std::min<std::size_t>(r.key.size(), 20))));
    r.value = r.value.substr(0, std::min<std::size_t>(r.value.size(), 60));
    return r;
}

// Applies one record: the first row with the same key sets its target and ends the search. A key
// found in no row runs off the end of the loop and changes nothing.
void cfgLine(std::string_view raw) {
    const SettingRecord rec = splitSetting(raw);
    if (rec.blank || !rec.hasEquals) return;
    // The value in its own upper and lower case, for the text fields, where file names and
    // commands must not change. Numbers and option words are read from the upper-cased copy.
    const std::string kept = rec.value;
    const std::string key = upper(rec.key);
    const std::string value = upper(rec.value);

    int n = 0;
    const CfgKey* keys = keyTable(n);
    for (int i = 0; i < n; ++i) {
        const CfgKey& k = keys[i];
        if (key != k.key) continue;
        switch (k.kind) {
            case Kind::Real: {
                real x;
                // A value that does not convert leaves TEMP0 at its earlier setting; the Int case
                // below treats its target the same way.
                if (shellToReal(value, x)) CFGPTH.TEMP0 = x;
                break;
            }
            case Kind::Int: {
                int v;
                if (shellToInt(value, v)) *k.ival = v;
                break;
            }
            case Kind::Text: {
                // A name longer than its field or than the 60 characters a
                // record holds would be cut and could name another file:
                // the value is kept as it was, and the start-up says so.
                // (DEMOPATH, stored only, keeps its first characters.)
                FTextRef field = k.text();
                // Taken from the raw record, because rec.value is already cut to 60 characters and
                // could no longer show that the name was too long.
                const std::string whole = wholeValue(raw);
                // The smaller limit counts: an 80-character field accepts 60 characters, a
                // 40-character field 40.
                const int room = std::min(field.len(), 60);
                if (k.text != demopath && static_cast<int>(whole.size()) > room) {
                    startupNotice("Configuration: the value of " + std::string(k.key) +
                                  " is longer than " + std::to_string(room) +
                                  " characters and is not used.");
                    break;
                }
                field = kept;  // an 80-character field keeps 60 and 20 blanks
                break;
            }
            case Kind::System:
                // Only the beginning is compared, so text after UNIX does no harm; a value that
                // begins otherwise turns the switch off.
                SWITCH.SYSTEM = startsWith(value, "UNIX");
                CFGPTH.PATHSEP = "/";  // the separator of this system in both modes
                break;
            // Whatever does not begin with ON, such as YES, 1 or an empty value, switches the
            // option off.
            case Kind::OnOff:
                *k.sw = startsWith(value, "ON");
                break;
            // The device name becomes a number from 1 to 4. An unknown name keeps the number set
            // before, unlike the on/off keys, which fall back to off.
            case Kind::Scdump:
                if (startsWith(value, "HPGL")) {
                    SWITCH.SCDUMP = 1;
                } else if (startsWith(value, "LASERJET")) {
                    SWITCH.SCDUMP = 2;
                } else if (startsWith(value, "POSTSCRIPT")) {
                    SWITCH.SCDUMP = 3;
                } else if (startsWith(value, "EPSON")) {
                    SWITCH.SCDUMP = 4;
                }
                break;
        }
        return;
    }
}

// Builds both names from the program's identifier: ZORVA gives the variable ZORVACFG and the file
// zorva.cfg. The variable wins when it is not blank, and its content is then the complete file
// name, without DATADIR.
std::string cfgFileName() {
    std::string id = upper(PROGID.PROGID.trimmed());
    // The upper-cased identifier is stored back, so code that reads PROGID after this call sees it
    // in capitals.
    PROGID.PROGID = id;
    FText<kSysPathLen> value;  // a path of any length the system allows
    ZOsVariable(id + "CFG", value);
    if (value.isBlank()) {
        std::string lower = id;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Nothing is put between directory and name, so the first LDATA characters of DATADIR must
        // already end with a separator.
        return std::string(CFGPTH.DATADIR.sub(1, CFGPTH.LDATA)) + lower + ".cfg";
    }
    return value.trimmed();
}

void GETCFG() {
    const int unit = IOUNIT.IUNIT;
    const std::string name = cfgFileName();
    const std::string problem = startFileProblem(name);
    // When startFileProblem reports something the open is not attempted, and its text goes into
    // the notice; a failed open is reported as "not found".
    if (!problem.empty() || ioOpen(unit, name, FileStatus::kOld) != Io::kOk) {
        startupNotice("Configuration file " + name + " " +
                      (problem.empty() ? "not found" : problem) + ": built-in settings in use.");
        return;
    }
    // Records are read whole so that a value running past column 80 is seen.
    FText<1024> record;
    while (readFmt(unit, "(A1024)", record) == Io::kOk) cfgLine(record.view());
    // The unit number comes from IOUNIT and getscrStreams opens its file on the same one, so it
    // has to be free again here.
    ioClose(unit);
}
