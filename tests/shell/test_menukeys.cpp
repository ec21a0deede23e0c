/*
 * Feeds key codes straight to the key handling of the menu bar and the drop-downs, with no screen,
 * and checks both the result and the item left highlighted. The hot letters are taken from the
 * item texts first and then passed with each key. A positive result is the chosen item, 0 means
 * Esc, kMenuGoOn means stay in the menu, and a negative result hands the key back to the caller.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "shellkit/menukeys.h"

namespace {
const std::vector<std::string_view> kBar = {"Files    ", "Analysis ", "Utilities", "Plot2File",
                                            "Options  "};
// The first two items share the hot letter P, and the first wins. The third has no tilde, so its
// first letter counts.
const std::vector<std::string_view> kPlot = {"Spectra B/W [CTRL+~P] (psplot.ps) ",
                                             "Parms [~P] (parout.txt)           ",
                                             "Custom PS Plot (color)            "};
const std::vector<std::string_view> kFiles = {"~Data Load        [F2]", "Da~ta Save        [F3]",
                                              "~Edit Data Header     ", "Pa~rm Load        [F4]",
                                              "Parm ~Save        [F5]", "~Change Dir       [F6]",
                                              "~List Save            ", "E~xit                 "};
}  // namespace

TEST(MenuKeys, Bar) {
    HotLetters hot = barHotLetters(kBar);
    struct Case {
        int cur, key;
        int result, curAfter;
    };
    // A hot letter returns its item without moving the highlight: 'a' at item 1 gives 2 and cur
    // stays 1. Arrows move it and wrap, so right from 5 goes to 1.
    const Case cases[] = {
        {1, 'a', 2, 1},         {1, 'O', 5, 1},         {1, 130, kMenuGoOn, 2},
        {5, 130, kMenuGoOn, 1}, {1, ' ', kMenuGoOn, 2}, {1, 131, kMenuGoOn, 5},
        {3, 13, 3, 3},          {3, 129, 3, 3},         {2, 'z', kMenuGoOn, 2},
        {2, 'Q', kMenuGoOn, 2}, {2, 27, 0, 2},          {2, '5', -'5', 2},
        {2, 172, -172, 2},      {2, 128, -128, 2},      {2, 16, -16, 2},
    };
    for (const auto& c : cases) {
        int cur = c.cur;
        EXPECT_EQ(barKey(hot, 5, cur, c.key), c.result) << c.key;
        EXPECT_EQ(cur, c.curAfter) << c.key;
    }
}

TEST(MenuKeys, DropDown) {
    HotLetters files = dropHotLetters(kFiles);
    HotLetters plot = dropHotLetters(kPlot);
    struct Case {
        const HotLetters* hot;
        int n, cur, key;
        int result, curAfter;
    };
    // Up and down wrap within the items, while left and right come back negated, as they concern
    // the neighbouring drop-down.
    const Case cases[] = {
        {&files, 8, 1, 'x', 8, 1},         {&files, 8, 1, 'T', 2, 1},
        {&files, 8, 1, 'r', 4, 1},         {&files, 8, 1, 'd', 1, 1},
        {&files, 8, 8, 129, kMenuGoOn, 1}, {&files, 8, 1, 128, kMenuGoOn, 8},
        {&files, 8, 3, 13, 3, 3},          {&files, 8, 3, 27, 0, 3},
        {&files, 8, 3, 'q', kMenuGoOn, 3}, {&files, 8, 3, 130, -130, 3},
        {&files, 8, 3, 131, -131, 3},      {&files, 8, 3, 172, -172, 3},
        {&plot, 3, 2, 'p', 1, 2},          {&plot, 3, 1, 'P', 1, 1},
        {&plot, 3, 1, 'c', 3, 1},
    };
    for (const auto& c : cases) {
        int cur = c.cur;
        EXPECT_EQ(dropKey(*c.hot, c.n, cur, c.key), c.result) << c.key;
        EXPECT_EQ(cur, c.curAfter) << c.key;
    }
}

TEST(MenuKeys, Neighbours) {
    // Written only when the result is 0, where no drop-down follows: 5 past the right end, 1 past
    // the left.
    int bar = 0;
    EXPECT_EQ(neighbourDrop(1, 130, bar), 2);
    EXPECT_EQ(neighbourDrop(3, 130, bar), 4);
    EXPECT_EQ(neighbourDrop(4, 130, bar), 0);
    EXPECT_EQ(bar, 5);
    EXPECT_EQ(neighbourDrop(4, 131, bar), 3);
    EXPECT_EQ(neighbourDrop(1, 131, bar), 0);
    EXPECT_EQ(bar, 1);
    EXPECT_EQ(wrapItem(0, 5), 5);
    EXPECT_EQ(wrapItem(6, 5), 1);
    // The tilde is not counted, nor are trailing blanks.
    EXPECT_EQ(shownWidth("C~ondense by 2"), 13);
    EXPECT_EQ(shownText("C~ondense by 2"), "Condense by 2");
    EXPECT_EQ(shownWidth("Flash     "), 5);
}
