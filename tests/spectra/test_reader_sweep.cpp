// Every input format's sample file cut at every byte of its last records and
// at drawn places before, and with one value damaged: it either loads what
// it holds (the whole file's values, or a message that it is cut) or it is
// refused with a message and leaves what the caller had as it was.  And
// every reader given a 4 GB sparse file: refused at once with its name,
// without reading it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/ad2lst.h"
#include "blocks/shellblk.h"
#include "blocks/spclst.h"
#include "fitting/scaplt.h"
#include "prep_testutil.h"
#include "runtime/recio.h"
#include "runtime/recio_status.h"
#include "screenlib/text/zkey.h"
#include "spectra/ascifr.h"
#include "spectra/bioegg.h"
#include "spectra/freescan.h"
#include "spectra/readsp.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shellquote.h"

namespace {

using preptest::script;

// The entry a read fills: the caller's arrays, or (formats 1-3, read by
// READSP) slot 2 of the list.
struct Entry {
    Arr1<real, kMaxChan> y, vel;
    Arr1<FText<kCommLen>, kCommLines> comm;
    Arr1<int4, kHdrLen> ihdr;
    Arr1<real, kHdrLen> rhdr;
    void fill() {
        for (int i = 1; i <= kMaxChan; ++i) y(i) = vel(i) = -7.0f;
        for (int l = 1; l <= kCommLines; ++l) comm(l) = "old";
        for (int j = 1; j <= kHdrLen; ++j) {
            ihdr(j) = -3;
            rhdr(j) = -5.0f;
        }
    }
    bool untouched() const {
        Entry e;
        e.fill();
        return same(e, kMaxChan);
    }
    bool same(const Entry& o, int n) const {
        for (int i = 1; i <= n; ++i)
            if (y(i) != o.y(i)) return false;
        for (int j = 1; j <= kHdrLen; ++j)
            if (ihdr(j) != o.ihdr(j) || !(rhdr(j) == o.rhdr(j) || (rhdr(j) != rhdr(j)))) return false;
        for (int l = 1; l <= kCommLines; ++l)
            if (!(comm(l) == o.comm(l))) return false;
        return true;
    }
    // Channels (of the first n) that differ from o.
    int differing(const Entry& o, int n) const {
        int d = 0;
        for (int i = 1; i <= n; ++i) d += y(i) != o.y(i) ? 1 : 0;
        return d;
    }
};

// kHalf: folded, "No Fold" refused for a long spectrum, the second half.
enum class Answer { kSawtooth, kNoFold, kFoldAlways, kHalf, kNone };

struct Sample {
    int fmt;
    const char* file;
    Answer answer;
    bool freeForm;     // values in free format: a cut inside the last value is told, not seen
    bool boundaryEnd;  // the layout ends where the file ends (an end between records loads)
};

// One sample of each of the 17 formats.
const Sample kSamples[] = {
    {1, "plain1.b", Answer::kNone, false, false},
    {2, "packed1.b", Answer::kNone, false, false},
    {3, "text1.dat", Answer::kNone, true, false},
    {4, "f4.txt", Answer::kSawtooth, true, false},
    {5, "f5.txt", Answer::kSawtooth, true, false},
    {6, "f6.txt", Answer::kSawtooth, true, false},
    {7, "f7.mcs", Answer::kNoFold, false, false},
    {8, "f8.can", Answer::kSawtooth, false, false},
    {9, "f9.can", Answer::kNoFold, false, false},
    {10, "f10.txt", Answer::kFoldAlways, false, true},
    {11, "f11.txt", Answer::kHalf, false, true},
    {12, "f12.txt", Answer::kSawtooth, false, false},
    {13, "f13r.txt", Answer::kFoldAlways, false, false},
    {14, "f14.txt", Answer::kNone, true, false},
    {15, "f15.txt", Answer::kSawtooth, false, false},
    {16, "f16.txt", Answer::kFoldAlways, true, false},
    {17, "f17.txt", Answer::kNone, false, false},
};

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

class ReaderSweep : public ShellKeys {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<preptest::Scratch>();
        const std::string d = shq(dir_->path().string());
        ASSERT_TRUE(preptest::runPython("instr_fixtures.py", d));
        ASSERT_TRUE(preptest::runPython("listfile_fixtures.py", d));
    }
    static void TearDownTestSuite() { dir_.reset(); }
    void SetUp() override {
        ShellKeys::SetUp();
        startScreens();
        preptest::install();
        IOUNIT.IUNIT = 3;
        SWITCH.XSCALE = 2;
        SWITCH.NNEGAREAS = true;
    }
    void TearDown() override {
        preptest::remove();
        ioCloseAll();
        resetSpclst();
        ShellKeys::TearDown();
    }
    static std::string file(const std::string& n) { return dir_->file(n); }
    using ShellKeys::press;
    void press(const std::vector<int>& codes) {
        for (int c : codes) pressCode(c);
    }

    // Reads PATH as format S.fmt into E (formats 1-3: READSP into slot 2 of
    // a list holding one entry, E then a copy of slot 2; false when slot 1
    // or the list's count changed).  Keys answer the preparation; the keys
    // a failed read leaves are dropped.
    bool read(const Sample& s, const std::string& path, Entry& e, int4& st) {
        preptest::install();
        if (s.fmt == 10) press({'0', 13});  // no overflows
        switch (s.answer) {
            case Answer::kSawtooth:
                press(preptest::keepSawtoothKeys());
                break;
            case Answer::kNoFold:
                script().yesno.push_back(true);
                press(preptest::foldKeys(6));
                break;
            case Answer::kFoldAlways:
                press(preptest::foldKeys(6));
                break;
            case Answer::kHalf:
                script().yesno.push_back(true);
                press(preptest::foldKeys(6));
                press({129, 129, 129, 13});
                break;
            case Answer::kNone:
                break;
        }
        e.fill();
        bool listKept = true;
        st = -12345;
        if (s.fmt <= 3) {
            resetSpclst();
            auto& l = SPCLST;
            l.NSPEC = 1;
            l.SPNAME(1) = "kept";
            l.IHDR(1, 1) = 3;
            l.Y(2, 1) = 42.0f;
            SWITCH.INFTYP = s.fmt;
            int4 ilast = 0;
            READSP(path, 2, ilast, st);
            listKept = l.NSPEC == 1 && l.SPNAME(1) == "kept" && l.IHDR(1, 1) == 3 &&
                       l.Y(2, 1) == 42.0f;
            if (st != 0) {
                // A refusal leaves slot 2 blank, as it was.
                listKept = listKept && l.SPNAME(2).isBlank() && l.IHDR(1, 2) == 0;
            } else {
                for (int i = 1; i <= kMaxChan; ++i) e.y(i) = l.Y(i, 2);
                for (int j = 1; j <= kHdrLen; ++j) {
                    e.ihdr(j) = l.IHDR(j, 2);
                    e.rhdr(j) = l.RHDR(j, 2);
                }
                for (int k = 1; k <= kCommLines; ++k) e.comm(k) = l.SPCOMM(k, 2);
            }
        } else {
            switch (s.fmt) {
                case 4:
                    ASCIFR(path, 256, e.y, 6, e.comm, 10, e.ihdr, 10, e.rhdr, st);
                    break;
                case 5:
                    ASCICC(path, 128, e.y, 6, e.comm, 10, e.ihdr, 10, e.rhdr, st);
                    break;
                case 6:
                    ASCIVP(path, 100, e.vel, e.y, 6, e.comm, 10, e.ihdr, 10, e.rhdr, st);
                    break;
                case 7: {
                    int4 nread = 0;
                    BIOEGG(path, 3, 0, 1, e.comm, e.ihdr, e.rhdr, e.y, nread, st);
                    break;
                }
                case 8:
                    CAN1024(path, 1024, e.y, 2, e.comm, e.ihdr, e.rhdr, st);
                    break;
                case 9:
                    CAN512(path, 1024, e.y, 2, e.comm, e.ihdr, e.rhdr, st);
                    break;
                case 10:
                    ASC35P(path, 1024, e.y, 2, e.comm, e.ihdr, e.rhdr, st);
                    break;
                case 11:
                    RGRASC(path, 1024, e.y, 2, e.comm, e.ihdr, e.rhdr, st);
                    break;
                case 12:
                    ASCELS(path, 1024, e.y, 2, e.comm, e.ihdr, e.rhdr, st);
                    break;
                case 13:
                    readCmuLayouts(path, e.y, e.comm, e.ihdr, e.rhdr, st);
                    break;
                case 14:
                    ASCEMU(path, e.y, e.comm, e.ihdr, e.rhdr, st);
                    break;
                case 15:
                    VRMASC(path, 1024, e.y, 2, e.comm, e.ihdr, e.rhdr, st);
                    break;
                case 16:
                    MONASI(path, e.y, e.comm, e.ihdr, e.rhdr, st);
                    break;
                case 17:
                    ASCMAA(path, 0, 1024, 0, e.y, 3, e.comm, 3, e.ihdr, 0, e.rhdr, st);
                    break;
            }
        }
        ZKeyFlush();
        EXPECT_FALSE(ioConnected(3));
        return listKept;
    }

    static bool saysCut(const std::vector<std::string>& msgs) {
        for (const auto& m : msgs)
            if (m.find("cut") != std::string::npos || m.find("ends inside") != std::string::npos)
                return true;
        return false;
    }

    static std::unique_ptr<preptest::Scratch> dir_;
};
std::unique_ptr<preptest::Scratch> ReaderSweep::dir_;

// Where a sample's data begin: past its header lines (the damage falls on
// a value), by format.
std::size_t dataStart(int fmt, const std::string& b) {
    const int lines[] = {0, 0, 0, 10, 0, 0, 0, 0, 3, 1, 5, 12, 16, 4, 3, 3, 7, 4};
    std::size_t p = 0;
    for (int l = 0; l < lines[fmt] && p != std::string::npos; ++l) p = b.find('\n', p) + 1;
    return p;
}

// Offset where the last K lines of B begin.
std::size_t lastLines(const std::string& b, int k) {
    std::size_t p = b.size() > 0 ? b.size() - 1 : 0;  // the last line end
    for (int i = 0; i < k && p > 0; ++i) {
        p = b.rfind('\n', p - 1);
        if (p == std::string::npos) return 0;
    }
    return p + 1;
}

TEST_F(ReaderSweep, CutOrDamagedFilesLoadWhatTheyHoldOrAreRefused) {
    std::mt19937 rng(20261213);
    preptest::Scratch work;
    int draws = 0;
    for (const Sample& s : kSamples) {
        SCOPED_TRACE("format " + std::to_string(s.fmt) + " " + s.file);
        const std::string whole = slurp(file(s.file));
        ASSERT_GT(whole.size(), 16u);
        const bool binary = s.fmt <= 2 || s.fmt == 7;
        // The whole file's load is the reference.
        Entry ref;
        int4 st = 0;
        ASSERT_TRUE(read(s, file(s.file), ref, st));
        ASSERT_EQ(st, 0);
        ASSERT_FALSE(saysCut(script().errmsgs));
        const int n = ref.ihdr(1);
        const std::string name = std::string("cut") + (binary ? ".b" : ".txt");
        const std::string path = work.file(name);

        // One outcome: loaded whole, loaded with a message that it is cut,
        // or refused with a message and nothing changed.
        auto check = [&](const std::string& bytes, const std::string& what, bool damaged) {
            SCOPED_TRACE(what);
            spit(path, bytes);
            Entry e;
            int4 rst = 0;
            const bool kept = read(s, path, e, rst);
            ++draws;
            EXPECT_TRUE(kept) << "the list changed";
            if (rst != 0) {
                EXPECT_FALSE(script().errmsgs.empty()) << "refused without a message";
                if (s.fmt > 3) {
                    EXPECT_TRUE(e.untouched());
                }
                return;
            }
            if (saysCut(script().errmsgs)) return;
            if (damaged) {
                // One value changed: the rest as in the whole file.
                EXPECT_EQ(e.ihdr(1), n);
                EXPECT_LE(e.differing(ref, n), 2);
                return;
            }
            // An end between two records (before or after a line end) of a
            // layout that ends with the file.
            const std::size_t p = bytes.size();
            const bool boundary = s.boundaryEnd && p < whole.size() &&
                                  (p == 0 || whole[p - 1] == '\n' || whole[p] == '\n');
            if (boundary) return;
            EXPECT_TRUE(e.same(ref, n)) << "a cut file loaded as whole";
        };

        // Cut at every byte of the last records (the last 256 bytes of a
        // binary file), then at drawn places before.
        const std::size_t tail =
            binary ? whole.size() - std::min<std::size_t>(whole.size(), 256) : lastLines(whole, 2);
        for (std::size_t p = tail; p < whole.size(); ++p)
            check(whole.substr(0, p), "cut at " + std::to_string(p), false);
        std::uniform_int_distribution<std::size_t> before(0, tail > 0 ? tail - 1 : 0);
        for (int k = 0; k < 12; ++k) {
            const std::size_t p = before(rng);
            check(whole.substr(0, p), "cut at " + std::to_string(p), false);
        }
        if (binary) continue;
        // One value damaged: a digit of the data made a letter, lost, doubled,
        // or its number made "nan".
        const std::size_t from = dataStart(s.fmt, whole);
        std::vector<std::size_t> digits;
        for (std::size_t i = from; i < whole.size(); ++i)
            if (whole[i] >= '0' && whole[i] <= '9') digits.push_back(i);
        ASSERT_FALSE(digits.empty());
        std::uniform_int_distribution<std::size_t> pick(0, digits.size() - 1);
        for (int k = 0; k < 6; ++k) {
            // The last digit of the file is among the places each time.
            const std::size_t at = k == 0 ? digits.back() : digits[pick(rng)];
            std::size_t b = at, e = at;
            while (b > from && std::isdigit(static_cast<unsigned char>(whole[b - 1]))) --b;
            while (e + 1 < whole.size() && std::isdigit(static_cast<unsigned char>(whole[e + 1])))
                ++e;
            std::string t = whole;
            t[at] = 'x';
            check(t, "letter at " + std::to_string(at), true);
            t = whole;
            t.erase(at, 1);
            check(t, "lost digit at " + std::to_string(at), true);
            t = whole;
            t.insert(at, 1, '7');
            check(t, "digit doubled at " + std::to_string(at), true);
            // The number made "nan", right-aligned in its columns.
            t = whole;
            const std::size_t len = e - b + 1;
            t.replace(b, len, len > 3 ? std::string(len - 3, ' ') + "nan" : std::string("nan"));
            check(t, "nan at " + std::to_string(at), true);
        }
    }
    EXPECT_GT(draws, 1000);
}

// A whole sample of a fixed layout written as other programs and editors
// write text: line ends with a carriage return, tabs or blanks after the
// last field, text after it set off by a blank column, blank lines after
// the last record.  Each loads as the sample does; a blank line between two
// records, or a value grown into the column after the layout, is refused
// with a message and leaves the caller's entry as it was.
TEST_F(ReaderSweep, WholeFilesAsOtherProgramsWriteThemLoadAsWritten) {
    std::mt19937 rng(20261214);
    preptest::Scratch work;
    int draws = 0;
    const char* spaces[] = {"\t", " \t", "   ", "\t\t ", " "};
    const char* texts[] = {" x", "  # end", "\tend", " ;"};
    for (const Sample& s : kSamples) {
        if (s.freeForm || s.fmt <= 2 || s.fmt == 7) continue;
        SCOPED_TRACE("format " + std::to_string(s.fmt) + " " + s.file);
        const std::string whole = slurp(file(s.file));
        Entry ref;
        int4 st = 0;
        ASSERT_TRUE(read(s, file(s.file), ref, st));
        ASSERT_EQ(st, 0);
        const int n = ref.ihdr(1);
        const std::size_t from = dataStart(s.fmt, whole);
        std::vector<std::string> lines;  // the data lines, each with its line end
        for (std::size_t p = from; p < whole.size();) {
            const std::size_t e = whole.find('\n', p);
            lines.push_back(whole.substr(p, e - p));
            p = e + 1;
        }
        const std::string head = whole.substr(0, from);
        auto check = [&](const std::string& bytes, const std::string& what, bool loads) {
            SCOPED_TRACE(what);
            const std::string path = work.file("other.txt");
            spit(path, bytes);
            Entry e;
            int4 rst = 0;
            EXPECT_TRUE(read(s, path, e, rst));
            ++draws;
            if (loads) {
                EXPECT_EQ(rst, 0) << (script().errmsgs.empty() ? "" : script().errmsgs[0]);
                EXPECT_TRUE(e.same(ref, n)) << e.differing(ref, n) << " channels differ";
            } else {
                EXPECT_NE(rst, 0);
                EXPECT_FALSE(script().errmsgs.empty());
                EXPECT_TRUE(e.untouched());
            }
        };
        std::uniform_int_distribution<int> pickSpace(0, 4), pickText(0, 3), pickBlank(1, 4);
        for (int k = 0; k < 6; ++k) {
            // Every data line with blanks and tabs after it, some line ends
            // with a carriage return; blank lines (or blanks) at the end.
            const bool crlf = k % 2 == 1;
            std::string t = head;
            for (const std::string& l : lines) t += l + spaces[pickSpace(rng)] + (crlf ? "\r\n" : "\n");
            for (int b = pickBlank(rng); b > 0; --b) t += (b % 2 ? "\n" : "   \n");
            check(t, "blanks after the fields, blank lines after the records", true);
            // Text after the last field, set off by a blank column.
            t = head;
            for (const std::string& l : lines) {
                const bool data = l.size() > 6 && (s.fmt != 8 || l[5] == ':');
                t += l + (data ? texts[pickText(rng)] : "") + "\n";
            }
            check(t, "text after the fields", true);
        }
        // A blank line between two data records.
        std::uniform_int_distribution<std::size_t> at(1, lines.size() - 1);
        for (int k = 0; k < 4; ++k) {
            const std::size_t b = at(rng);
            std::string t = head;
            for (std::size_t i = 0; i < lines.size(); ++i) t += (i == b ? "\n" : "") + lines[i] + "\n";
            check(t, "a blank line before data line " + std::to_string(b), s.fmt == 8 || s.fmt == 9);
        }
        // Cut after the blanks a record begins with (here a last record
        // whose label or first value is made to begin with blanks): cut,
        // not an end between records.
        if (s.fmt != 8 && s.fmt != 9) {
            std::string t = head;
            for (std::size_t i = 0; i + 1 < lines.size(); ++i) t += lines[i] + "\n";
            for (std::size_t k = 1; k <= 3; ++k) {
                SCOPED_TRACE("cut after " + std::to_string(k) + " blanks");
                const std::string path = work.file("blankcut.txt");
                spit(path, t + std::string(k, ' '));
                Entry e;
                int4 rst = 0;
                EXPECT_TRUE(read(s, path, e, rst));
                ++draws;
                if (rst == 0) {
                    EXPECT_TRUE(saysCut(script().errmsgs)) << "loaded without saying it is cut";
                } else {
                    EXPECT_FALSE(script().errmsgs.empty());
                    EXPECT_TRUE(e.untouched());
                }
            }
        }
        // A value of the last record grown by a digit, or by as many as
        // its field holds (the fields shifted by a whole field).
        std::string t = head;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) t += lines[i] + "\n";
        for (std::size_t grow : {std::size_t(1), std::size_t(7), std::size_t(10)}) {
            std::string last = lines.back();
            last.insert(last.size() - 2, grow, '7');
            check(t + last + " x\n", "the last value grown by " + std::to_string(grow), false);
            last = lines.back();
            last.insert(std::min<std::size_t>(8, last.size() - 2), grow, '9');
            check(t + last + "\n", "an early value grown by " + std::to_string(grow), false);
        }
    }
    EXPECT_GT(draws, 100);
}

// A data file that is a FIFO, a directory, a device or missing: every
// reader refuses it at once with the reason and the file's name.
TEST_F(ReaderSweep, DataFileNotARegularFileIsRefusedByName) {
    preptest::Scratch work;
    const std::string fifo = work.file("pipe.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string dir = work.file("folder.dat");
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    const struct {
        std::string path, name, why;
    } cases[] = {{fifo, "pipe.dat", "not a regular file"},
                 {dir, "folder.dat", "not a regular file"},
                 {"/dev/zero", "zero", "not a regular file"},
                 {work.file("gone.dat"), "gone.dat", "not found"}};
    for (const Sample& s : kSamples) {
        if (s.fmt <= 2 || s.fmt == 7) continue;
        for (const auto& c : cases) {
            SCOPED_TRACE("format " + std::to_string(s.fmt) + " " + c.path);
            Entry e;
            int4 st = 0;
            EXPECT_TRUE(read(s, c.path, e, st));
            EXPECT_NE(st, 0);
            if (s.fmt > 3) {
                EXPECT_TRUE(e.untouched());
            }
            // (Format 3 words each of these "it cannot be opened".)
            const std::string why = s.fmt == 3 ? "it cannot be opened" : c.why;
            bool named = false;
            for (const auto& m : script().errmsgs)
                named = named || (m.find(c.name) != std::string::npos &&
                                  m.find(why) != std::string::npos);
            EXPECT_TRUE(named) << (script().errmsgs.empty() ? "no message" : script().errmsgs[0]);
        }
    }
}

// Items a free-format list leaves empty or cuts short with "/" load as 0:
// the readers of formats 3 to 6 say how many.
TEST_F(ReaderSweep, ValuesLeftEmptyInAFreeFormatListAreTold) {
    struct C {
        int fmt;
        const char* text;  // the data after the format's header
        const char* said;  // part of the warning
    } cases[] = {
        {4, "1 2 3 4 5 6 7 8 9 10\n11 12 / 14 15 16\n", "4 of the 16 values were empty or after \"/\""},
        {4, "1 2 3 4 5 6 7 8 9 10\n11 12 3* 16\n", "3 of the 16 values were empty;"},
        {4, "1 2 3 4 5 6 7 8 9 10\n11,,13 14 15 16\n", "1 of the 16 values were empty;"},
        {6, "1 2 3 4 5 6 7 8 9 10 11 12\n13 14 15 16 17 18 19 20 21 22 /\n", "10 of the 32"},
    };
    preptest::Scratch work;
    for (const C& c : cases) {
        SCOPED_TRACE(c.text);
        spit(work.file("empty.txt"), c.text);
        Entry e;
        int4 st = 0;
        if (c.fmt == 4) {
            preptest::install();
            press(preptest::keepSawtoothKeys());
            e.fill();
            ASCIFR(work.file("empty.txt"), 16, e.y, 6, e.comm, 10, e.ihdr, 10, e.rhdr, st);
            ZKeyFlush();
        } else {
            preptest::install();
            press(preptest::keepSawtoothKeys());
            e.fill();
            ASCIVP(work.file("empty.txt"), 16, e.vel, e.y, 6, e.comm, 10, e.ihdr, 10, e.rhdr, st);
            ZKeyFlush();
        }
        EXPECT_EQ(st, 0);
        bool found = false;
        for (const auto& m : script().errmsgs) found = found || m.find(c.said) != std::string::npos;
        EXPECT_TRUE(found) << (script().errmsgs.empty() ? "no message" : script().errmsgs[0]);
    }
    // Format 3: a "/" in the values of a text file.
    spit(work.file("slash.dat"),
         std::string(6, '\n') + "4 0 0 0 0 0 0 0 0 0\n1 0 1 1 0 0 0 0 0 0\n1.5 2.5 /\n");
    Entry e;
    int4 st = 0;
    const Sample s3{3, "", Answer::kNone, true, false};
    ASSERT_TRUE(read(s3, work.file("slash.dat"), e, st));
    EXPECT_EQ(st, 0);
    ASSERT_FALSE(script().errmsgs.empty());
    EXPECT_NE(script().errmsgs[0].find("slash.dat: 2 of the 4 values"), std::string::npos)
        << script().errmsgs[0];
}

// The free-format walker reads no more of a file than it held when opened:
// lines a second writer appends meanwhile are not read.
TEST_F(ReaderSweep, FreeFormatWalkStopsWhereTheFileEndedWhenOpened) {
    preptest::Scratch work;
    const std::string path = work.file("grow.txt");
    spit(path, "1 2\n3 4\n");
    FreeText t(path, 1000);
    ASSERT_TRUE(t.readable());
    {
        std::ofstream f(path, std::ios::binary | std::ios::app);
        f << "5 6\n" << std::string(5000, '7') << "\n";
    }
    std::vector<std::string> lines;
    while (t.next()) lines.emplace_back(t.line());
    EXPECT_EQ(lines, (std::vector<std::string>{"1 2", "3 4"}));
    spit(path, std::string(1001, ' '));
    EXPECT_FALSE(FreeText(path, 1000).readable());
}

// Every reader given a sparse file of 4 GB: refused at once, the message
// naming the file, the caller's entry as it was, and no memory taken for it.
// (A watchdog ends a reader that would read it all.)
TEST_F(ReaderSweep, SparseFileOfFourGigabytesIsRefusedByName) {
    preptest::Scratch work;
    const std::string path = work.file("huge4g.dat");
    {
        std::ofstream f(path);
    }
    ASSERT_EQ(::truncate(path.c_str(), 4LL << 30), 0);
    struct sigaction old {};
    struct sigaction dog {};
    dog.sa_handler = [](int) {
        static const char m[] = "a reader took more than 120 s on a 4 GB file\n";
        (void)!::write(2, m, sizeof m - 1);
        std::_Exit(3);
    };
    ::sigaction(SIGALRM, &dog, &old);
    ::alarm(120);
    rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    for (const Sample& s : kSamples) {
        if (s.fmt <= 2 || s.fmt == 7) continue;  // records read by number, header first
        SCOPED_TRACE("format " + std::to_string(s.fmt));
        Entry e;
        int4 st = 0;
        EXPECT_TRUE(read(s, path, e, st));
        EXPECT_NE(st, 0);
        if (s.fmt > 3) {
                    EXPECT_TRUE(e.untouched());
                }
        bool named = false;
        for (const auto& m : script().errmsgs)
            named = named || (m.find("huge4g.dat") != std::string::npos &&
                              m.find("larger than") != std::string::npos);
        EXPECT_TRUE(named) << (script().errmsgs.empty() ? "no message" : script().errmsgs[0]);
    }
    // The Monte Carlo plot's file.
    EXPECT_EQ(readMonteCarlo(path), 3);
    EXPECT_FALSE(ioConnected(3));
    rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    ::alarm(0);
    ::sigaction(SIGALRM, &old, nullptr);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024) << "kB more at the peak";
}

}  // namespace
