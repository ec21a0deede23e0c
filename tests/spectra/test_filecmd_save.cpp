// Data Save in the five output formats, the overwrite question, List Save,
// each file read back by numpy; the format windows.
#include <cmath>
#include <cstring>

#include "filecmd_fixture.h"
#include "spectra/readsp.h"
#include "../linkcase.h"
#include "tests/shellquote.h"

namespace {
struct Back {
    std::vector<int> ihdr;
    std::vector<std::vector<float>> values;  // one vector per entry (binary) or column (text)
    std::vector<std::string> comm;           // 432 comment bytes per entry
};

// numpy_readback.py output: binary list files entry by entry, text files column by column.
Back numpyRead(const std::string& kind, const std::string& path, const std::vector<int>& ns,
               int ncols) {
    Back r;
    const std::string out = path + ".np";
    EXPECT_TRUE(spectest::runPython("numpy_readback.py", kind + " " + shq(path) + " " + shq(out)));
    auto b = spectest::readBytes(out);
    std::size_t pos = 0;
    auto take = [&](std::size_t n) {
        std::vector<unsigned char> v;
        if (pos + n <= b.size()) v.assign(b.begin() + long(pos), b.begin() + long(pos + n));
        pos += n;
        return v;
    };
    auto floats = [&](int n) {
        auto raw = take(4 * std::size_t(n));
        std::vector<float> v(raw.size() / 4);
        if (!v.empty()) std::memcpy(v.data(), raw.data(), raw.size());
        return v;
    };
    for (int n : ns) {
        auto ih = take(40);
        std::vector<int> ihv(10);
        if (ih.size() == 40) std::memcpy(ihv.data(), ih.data(), 40);
        if (r.ihdr.empty()) r.ihdr = ihv;
        take(40);
        if (kind == "plain") {
            r.values.push_back(floats(n));
            auto c = take(432);
            r.comm.emplace_back(c.begin(), c.end());
        } else {
            for (int c = 0; c < ncols; ++c) r.values.push_back(floats(n));
            auto c = take(432);
            r.comm.emplace_back(c.begin(), c.end());
        }
    }
    EXPECT_EQ(pos, b.size());
    return r;
}
}  // namespace

// The current entry saved in each output format under the proposed or a typed
// name; numpy reads back the values; the entry takes the file's name.
TEST_F(FileCmdTest, DataSaveInEachOutputFormat) {
    auto& s = SPCLST;
    SWITCH.INFTYP = 3;
    typeLine("text1.dat");
    files(1);
    ASSERT_EQ(s.NSPEC, 1);
    std::vector<float> y(5), vel(5);
    for (int i = 1; i <= 5; ++i) {
        y[std::size_t(i - 1)] = s.Y(i, 1);
        vel[std::size_t(i - 1)] = s.VEL(i, 1);
    }
    // The proposal of "text1.dat" is "text1.dat.b"; Enter takes it.
    SWITCH.OUTTYP = 1;
    enter();
    files(3);
    EXPECT_EQ(s.SPNAME(1), "text1.dat.b");
    auto b1 = numpyRead("plain", (dir / "text1.dat.b").string(), {5}, 1);
    ASSERT_EQ(b1.values.size(), 1u);
    EXPECT_EQ(b1.values[0], y);
    EXPECT_EQ(b1.ihdr[0], 5);

    // Counts and absorption of the text formats from the header's area and baseline.
    s.RHDR(4, 1) = 100.0f;
    const float area = s.RHDR(4, 1), base = s.RHDR(3, 1);
    const char* kinds[6] = {"", "", "text2", "text3", "text4", "text5"};
    const int ncols[6] = {0, 1, 1, 1, 2, 2};
    for (int fmt = 2; fmt <= 5; ++fmt) {
        SCOPED_TRACE(fmt);
        SWITCH.OUTTYP = fmt;
        const std::string name = "out" + std::to_string(fmt) + ".txt";
        typeLine(name);
        files(3);
        EXPECT_EQ(s.SPNAME(1), name);
        auto b = numpyRead(kinds[fmt], (dir / name).string(), {5}, ncols[fmt]);
        ASSERT_EQ(int(b.values.size()), ncols[fmt]);
        for (std::size_t i = 0; i < 5; ++i) {
            const float counts = std::trunc(area * y[i] + base);
            switch (fmt) {
                case 2:
                    EXPECT_NEAR(b.values[0][i], y[i], 1e-6 * std::fabs(y[i]));
                    break;
                case 3:
                    EXPECT_EQ(b.values[0][i], counts);
                    break;
                case 4:
                    EXPECT_EQ(b.values[0][i], float(i + 1));
                    EXPECT_EQ(b.values[1][i], counts);
                    break;
                default:
                    EXPECT_NEAR(b.values[0][i], vel[i], 5e-4);
                    EXPECT_NEAR(b.values[1][i], area * y[i] * 100.0f / base, 5e-4);
                    break;
            }
        }
    }
}

// Writing over an existing file asks first; No writes nothing and keeps the
// entry's name; Esc at the name writes nothing; an empty list refuses.
TEST_F(FileCmdTest, DataSaveAsksBeforeWritingOver) {
    auto& s = SPCLST;
    files(3);  // empty list: "There is no current spectrum to save!"
    EXPECT_FALSE(std::filesystem::exists(dir / ".b"));
    SWITCH.INFTYP = 3;
    typeLine("text1.dat");
    files(1);
    SWITCH.OUTTYP = 2;
    const auto before = spectest::readBytes((dir / "plain1.b").string());
    typeLine("plain1.b");
    EXPECT_TRUE(runDry([] { files(3); }));
    EXPECT_EQ(trimmed(row(1)), "Write over existing file? (Y/N)");
    typeLine("plain1.b");
    type("n");
    files(3);
    EXPECT_EQ(spectest::readBytes((dir / "plain1.b").string()), before);
    EXPECT_EQ(s.SPNAME(1), "text1.dat");
    type("x.b");
    esc();
    files(3);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.b"));
    EXPECT_FALSE(std::filesystem::exists(dir / "text1.dat.b"));
    EXPECT_EQ(s.SPNAME(1), "text1.dat");
    // A file that cannot be written: the error, the entry keeps its name.
    const int bells = host().bells;
    typeLine("nodir/x.b");
    files(3);
    EXPECT_EQ(host().bells, bells + 1);
    EXPECT_EQ(s.SPNAME(1), "text1.dat");
    // Yes replaces it.
    typeLine("plain1.b");
    type("y");
    files(3);
    EXPECT_NE(spectest::readBytes((dir / "plain1.b").string()), before);
    EXPECT_EQ(s.SPNAME(1), "plain1.b");
}

// The proposal: ".b" appended when it fits in 40 characters, else the name as it is.
TEST_F(FileCmdTest, DataSaveProposal) {
    auto& s = SPCLST;
    s.NSPEC = 1;
    s.ICUR = 1;
    const struct {
        std::string name, proposal;
    } cases[] = {{"x.dat", "x.dat.b"},
                 {"x.b", "x.b"},
                 {std::string(38, 'a'), std::string(38, 'a') + ".b"},
                 {std::string(39, 'a'), std::string(39, 'a')},
                 {std::string(40, 'a'), std::string(40, 'a')},
                 // Entries a fit added: the fitted file's name, marked.
                 {"Th fe.b", "fe_th.b"},
                 {"Th /data/run7.dat", "/data/run7.dat_th.b"},
                 {"Sub 2:fe.b", "fe_sub2.b"},
                 {"Sub12:/d/fe.b", "/d/fe_sub12.b"},
                 {"Th /home/first.lastname/TAV/QOR/run1.dat", "run1.dat_th.b"},
                 {"Th " + std::string(37, 'c'), std::string(35, 'c') + "_th.b"},
                 {"Thin.b", "Thin.b"},
                 {"Sub:x", "Sub:x.b"}};
    for (const auto& c : cases) {
        s.SPNAME(1) = c.name;
        EXPECT_TRUE(runDry([] { files(3); }));
        EXPECT_NE(row(1).find(c.proposal), std::string::npos) << c.name;
        EXPECT_EQ(row(1).find(c.proposal + ".b"), std::string::npos) << c.name;
    }
}

// List Save: comment lines 6 name every entry, numpy reads the whole list,
// and Data Load of the file gives the same entries with their names.
TEST_F(FileCmdTest, ListSaveAndReadBack) {
    auto& s = SPCLST;
    SWITCH.INFTYP = 1;
    typeLine("plain3.b");
    press({27, 27});  // header editor of entries 2 and 3 (file versions 4 and 5)
    files(1);
    SWITCH.INFTYP = 3;
    typeLine("text1.dat");
    files(1);
    ASSERT_EQ(s.NSPEC, 4);
    typeLine("all.b");
    SAVELIST();
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(s.SPCOMM(6, i), "listname = " + s.SPNAME(i).trimmed()) << i;
    auto b = numpyRead("plain", (dir / "all.b").string(), {300, 128, 5, 5}, 1);
    ASSERT_EQ(b.values.size(), 4u);
    for (int k = 1; k <= 4; ++k)
        for (int i = 1; i <= s.IHDR(1, k); ++i)
            EXPECT_EQ(b.values[std::size_t(k - 1)][std::size_t(i - 1)], s.Y(i, k)) << k << " " << i;
    EXPECT_EQ(b.comm[3].substr(5 * 72, 72), std::string(s.SPCOMM(6, 4).view()));

    SWITCH.INFTYP = 1;
    typeLine("all.b");
    press({27, 27, 27});  // entries with versions above 3 open the editor
    files(1);
    ASSERT_EQ(s.NSPEC, 8);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(s.SPNAME(k + 4), s.SPNAME(k)) << k;

    // An empty list is refused, and nothing is asked.
    s.NSPEC = 0;
    SAVELIST();
    EXPECT_FALSE(std::filesystem::exists(dir / ".b"));
}

// Data Save (binary and text) and List Save to a link replace the file the
// link names; the link stays, the permissions stay.
TEST_F(FileCmdTest, SavesThroughALinkReplaceTheFileItNames) {
    namespace fs = std::filesystem;
    auto& s = SPCLST;
    SWITCH.INFTYP = 3;
    typeLine("text1.dat");
    files(1);
    ASSERT_EQ(s.NSPEC, 1);
    const fs::path sub = dir / "links";
    struct Writer {
        const char* what;
        int outtyp;  // Data Save format; 0: List Save
        const char* ext;
    };
    const Writer writers[] = {{"Data Save, binary", 1, ".b"},
                              {"Data Save, text", 2, ".txt"},
                              {"List Save", 0, ".b"}};
    for (const Writer& w : writers) {
        // The same save to a plain name gives the contents expected.
        const std::string plain = std::string("links/plain") + w.ext;
        fs::create_directories(sub);
        SWITCH.OUTTYP = w.outtyp == 0 ? 1 : w.outtyp;
        typeLine(plain);
        w.outtyp == 0 ? SAVELIST() : files(3);
        const std::string want = linkcase::slurp(dir / plain);
        ASSERT_FALSE(want.empty()) << w.what;
        for (const linkcase::Case& c : linkcase::cases()) {
            const std::string where = std::string(w.what) + ": " + c.what;
            const linkcase::Setup l = linkcase::prepare(sub, c, w.ext);
            typeLine(std::string("links/link") + w.ext);
            if (fs::exists(l.link)) type("y");  // "Write over existing file?"
            w.outtyp == 0 ? SAVELIST() : files(3);
            std::string got = linkcase::check(l, where);
            // A binary file names its entry: the names differ, the rest is the same.
            EXPECT_EQ(got.size(), want.size()) << where;
            if (w.outtyp == 2) {
                EXPECT_EQ(got, want) << where;
            }
            linkcase::clear(sub, w.ext);
        }
        fs::remove(dir / plain);
    }
}

// The format windows: Up on the first row and Down on the last do nothing,
// Esc keeps the highlighted row as Enter does.
TEST_F(FileCmdTest, FormatWindows) {
    SWITCH.INFTYP = 1;
    press({128, 129, 129, 27});
    FILIOP();
    EXPECT_EQ(SWITCH.INFTYP, 3);
    press({129, 129, 129, 129, 129, 129, 129, 129, 129, 129, 129, 129, 129, 129, 129, 129, 129});
    EXPECT_TRUE(runDry([] { FILIOP(); }));
    EXPECT_EQ(SWITCH.INFTYP, 17);
    EXPECT_NE(row(5).find("Data Load Format"), std::string::npos);
    EXPECT_EQ(trimmed(row(22, 10, 69)), "17. EG&G Maestro ASCII (Print to File) PHA");
    EXPECT_EQ(colour(10, 22), kColInvert);
    EXPECT_EQ(colour(10, 21), kColNormal);
    SWITCH.OUTTYP = 5;
    press({129, 128, 128, 13});
    FILOOP();
    EXPECT_EQ(SWITCH.OUTTYP, 3);
    EXPECT_TRUE(runDry([] { FILOOP(); }));
    EXPECT_EQ(trimmed(row(14, 21, 58)), "Y  ASCII,  counts");
    EXPECT_EQ(colour(21, 14), kColInvert);
}
