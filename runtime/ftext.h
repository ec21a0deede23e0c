#pragma once
// Fixed-length, blank-padded text.  Assignment pads with blanks or cuts to the
// length; comparison ignores trailing blanks; positions count from 1.
// FText<N> owns N characters; FTextRef refers to characters owned elsewhere
// (a routine's text argument of any length).
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "farray.h"

#define ZORVA_TEXT_CHECK(i, n) ZORVA_CHECK_INDEX("text position", (i), 1, (n))

class FTextRef;

// Trimmed length: position of the last non-blank character (0 for all blank).
inline int lenTrim(std::string_view s) {
    int n = int(s.size());
    while (n > 0 && s[std::size_t(n - 1)] == ' ') --n;
    return n;
}
inline std::string_view trimRight(std::string_view s) { return s.substr(0, std::size_t(lenTrim(s))); }

// Equality ignoring trailing blanks on either side.
inline bool textEq(std::string_view a, std::string_view b) { return trimRight(a) == trimRight(b); }
// Ordering as if the shorter were padded with blanks.
inline int textCmp(std::string_view a, std::string_view b) {
    std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = i < a.size() ? (unsigned char)a[i] : ' ';
        unsigned char cb = i < b.size() ? (unsigned char)b[i] : ' ';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

// Copies src into dst[0..n), padding with blanks or cutting.
inline void textAssign(char* dst, int n, std::string_view src) {
    int m = std::min(n, int(src.size()));
    if (m > 0) std::memmove(dst, src.data(), std::size_t(m));
    if (n > m) std::memset(dst + m, ' ', std::size_t(n - m));
}

template <int N>
class FText {
    static_assert(N > 0);

public:
    static constexpr int length = N;
    // Blank; constexpr so that blocks holding texts are laid down at build
    // time instead of being filled by code at start-up.
    constexpr FText() {
        for (int i = 0; i < N; ++i) c_[i] = ' ';
    }
    FText(std::string_view s) { textAssign(c_, N, s); }  // NOLINT: implicit like an assignment
    FText(const char* s) { textAssign(c_, N, std::string_view(s)); }  // NOLINT
    FText& operator=(std::string_view s) {
        textAssign(c_, N, s);
        return *this;
    }
    FText& operator=(const char* s) { return *this = std::string_view(s); }
    template <int M>
    FText& operator=(const FText<M>& o) {
        return *this = o.view();
    }
    std::string_view view() const { return std::string_view(c_, N); }
    operator std::string_view() const { return view(); }  // NOLINT
    std::string str() const { return std::string(c_, N); }
    std::string trimmed() const { return std::string(trimRight(view())); }
    int lenTrim() const { return ::lenTrim(view()); }
    static constexpr int len() { return N; }
    // Character at 1-based position i.
    char& operator()(int i) { return c_[clampPos(i) - 1]; }
    char operator()(int i) const { return c_[clampPos(i) - 1]; }
    // Substring of positions i..j (1-based, inclusive), as text(i:j).
    std::string_view sub(int i, int j) const {
        if (i < 1) i = 1;
        if (j > N) j = N;
        if (j < i) return {};
        return std::string_view(c_ + i - 1, std::size_t(j - i + 1));
    }
    // Assigns into positions i..j, padding or cutting within them.
    void setSub(int i, int j, std::string_view s) {
        if (i < 1) i = 1;
        if (j > N) j = N;
        if (j >= i) textAssign(c_ + i - 1, j - i + 1, s);
    }
    bool isBlank() const { return lenTrim() == 0; }
    char* data() { return c_; }
    const char* data() const { return c_; }

    friend bool operator==(const FText& a, std::string_view b) { return textEq(a.view(), b); }
    template <int M>
    friend bool operator==(const FText& a, const FText<M>& b) {
        return textEq(a.view(), b.view());
    }
    friend bool operator==(const FText& a, const char* b) { return textEq(a.view(), b); }
    friend bool operator<(const FText& a, std::string_view b) { return textCmp(a.view(), b) < 0; }

    char c_[N];

private:
    static int clampPos(int i) {
        ZORVA_TEXT_CHECK(i, N);
        return i;
    }
};

// Concatenation: like the language's // operator, keeps every blank.
template <int N>
std::string operator+(const FText<N>& a, std::string_view b) {
    std::string s(a.view());
    s.append(b);
    return s;
}
template <int N>
std::string operator+(std::string_view a, const FText<N>& b) {
    std::string s(a);
    s.append(b.view());
    return s;
}

// A text argument of any length: characters owned by the caller.
class FTextRef {
public:
    FTextRef(char* p, int n) : p_(p), n_(n) {}
    template <int N>
    FTextRef(FText<N>& t) : p_(t.data()), n_(N) {}  // NOLINT
    FTextRef& operator=(std::string_view s) {
        textAssign(p_, n_, s);
        return *this;
    }
    std::string_view view() const { return std::string_view(p_, std::size_t(n_)); }
    operator std::string_view() const { return view(); }  // NOLINT
    int len() const { return n_; }
    int lenTrim() const { return ::lenTrim(view()); }
    std::string trimmed() const { return std::string(trimRight(view())); }
    char* data() const { return p_; }

private:
    char* p_;
    int n_;
};
