#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "shellkit/fieldedit.h"

using namespace fkey;

namespace {

std::vector<int> keys(const std::string& s) {
    std::vector<int> k;
    for (char c : s) k.push_back(static_cast<unsigned char>(c));
    return k;
}

template <class F>
bool run(F& f, const std::vector<int>& ks, std::size_t& used) {
    used = 0;
    for (int k : ks) {
        ++used;
        if (f.feed(k)) return true;
    }
    return false;
}

}  // namespace

// Integer field: the typed text is handed to strtol as the reference.
TEST(IntField, TypedSequences) {
    struct Case {
        std::string typed;  // keys, "\r" = Enter, "\b" = Backspace, "\x1b" = Esc, "\t" = Tab
        int width;
        bool ends;
        const char* completed;  // the text strtol must give the value of; nullptr: value unchanged
        int endKey;
    };
    const Case cases[] = {
        {"123\r", 5, true, "123", kEnter},
        {"-42\t", 5, true, "-42", kTab},
        {"x", 5, true, nullptr, 'x'},  // first key no digit: ends, value unchanged
        {"\r", 5, true, nullptr, kEnter},
        {"-\r", 5, false, nullptr, 0},           // "-" alone does not convert: editing goes on
        {"-\r\b\r", 5, true, nullptr, kEnter},   // taken back: Enter on nothing keeps the value
        {"123456\r", 5, true, "12345", kEnter},  // a sixth digit is ignored at width 5
        {"999999999\r", 9, true, "999999999", kEnter},
        {"-99999999\r", 9, true, "-99999999", kEnter},
        {"12-3\r", 5, true, "123", kEnter},   // "-" only first
        {"1a2\r", 5, true, "12", kEnter},     // letters ignored
        {"12\b\b7\x1b", 5, true, "7", kEsc},  // Esc ends like Enter
        {"5", 5, false, nullptr, 0},
    };
    for (const auto& c : cases) {
        IntField f;
        f.width = c.width;
        f.value = 77;
        std::size_t used;
        bool ended = run(f, keys(c.typed), used);
        EXPECT_EQ(ended, c.ends) << c.typed;
        if (!c.ends) continue;
        EXPECT_EQ(f.key, c.endKey) << c.typed;
        if (c.completed) {
            errno = 0;
            long ref = std::strtol(c.completed, nullptr, 10);
            EXPECT_EQ(f.value, ref) << c.typed;
        } else {
            EXPECT_EQ(f.value, 77) << c.typed;
        }
    }
}

TEST(IntField, ArrowsEndOnlyWhenAsked) {
    for (int k : {kUp, kDown, kRight, kLeft, kPgUp, kPgDn}) {
        IntField f;
        f.value = 1;
        f.feed('9');
        EXPECT_FALSE(f.feed(k));
        f.arrows = true;
        EXPECT_TRUE(f.feed(k));
        EXPECT_EQ(f.value, 9);
        EXPECT_EQ(f.key, k);
    }
}

// Real field: the completed text handed to strtof is the reference.
TEST(RealField, TypedSequences) {
    struct Case {
        std::string typed;
        bool ends;
        const char* completed;  // nullptr: value unchanged
    };
    const Case cases[] = {
        {"e3\r", true, "1e3"},         // one thousand
        {"-e2\r", true, "-1e2"},       // minus one hundred
        {"1.5e-3\r", true, "1.5e-3"},  // one and a half thousandths
        {"2.5\r", true, "2.5"},
        {"1..5\r", true, "1.5"},            // a second point is refused
        {"1e2e3\r", true, "1e23"},          // a second mark is refused
        {"1.\b.5\r", true, "1.5"},          // after taking back the point a new one is taken
        {"1e\b5\r", true, "15"},            // the same for the mark
        {"1e0123\r", true, "1e012"},        // exponent of three characters at most
        {"1e-123\r", true, "1e-12"},        // its sign counts
        {"123456789\r", true, "12345678"},  // 8 characters
        {".5\r", true, ".5"},
        {"-\r", false, nullptr},
        {"1e\r", true, "1e"},        // no exponent digits: exponent 0
        {"9e99\r", false, nullptr},  // not finite in single precision: refused
        {"e-99\r", true, "1e-99"},   // below the smallest float: 0
        {"x", true, nullptr},
        {"\r", true, nullptr},
        {"7\x7f\r", true, nullptr},  // 127 takes back
        {"1-2\r", true, "12"},       // "-" only first or after the mark
        {"1e-\r", true, "1e-"},
        {".\r", false, nullptr},  // a point alone is no number
        {"-.e\r", false, nullptr},
    };
    for (const auto& c : cases) {
        RealField f;
        f.value = 2.5f;
        std::size_t used;
        bool ended = run(f, keys(c.typed), used);
        EXPECT_EQ(ended, c.ends) << c.typed;
        if (!ended) continue;
        if (c.completed) {
            EXPECT_EQ(f.value, std::strtof(c.completed, nullptr)) << c.typed;
        } else {
            EXPECT_EQ(f.value, 2.5f) << c.typed;
        }
    }
}

TEST(RealField, CompletedText) {
    EXPECT_EQ(RealField::completed("E5"), "1E5");
    EXPECT_EQ(RealField::completed("-e5"), "-1e5");
    EXPECT_EQ(RealField::completed("2e5"), "2e5");
}

TEST(TextField, FirstKeyDecides) {
    struct Case {
        const char* initial;
        int ls, width;
        std::vector<int> ks;
        const char* result;
        int endKey;
    };
    const Case cases[] = {
        {"old", 10, 10, {'a', kEnter}, "a", kEnter},            // printable replaces
        {"old", 10, 10, {kLeft, 'x', kEnter}, "oldx", kEnter},  // arrow keeps and appends
        {"old", 10, 10, {kRight, kBackspace, kEnter}, "ol", kEnter},
        {"old", 10, 10, {' ', 'x', kEnter}, "x", kEnter},  // blank empties
        {"old", 10, 10, {kEnter}, "old", kEnter},          // unchanged
        {"old", 10, 10, {kEsc}, "old", kEsc},
        {"old", 10, 10, {kTab, 'z', kEnter}, "z", kEnter},  // other first keys are ignored
        {"old", 10, 10, {'a', 'b', kEsc}, "ab", kEsc},      // Esc keeps the typed text
        {"", 4, 10, {'a', 'b', 'c', 'd', 'e', 'f', kEnter}, "abcd", kEnter},    // LS < WIDTH: stops
                                                                                // at LS
        {"", 10, 4, {'a', 'b', ' ', 'c', 'd', 'e', kEnter}, "ab cde", kEnter},  // blank typed
                                                                                // inside
        {"", 10, 10, {kBackspace, 'a', kDelete, kDelete, 'b', kEnter}, "b", kEnter},
        {"abc", 10, 10, {kDown, kEnter}, "abc", kEnter},  // no arrows: down ignored
    };
    for (const auto& c : cases) {
        TextField f;
        f.begin(c.initial, c.ls, c.width, false);
        std::size_t used;
        bool ended = run(f, c.ks, used);
        EXPECT_TRUE(ended) << c.initial;
        EXPECT_EQ(f.text, c.result) << c.initial;
        EXPECT_EQ(f.key, c.endKey) << c.initial;
    }
    TextField f;
    f.begin("abc", 10, 10, true);
    EXPECT_TRUE(f.feed(kPgDn));
    EXPECT_EQ(f.text, "abc");
}

TEST(TextField, ScrollingDisplay) {
    TextField f;
    f.begin("", 20, 5, false);
    for (char c : std::string("abcdef")) f.feed(c);
    EXPECT_EQ(f.cur, 6);
    // Six typed in a field of five, more room in the text: one cell stays free for "_".
    EXPECT_EQ(f.shownFrom(), 3);
    EXPECT_TRUE(f.scrolled);
    f.feed(kBackspace);
    EXPECT_EQ(f.shownFrom(), 2);
}

TEST(ChoiceAndYesNo, Keys) {
    struct Case {
        int key;
        bool arrows;
        bool ends;
        bool value;
    };
    const Case cases[] = {{'y', false, true, true},    {'N', false, true, false},
                          {kEnter, false, true, true}, {kEsc, false, true, true},
                          {'x', false, false, true},   {'x', true, true, true},
                          {kDown, true, true, true}};
    for (const auto& c : cases) {
        ChoiceField f;
        f.arrows = c.arrows;
        f.value = true;
        EXPECT_EQ(f.feed(c.key), c.ends) << c.key;
        EXPECT_EQ(f.value, c.value) << c.key;
    }
    EXPECT_EQ(yesNoAnswer('Y'), 1);
    EXPECT_EQ(yesNoAnswer('y'), 1);
    EXPECT_EQ(yesNoAnswer('n'), 0);
    EXPECT_EQ(yesNoAnswer(kEnter), -1);
    EXPECT_EQ(yesNoAnswer(kEsc), -1);
    EXPECT_EQ(typedDisplay("12", 5), "12_ ");
    EXPECT_EQ(typedDisplay("1234", 5), "1234_");
    EXPECT_EQ(typedDisplay("12345", 5), "12345");
}
