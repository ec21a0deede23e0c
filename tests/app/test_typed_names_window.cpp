// File names typed into the program's real window (xdotool types them as a
// keyboard with those characters would): names with characters outside the
// code page, or outside ASCII, or longer than the field, are refused with
// the dialogues' message at every kind of prompt, and nothing is written
// under another name.  Screenshots of each refusal are left in the build
// directory's artefacts/ (names_parm_save.png, names_data_save.png,
// names_list_save.png, names_custom_ps.png, names_edit_param.png,
// names_too_long.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "app/zorva_started.h"

namespace fs = std::filesystem;

namespace {
// The folder's names, each with the size and a hash of its contents.
std::map<std::string, std::string> listing(const fs::path& dir) {
    std::map<std::string, std::string> t;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream f(e.path(), std::ios::binary);
        std::ostringstream s;
        if (e.is_regular_file()) s << f.rdbuf();
        const std::string c = s.str();
        t[e.path().filename().string()] =
            std::to_string(c.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(c));
    }
    return t;
}
}  // namespace

TEST(TypedNamesWindow, NamesOutsideTheCodePageAreRefusedInTheWindow) {
    const std::string missing = zorvaWindowMissing();
    if (!missing.empty()) GTEST_SKIP() << missing;
    OwnDisplay x;
    ASSERT_TRUE(x.ok) << "Xvfb did not start";
    StartedZorva z(x, "zorva_names_");
    ASSERT_TRUE(z.failure.empty()) << z.failure;
    {
        std::ofstream f(z.datadir / "t.dat");
        for (int j = 1; j <= 6; ++j) f << "comment " << j << "\n";
        f << "4 0 0 0 3\n0 0 0 0 0\n0 0 100 1000 0\n2.5 0.5 0 0 0\n0.5\n-0.25\n1\n2\n";
    }
    const fs::path shots = fs::path(ZORVA_BINARY_DIR) / "artefacts";
    fs::create_directories(shots);
    auto shot = [&](const char* name) {
        sh(z.env + "import -window root " + shq("png:" + (shots / name).string()) + " 2>/dev/null");
        return fs::exists(shots / name) && fs::file_size(shots / name) > 0;
    };
    auto keys = [&](const std::string& k) {
        sh(z.env + "xdotool key --delay 120 " + k);
        zorvaPause(500);
    };
    auto typeText = [&](const std::string& t) {
        sh(z.env + "xdotool type --delay 60 " + shq(t));
        zorvaPause(300);
    };
    keys("Return");  // past the banner
    // A spectrum (format 3) and a parameter set, with plain names.
    keys("f d Down Down Return");
    typeText("t.dat");
    keys("Return");
    keys("F4");
    typeText("femetl4.spi");
    keys("Return");
    const auto before = listing(z.datadir);

    // Parm Save, Data Save and List Save: the refusal stays until a key.
    keys("F5");
    typeText("\xD0\xB6\xD1\x83\xD0\xBA.spi");  // жук.spi
    keys("Return");
    EXPECT_TRUE(shot("names_parm_save.png"));
    keys("space Escape");
    keys("F3");
    typeText("\xD0\xB6\xD1\x83\xD0\xBA.b");  // жук.b
    keys("Return");
    EXPECT_TRUE(shot("names_data_save.png"));
    keys("space Escape");
    keys("f l");
    typeText("\xCE\xB1\xCE\xB2.lst");  // αβ.lst
    keys("Return");
    EXPECT_TRUE(shot("names_list_save.png"));
    keys("space Escape");
    // A name of 198 characters: refused, not cut to the field.
    keys("F5");
    typeText(std::string(194, 'a') + ".spi");
    keys("Return");
    EXPECT_TRUE(shot("names_too_long.png"));
    keys("space Escape");
    // The custom PostScript plot: the message shows for a moment.
    keys("p c");
    typeText("\xD0\xB6\xD1\x83\xD0\xBA.ps");  // жук.ps
    sh(z.env + "xdotool key Return");
    zorvaPause(400);
    EXPECT_TRUE(shot("names_custom_ps.png"));
    zorvaPause(1800);
    // Edit Param's output file: down to the last title line, up two.
    keys("Escape a e");  // from the Plot2File drop-down back to the bar first
    for (int i = 0; i < 30; ++i) sh(z.env + "xdotool key Down");
    keys("Up Up");
    typeText("Fe\xE2\x82\x82O\xE2\x82\x83.spi");  // Fe₂O₃.spi
    sh(z.env + "xdotool key Return");
    zorvaPause(400);
    EXPECT_TRUE(shot("names_edit_param.png"));
    zorvaPause(1800);
    keys("Escape");

    // Nothing was written under a name without the refused characters.
    EXPECT_EQ(listing(z.datadir), before);
    for (const char* n : {".spi", ".b", ".lst", ".ps", "FeO.spi", "grn.spi"})
        EXPECT_FALSE(fs::exists(z.datadir / n)) << n;

    keys("Escape Escape f x");
    keys("y");
    const int status = z.waitForEnd();
    if (status == -1) {
        ADD_FAILURE() << "the program did not end";
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
