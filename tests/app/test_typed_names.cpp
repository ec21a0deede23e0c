// File names typed through the window's key layer: SDL's key and text
// events translated as the window translates them, then read by the shell's
// fields on the headless host.  Every name prompt takes a name exactly as
// typed (a leading "~" expanded) or refuses it with a message, changing
// nothing; a character the code page has no place for is refused, never
// dropped, and a name longer than its field is refused, never cut.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/shellblk.h"
#include "platform/sdl/sdl_keys.h"
#include "shell/shell_fixture.h"
#include "shell/topmnu.h"
#include "shellkit/fipath.h"
#include "shellkit/geti.h"
#include "shellkit/pspm.h"

namespace fs = std::filesystem;

namespace {

std::string utf8Of(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

// One typed character as the window gets it: the key-down (a key of a US
// layout for ASCII, some other key for the rest), the text it typed, the
// key-up; each translated by the window's key layer and queued on the host.
void windowChar(HeadlessHost& h, const std::string& text) {
    SDL_Keycode sym = 0;
    SDL_Scancode sc = SDL_SCANCODE_SEMICOLON;
    Uint16 mod = 0;
    const unsigned char c = text.size() == 1 ? static_cast<unsigned char>(text[0]) : 0;
    if (c >= 'a' && c <= 'z') {
        sym = c;
        sc = SDL_Scancode(SDL_SCANCODE_A + (c - 'a'));
    } else if (c >= 'A' && c <= 'Z') {
        sym = c - 'A' + 'a';
        sc = SDL_Scancode(SDL_SCANCODE_A + (c - 'A'));
        mod = KMOD_LSHIFT;
    } else if (c >= '1' && c <= '9') {
        sym = c;
        sc = SDL_Scancode(SDL_SCANCODE_1 + (c - '1'));
    } else if (c == '0') {
        sym = c;
        sc = SDL_SCANCODE_0;
    } else if (c == ' ') {
        sym = c;
        sc = SDL_SCANCODE_SPACE;
    } else if (c == '.') {
        sym = c;
        sc = SDL_SCANCODE_PERIOD;
    } else if (c == '/') {
        sym = c;
        sc = SDL_SCANCODE_SLASH;
    } else if (c == '~') {
        sym = '`';
        sc = SDL_SCANCODE_GRAVE;
        mod = KMOD_LSHIFT;
    } else if (c != 0) {
        sym = c;
    } else {
        sym = 0x430;  // a letter key of another layout
    }
    SdlTranslateContext ctx;
    ctx.mods = sdlHostMods(mod);
    ctx.text_after = text.c_str();
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = sym;
    down.key.keysym.scancode = sc;
    down.key.keysym.mod = mod;
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", text.c_str());
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    HostEvent out[8];
    for (const SDL_Event* e : {&down, &typed, &up}) {
        const int n = translateSdlEvent(*e, ctx, out, 8);
        for (int i = 0; i < n; ++i) h.push(out[i]);
    }
}

// A UTF-8 text typed character by character through the window (a byte that
// starts no whole character is typed alone, as SDL would pass it on).
void windowType(HeadlessHost& h, const std::string& utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
        bool whole = i + n <= utf8.size();
        for (std::size_t k = 1; whole && k < n; ++k)
            whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        if (!whole) n = 1;
        windowChar(h, utf8.substr(i, n));
        i += n;
    }
}

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Every file and folder under DIR with its contents.
std::map<std::string, std::string> tree(const fs::path& dir) {
    std::map<std::string, std::string> t;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it)
        t[fs::relative(it->path(), dir).string()] = it->is_regular_file() ? slurp(it->path()) : "<dir>";
    return t;
}

// A spectrum of 4 channels in the program's text format.
void writeText(const std::string& name) {
    std::ofstream f(name);
    for (int j = 1; j <= 6; ++j) f << "comment " << j << "\n";
    f << "4 0 0 0 3\n0 0 0 0 0\n";
    f << "0 0 100 1000 0\n2.5 0.5 0 0 0\n";
    f << "0.5\n-0.25\n1\n2\n";
}

const std::string kLongName = std::string(194, 'a') + ".spi";  // 198 characters

}  // namespace

class TypedNames : public ShellKeys {
protected:
    fs::path home;  // a short HOME leading to the test directory
    void SetUp() override {
        ShellKeys::SetUp();
        home = fs::path("/tmp") / ("tn" + std::to_string(::getpid()));
        fs::remove(home);
        fs::create_directory_symlink(dir, home);
        ::setenv("HOME", home.c_str(), 1);
        startScreens();
        installShellHooks();
    }
    void TearDown() override {
        ShellKeys::TearDown();
        fs::remove(home);
    }
    void typeName(const std::string& utf8) { windowType(host(), utf8); }
    // Whether the message row's texts since the last clear hold TEXT.
    static bool said(const std::string& text) {
        for (const auto* v : {&messages(), &errors()})
            for (const std::string& m : *v)
                if (m.find(text) != std::string::npos) return true;
        return false;
    }
    static std::string allSaid() {
        std::string s;
        for (const auto* v : {&messages(), &errors()})
            for (const std::string& m : *v) s += "[" + m + "] ";
        return s;
    }
};

// A sweep of names drawn from ASCII, the code page's own characters outside
// ASCII, characters the code page has no place for, characters cut at a
// byte, a leading "~/", and lengths around the field's 40: each is typed
// through the window into a 40-character name field and put through the
// gate.  Taken exactly when every character is ASCII and the name (expanded)
// fits, and then exactly as typed; refused otherwise, with the reason.
TEST_F(TypedNames, SweepThroughTheWindowKeyLayerAndTheGate) {
    std::mt19937 gen(4417);
    const std::vector<std::uint32_t> ascii = {'a', 'Z', '0', '9', '.', '_', '-', '+', '/', ' ', '~', '#'};
    const std::vector<std::uint32_t> page = {0xE9, 0xFC, 0x20AC, 0x152, 0xA0, 0xFF};        // in code page 1252
    const std::vector<std::uint32_t> outside = {0x2082, 0x436, 0x3B1, 0x4E2D, 0x1F600, 0x105};  // not in it
    const std::string homeText = home.string();
    int taken = 0, refusedOutside = 0, refusedLong = 0, refusedExpanded = 0;
    for (int draw = 0; draw < 400; ++draw) {
        std::string typed;
        bool clean = true;
        int chars = 0;
        const bool tilde = gen() % 4 == 0;
        if (tilde) {
            typed = "~/";
            chars = 2;
        }
        const int lengths[] = {1, 5, 12, 38, 39, 40, 41, 42, 60};
        const int want = lengths[gen() % std::size(lengths)];
        const bool mixed = gen() % 2 == 0;  // characters other than ASCII drawn too
        while (chars < want) {
            const unsigned kind = mixed ? gen() % 10 : 0;
            if (kind < 7 || chars == 0 || chars == want - 1) {
                // Letters at both ends: no blank to trim, no lone "~" to expand.
                std::uint32_t cp = ascii[gen() % ascii.size()];
                if (chars == 0 || chars == want - 1) cp = 'a' + gen() % 26;
                typed += utf8Of(cp);
            } else if (kind == 7) {
                typed += utf8Of(page[gen() % page.size()]);
                clean = false;
            } else if (kind == 8) {
                typed += utf8Of(outside[gen() % outside.size()]);
                clean = false;
            } else {
                const std::string whole = utf8Of(outside[gen() % outside.size()]);
                typed += whole.substr(0, 1 + gen() % (whole.size() - 1));  // cut at a byte
                clean = false;
            }
            ++chars;
        }
        SCOPED_TRACE("draw " + std::to_string(draw) + ": " + typed);
        FText<40> field = "proposal.spi";
        typeName(typed);
        enter();
        int key = 0;
        GETS(1, 3, field, 40, key, false);
        const TypedName t = typedFileName(field.view(), field.len());
        const std::string expanded = tilde ? homeText + typed.substr(1) : typed;
        if (!clean) {
            EXPECT_EQ(t.why, "File names take ASCII characters only; name not used.");
            ++refusedOutside;
        } else if (chars > 40) {
            EXPECT_EQ(t.why, "Name longer than 40 characters; name not used.");
            ++refusedLong;
        } else if (expanded.size() > 40) {
            EXPECT_EQ(t.why, "Name too long: " + expanded);
            ++refusedExpanded;
        } else {
            EXPECT_EQ(t.why, "");
            EXPECT_EQ(t.name, expanded);
            ++taken;
        }
        EXPECT_TRUE(t.why.empty() || t.name.empty());
    }
    // Every kind of outcome was drawn.
    EXPECT_GT(taken, 40);
    EXPECT_GT(refusedOutside, 40);
    EXPECT_GT(refusedLong, 20);
    EXPECT_GT(refusedExpanded, 5);
}

// Every name prompt of the program, each given names with characters of the
// code page outside ASCII, characters outside the code page, a name longer
// than the field, and a name with a leading "~": the first kinds are refused
// with the message and nothing on disk or in the program changes; the last
// reaches the file system expanded, as typed.
TEST_F(TypedNames, EveryNamePromptTakesANameAsTypedOrRefusesIt) {
    namespace fs = std::filesystem;
    struct Prompt {
        const char* what;
        std::vector<int> before;    // library keys up to the name field
        std::vector<int> after;     // keys after the name when refused
        std::vector<int> afterOk;   // keys after a name taken
        std::string okName;         // a name the prompt takes ("~/..." expanded)
        std::function<bool()> done; // the taken name's work was done
        int capacity;               // the field's characters
    };
    const std::vector<Prompt> prompts = {
        {"Data Load", {'f', 'd', 13}, {13, ' ', 27}, {13}, "~/t2.dat",
         [] { return SPCLST.NSPEC == 2; }, 40},
        {"Data Save", {171 + 2}, {13, ' ', 27}, {13}, "~/saved.txt",
         [this] { return fs::exists(dir / "saved.txt"); }, 40},
        {"Parm Load", {171 + 3}, {13, ' ', 27, 27}, {13}, "~/fe5.spi",
         [] { return PARTAB.PARIN == std::string(::getenv("HOME")) + "/fe5.spi"; }, 40},
        {"Parm Save", {171 + 4}, {13, ' ', 27}, {13}, "~/copy.spi",
         [this] { return fs::exists(dir / "copy.spi"); }, 40},
        {"Change Dir", {171 + 5}, {13}, {13}, "~/sub",
         [this] { return fs::equivalent(fs::current_path(), dir / "sub"); }, 255},
        {"List Save", {'f', 'l'}, {13, ' ', 27}, {13}, "~/all.b",
         [this] { return fs::exists(dir / "all.b"); }, 40},
        {"Edit Param input file", {'a', 'e'}, {13, 27}, {13, 27}, "~/in.spi",
         [] { return PARTAB.PARIN == std::string(::getenv("HOME")) + "/in.spi"; }, 40},
        {"Edit Param output file", {'a', 'e', 129}, {13, 27}, {13, 27}, "~/out.spi",
         [] { return PARTAB.PAROUT == std::string(::getenv("HOME")) + "/out.spi"; }, 40},
        {"Custom PS plot", {'p', 'c'}, {13}, {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13}, "~/plot.ps",
         [this] { return fs::exists(dir / "plot.ps"); }, 40},
    };
    const std::vector<std::pair<std::string, std::string>> names = {
        {"Fe\xE2\x82\x82O\xE2\x82\x83.spi", "File names take ASCII characters only"},  // Fe₂O₃.spi
        {"gr\xC3\xBCn.spi", "File names take ASCII characters only"},                    // grün.spi
        {"\xD0\xB6\xD1\x83\xD0\xBA.b", "File names take ASCII characters only"},         // жук.b
        {"\xCE\xB1\xCE\xB2.lst", "File names take ASCII characters only"},               // αβ.lst
        {kLongName, "Name longer than 40 characters"},
    };
    psSetViewerHook([](const std::string&) {});  // no viewer window
    for (const Prompt& p : prompts) {
        for (std::size_t k = 0; k <= names.size(); ++k) {
            // A name no longer than the field is taken as typed: Change Dir's
            // field holds a path of 255 characters.
            const bool longFits = k < names.size() && names[k].first == kLongName &&
                                  static_cast<int>(kLongName.size()) <= p.capacity;
            const bool ok = k == names.size() || longFits;
            const std::string name = k == names.size() ? p.okName : names[k].first;
            SCOPED_TRACE(std::string(p.what) + ": " + name);
            // A fresh program with one spectrum and a parameter set loaded.
            ZStateReset();
            resetAll();
            startScreens();
            installShellHooks();
            fs::current_path(dir);
            // The custom plot proposes the configured name: one that fits
            // the field (a longer one is refused as proposed, cut), so that
            // the Enters after a plot, which start the dialogue again,
            // write the proposal in this folder.
            CFGPTH.POSTSCRIPT = "hardcopy.ps";
            for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
            writeText("t.dat");
            writeText("t2.dat");
            fs::create_directory("sub");
            fs::create_directory(kLongName);
            fs::copy_file(fs::path(ZORVA_SOURCE_DIR) / "data" / "femetl4.spi", "fe4.spi");
            fs::copy_file("fe4.spi", "fe5.spi");
            fs::create_directories(dir / "TAV" / "QOR");
            fs::copy_file(fs::path(ZORVA_SOURCE_DIR) / "data" / "PSINIT.QOR", dir / "TAV" / "QOR" / "PSINIT.QOR");
            press({'f', 'd', 129, 129, 13});
            type("t.dat");
            enter();
            press({'f', 'r'});
            type("fe4.spi");
            enter();
            ASSERT_TRUE(runDry([] { TOPMNU(); }));
            ASSERT_EQ(SPCLST.NSPEC, 1);
            ASSERT_TRUE(SWITCH.HAVEPAR);
            // Edit Param: down from the first control to the file names.
            std::vector<int> keys = p.before;
            if (keys.size() >= 2 && keys[0] == 'a' && keys[1] == 'e') {
                const int n = std::clamp(static_cast<int>(FITCTL(kFcCount)), 2, kMaxFitCtl);
                keys.insert(keys.begin() + 2, static_cast<std::size_t>(n - 2), 129);
            }
            const auto files = tree(dir);
            const std::string parin(PARTAB.PARIN.view()), parout(PARTAB.PAROUT.view());
            const std::string spname(SPCLST.SPNAME(1).view());
            const fs::path cwd = fs::current_path();
            clearMessages();
            const int bells = host().bells;
            for (int c : keys) pressCode(c);
            typeName(name);
            for (int c : ok ? p.afterOk : p.after) pressCode(c);
            EXPECT_TRUE(runDry([] { TOPMNU(); }));
            if (ok) {
                EXPECT_FALSE(said("ASCII") || said("longer") || said("too long")) << allSaid();
                if (longFits)
                    EXPECT_TRUE(fs::equivalent(fs::current_path(), dir / kLongName)) << allSaid();
                else
                    EXPECT_TRUE(p.done()) << allSaid() << [&] {
                        std::string l;
                        for (const auto& [f, c] : tree(dir)) l += f + " ";
                        for (int r = 1; r <= 25; ++r) l += "\n" + row(r);
                        return l;
                    }();
                EXPECT_FALSE(fs::exists(dir / "~"));
                fs::current_path(dir);
                continue;
            }
            EXPECT_TRUE(said(names[k].second)) << allSaid();
            EXPECT_GT(host().bells, bells);
            // Nothing changed: the files, the names the program holds, the folder.
            EXPECT_EQ(tree(dir), files);
            EXPECT_EQ(std::string(PARTAB.PARIN.view()), parin);
            EXPECT_EQ(std::string(PARTAB.PAROUT.view()), parout);
            EXPECT_EQ(std::string(SPCLST.SPNAME(1).view()), spname);
            EXPECT_EQ(SPCLST.NSPEC, 1);
            EXPECT_EQ(fs::current_path(), cwd);
            fs::current_path(dir);
        }
    }
    psSetViewerHook(nullptr);
}
