// Field descriptions: parsing, the field conversions and the formatted-record
// engine shared by files and internal records.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/recio_impl.h"

namespace {
// num() refuses anything larger, and getField sizes its scratch field from this value.
constexpr int kMaxCount = 32767;  // repeat counts, widths, positions
// The digit and text buffers of the conversions are sized from this limit, so the parser must hold
// w and d of numeric fields to it.
constexpr int kMaxWidth = 1000;   // field width and decimals
// The outer parentheses are level 1 and a group is refused at level 32, so 31 groups can be nested
// inside them. Walker's stack is sized from the same constant.
constexpr int kMaxDepth = 32;     // nested groups
constexpr int kMaxOps = 4096;
constexpr int kMaxScale = 100;        // |k| of kP
constexpr long kMaxSteps = 1L << 20;  // control steps without a data field in between
}  // namespace

enum class OpCode : std::uint8_t {
    kData,      // letter A I F E D G; w (-1 absent), d (-1 absent), e (-1 absent)
    kGroupBeg,  // rep, a = index of the matching end
    kGroupEnd,  // a = index of the matching begin
    kSkip,      // nX / TRn: move right by w
    kTab,       // Tn: to column w
    kTabLeft,   // TLn: move left by w
    kSlash,     // rep new records
    kColon,
    kLit,    // a = offset in lits, w = length
    kScale,  // kP: a = k
    kSign,   // letter 'S' (default), 'P' (plus)
    kBlank,  // letter 'N' (ignored), 'Z' (zeros)
};

// One step of the flat program a description is turned into; groups are linked by index instead of
// by pointers. For example (I5,2(X,F6.2)) becomes five operations: 0 is I5, 1 the group begin with
// rep 2 and a = 4, 2 a skip by 1, 3 is F6.2, and 4 the group end with a = 1.
struct FmtOp {
    OpCode op;
    char letter;
    int rep;
    int w;
    int d;
    int e;
    int a;
};

// ---------------------------------------------------------------------------
// Parser.

namespace {
// Recursive descent over the text: list() reads one parenthesis level and item() one entry, which
// calls list() again for a nested group. Operations and literal characters are appended as they
// are met, so after a failure both hold only a part and must not be used.
class Parser {
public:
    Parser(std::string_view s, std::vector<FmtOp>& ops, std::string& lits)
        : s_(s), ops_(ops), lits_(lits) {}

    // The outer parentheses produce no operation of their own. Only blanks may follow the closing
    // one. The revert index stays 0, the start of the description, when there is no group inside.
    bool parse(int& revert, bool& hasData) {
        if (peek() != '(') return false;
        ++i_;
        if (!list(1)) return false;
        if (peek() != 0) return false;
        revert = revert_;
        hasData = hasData_;
        return true;
    }

private:
    static char up(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
    // Leaves i_ on the character it returns, so a caller that accepts it must step over it. Blanks
    // and tabs are skipped here, which makes them meaningless outside literals, and letters come
    // back in upper case. The end of the text reads as '\0'.
    char peek() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
        return i_ < s_.size() ? up(s_[i_]) : '\0';
    }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    // Unsigned number, blanks allowed between digits.
    bool num(int& v) {
        if (!isDigit(peek())) return false;
        long x = 0;
        while (isDigit(peek())) {
            x = x * 10 + (s_[i_] - '0');
            // Tested after each digit, so x never gets beyond 327679 and cannot overflow.
            if (x > kMaxCount) return bad();
            ++i_;
        }
        v = int(x);
        return true;
    }
    bool bad() {
        bad_ = true;
        return false;
    }
    bool push(const FmtOp& op) {
        if (int(ops_.size()) >= kMaxOps) return bad();
        ops_.push_back(op);
        return true;
    }

    // Items up to and including the closing parenthesis of this level.
    bool list(int depth) {
        // Commas are skipped wherever an item could start, so they are optional and may be
        // doubled. One is needed where two numbers meet, since num() reads across blanks: "I5 3X"
        // is taken as I53 followed by X, while "I5,3X" is a field and a skip of three.
        for (;;) {
            char c = peek();
            if (c == ')') {
                ++i_;
                return true;
            }
            if (c == ',') {
                ++i_;
                continue;
            }
            if (c == 0 || !item(depth)) return false;
        }
    }

    bool item(int depth) {
        char c = peek();
        bool neg = false, hasNum = false;
        int n = 0;
        // A signed number can only be a scale factor: -2P is accepted, +3X is not.
        if (c == '-' || c == '+') {
            neg = c == '-';
            ++i_;
            if (!num(n)) return false;
            hasNum = true;
            if (peek() != 'P') return false;
        } else if (isDigit(c)) {
            if (!num(n)) return false;
            hasNum = true;
        }
        c = peek();
        if (c == 0) return false;
        ++i_;
        switch (c) {
            case 'P':
                if (!hasNum || n > kMaxScale) return false;
                // The scale factor is an operation of its own, so 1P5E12.4 needs no comma: the P
                // ends this item and 5E12.4 is read as the next.
                return push({OpCode::kScale, 'P', 1, 0, 0, 0, neg ? -n : n});
            case 'X':
                if (hasNum && n < 1) return false;
                return push({OpCode::kSkip, 'X', 1, hasNum ? n : 1, 0, 0, 0});
            case '/':
                if (hasNum && n < 1) return false;
                return push({OpCode::kSlash, '/', hasNum ? n : 1, 0, 0, 0, 0});
            case ':':
                return !hasNum && push({OpCode::kColon, ':', 1, 0, 0, 0, 0});
            case '(': {
                if ((hasNum && n < 1) || depth >= kMaxDepth) return false;
                // The index of the begin is kept because the end is not known until the inner list
                // has been read; it is patched in afterwards. An index is used and not a
                // reference, since ops_ may move in memory as it grows.
                int beg = int(ops_.size());
                if (!push({OpCode::kGroupBeg, '(', hasNum ? n : 1, 0, 0, 0, 0})) return false;
                if (!list(depth + 1)) return false;
                int end = int(ops_.size());
                if (!push({OpCode::kGroupEnd, ')', 1, 0, 0, 0, beg})) return false;
                ops_[std::size_t(beg)].a = end;
                // Each group directly inside the outer parentheses overwrites the last, so the
                // final one remains. In (I5,2(F6.1),3(A4)) the groups begin at operations 1 and 4,
                // and revert_ ends as 4.
                if (depth == 1) revert_ = beg;
                return true;
            }
            case 'H': {
                // The count covers raw characters, taken past peek(), so blanks and lower case
                // inside the literal are kept. The test stops a count that runs beyond the text.
                if (!hasNum || n < 1 || i_ + std::size_t(n) > s_.size()) return false;
                int off = int(lits_.size());
                lits_.append(s_.substr(i_, std::size_t(n)));
                i_ += std::size_t(n);
                return push({OpCode::kLit, 'H', 1, n, 0, 0, off});
            }
            case '\'':
            case '"': {
                if (hasNum) return false;
                int off = int(lits_.size());
                for (;;) {
                    if (i_ >= s_.size()) return false;
                    char ch = s_[i_++];
                    // A doubled quote stands for one quote character, and a single one ends the
                    // literal: 'IT''S' stores the four characters IT'S. The other kind of quote is
                    // ordinary text here.
                    if (ch == c) {
                        if (i_ < s_.size() && s_[i_] == c) {
                            lits_.push_back(c);
                            ++i_;
                            continue;
                        }
                        break;
                    }
                    lits_.push_back(ch);
                }
                return push({OpCode::kLit, '\'', 1, int(lits_.size()) - off, 0, 0, off});
            }
            case 'T': {
                if (hasNum) return false;
                char t = peek();
                OpCode op = OpCode::kTab;
                if (t == 'L' || t == 'R') {
                    ++i_;
                    op = t == 'L' ? OpCode::kTabLeft : OpCode::kSkip;
                }
                int m = 0;
                // Columns count from 1, so T0 is refused; TL0 and TR0 are moves by nothing and
                // pass.
                if (!num(m) || (op == OpCode::kTab && m < 1)) return false;
                return push({op, 'T', 1, m, 0, 0, 0});
            }
            case 'S': {
                if (hasNum) return false;
                char t = peek();
                // SS is stored as plain S, since both give the default of no plus sign. Any other
                // following letter is left for the next item.
                if (t == 'P' || t == 'S') ++i_;
                return push({OpCode::kSign, t == 'P' ? 'P' : 'S', 1, 0, 0, 0, 0});
            }
            case 'B': {
                char t = peek();
                if (hasNum || (t != 'N' && t != 'Z')) return false;
                ++i_;
                return push({OpCode::kBlank, t, 1, 0, 0, 0, 0});
            }
            case 'A':
            case 'I':
            case 'F':
            case 'E':
            case 'D':
            case 'G':
                if (hasNum && n < 1) return false;
                return data(c, hasNum ? n : 1);
            default:
                return false;
        }
    }

    // Reads what follows a data letter. The value -1 marks a part that was not given, which is
    // different from a given 0: I5 prints zero as "0", but I5.0 prints it as blanks.
    bool data(char letter, int rep) {
        FmtOp op{OpCode::kData, letter, rep, -1, -1, -1, 0};
        hasData_ = true;
        if (letter == 'A') {
            int w = 0;
            // A without a width takes the length of the text item when the field is converted.
            if (num(w)) {
                if (w < 1) return false;
                op.w = w;
            }
            return push(op);
        }
        int w = 0;
        if (!num(w) || w > kMaxWidth) return false;
        op.w = w;
        if (peek() == '.') {
            ++i_;
            int d = 0;
            if (!num(d) || d > kMaxWidth) return false;
            op.d = d;
        } else if (letter == 'F' || letter == 'E' || letter == 'D') {
            return false;
        }
        // The exponent width is looked for right after the decimals, so two E fields need a comma
        // between them: "E12.4 E12.4" would give an exponent width of 12, which is refused.
        if ((letter == 'E' || letter == 'G') && op.d >= 0 && peek() == 'E') {
            ++i_;
            int e = 0;
            if (!num(e) || e < 1 || e > 9) return false;
            op.e = e;
        }
        if (w == 0 && letter != 'I' && letter != 'F') return false;
        return push(op);
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::vector<FmtOp>& ops_;
    std::string& lits_;
    int revert_ = 0;
    bool hasData_ = false;
    bool bad_ = false;
};
}  // namespace

Fmt::Fmt(std::string_view text) {
    std::vector<FmtOp> ops;
    Parser p(text, ops, lits_);
    ok_ = p.parse(revert_, hasData_);
    if (!ok_) return;
    n_ = int(ops.size());
    // One element more than needed, so that "()", which has no operations, is allocated like the
    // others. The array belongs to this object and is deleted in its destructor.
    ops_ = new FmtOp[std::size_t(n_) + 1];
    std::copy(ops.begin(), ops.end(), ops_);
}

Fmt::~Fmt() { delete[] ops_; }

namespace {
// Cache: parsed descriptions by text (a description parses to the same
// operations every time, so it never changes a result).  The program uses a
// bounded set of them; the cache starts afresh should it ever fill up.
std::unordered_map<std::string, std::unique_ptr<Fmt>>& fmtCache() {
    static std::unordered_map<std::string, std::unique_ptr<Fmt>> cache;  // cache
    return cache;
}
}  // namespace

void fmtCacheClear() { fmtCache().clear(); }

// Looks the text up and parses it only the first time; an invalid description is cached as well,
// and is reported by fmtWrite or fmtRead. The pointer taken here belongs to the cache: it ends
// when fmtCacheClear is called, or when a new text arrives while 512 are held. The key and the
// cache are static and have no lock, so calls must not overlap between threads.
FmtArg::FmtArg(std::string_view text) {
    static std::string key;  // scratch of one call
    auto& cache = fmtCache();
    key.assign(text);
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() >= 512) cache.clear();
        // The map holds pointers to the descriptions, so later insertions and rehashing do not
        // move the Fmt that f_ refers to.
        it = cache.emplace(key, std::make_unique<Fmt>(text)).first;
    }
    f_ = it->second.get();
}

// ---------------------------------------------------------------------------
// Output conversions.

namespace recio_detail {
namespace {
// The sign that a value does not fit: the whole field is filled. With width 0 there is no field to
// fill, and one star is written. Returns the number of characters, as place() does.
int stars(char* out, int w) {
    if (w == 0) w = 1;
    std::memset(out, '*', std::size_t(w));
    return w;
}

// Right-justifies s (length n) in w characters (w == 0: as it is).
int place(char* out, int w, const char* s, int n) {
    if (w == 0) {
        std::memcpy(out, s, std::size_t(n));
        return n;
    }
    // A value is never cut: 12345 in four columns gives ****.
    if (n > w) return stars(out, w);
    std::memset(out, ' ', std::size_t(w - n));
    std::memcpy(out + (w - n), s, std::size_t(n));
    return w;
}

int putNonFinite(char* out, int w, double v, bool plus) {
    // Width 0 takes the smallest width that holds the text: 3 for NaN or an unsigned Inf, 4 with a
    // sign.
    if (w == 0) w = std::isnan(v) ? 3 : (std::signbit(v) || plus ? 4 : 3);
    if (w < 3) return stars(out, w);
    std::memset(out, ' ', std::size_t(w));
    if (std::isnan(v)) {
        std::memcpy(out + w - 3, "NaN", 3);
        return w;
    }
    bool neg = std::signbit(v);
    bool sign = neg || plus;
    // Dropping a minus would change the value, so -Inf in three columns becomes stars, while a
    // requested plus is simply left out there.
    if (neg && w == 3) return stars(out, w);
    // The long word needs 8 columns, or 9 with a sign; narrower fields fall back to Inf.
    if (w > (sign ? 8 : 7)) {
        std::memcpy(out + w - 8, "Infinity", 8);
        if (sign) out[w - 9] = neg ? '-' : '+';
    } else {
        std::memcpy(out + w - 3, "Inf", 3);
        if (sign && w > 3) out[w - 4] = neg ? '-' : '+';
    }
    return w;
}

// Decimal digits of a (>= 0) rounded to nd significant digits (to nearest,
// ties to even, on the exact binary value): digits into dig, returns the
// decimal exponent x with a = 0.d1d2... * 10^x.  a == 0 gives zeros, x = 0.
int sigDigits(double a, int nd, char* dig) {
    if (a == 0) {
        std::memset(dig, '0', std::size_t(nd));
        return 0;
    }
    static char buf[2 * kMaxWidth + 64];  // scratch of one call
    // The scientific form has one digit before the point, so nd - 1 decimals make nd digits. For a
    // = 1234.56 and nd = 4 the text is 1.235e+03, the digits are 1235 and the result is 4, meaning
    // 0.1235 x 10^4.
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, nd - 1);
    if (r.ec != std::errc()) {
        std::memset(dig, '0', std::size_t(nd));
        return 0;
    }
    const char* p = buf;
    int k = 0;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') dig[k++] = *p;
    int x = 0;
    // from_chars does not accept a leading plus, so it is stepped over; a minus is left for it to
    // read.
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, x);
    return x + 1;
}
}  // namespace

// Builds the number from its last digit backwards at the end of buf, then pads with zeros to m
// digits, adds the sign and lets place() justify it. With w = 5 and m = 3 the value 7 becomes "
// 007".
int putInt(char* out, int w, int m, long long v, bool plus) {
    if (w > 0 && m > w) return stars(out, w);
    char buf[kMaxWidth + 32];
    char* e = buf + sizeof buf;
    char* p = e;
    // Negated as an unsigned number, because the most negative long long has no positive
    // counterpart.
    unsigned long long u = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    while (u > 0) {
        *--p = char('0' + u % 10);
        u /= 10;
    }
    // Without a given minimum one digit is required, which is what makes zero print as "0". With m
    // = 0 a zero has no digits at all.
    if (m < 0) m = 1;
    m = std::min(m, kMaxWidth);
    while (e - p < m) *--p = '0';
    if (v < 0)
        *--p = '-';
    else if (plus)
        *--p = '+';
    // For I0.0 and a zero nothing has been written, and one blank keeps the field from being
    // empty.
    if (w == 0 && p == e) *--p = ' ';
    return place(out, w, p, int(e - p));
}

// Prints v x 10^scale with d decimals. The value is rounded first and the decimal point is moved
// in the digit text, so the multiplication adds no rounding of its own. For 0.12346 with d = 2 and
// scale = 2, four decimals give 0.1235, and moving the point two places gives 12.35.
int putF(char* out, int w, int d, int scale, double v, bool plus) {
    if (!std::isfinite(v)) return putNonFinite(out, w, v, plus);
    // Taken from the sign bit, so a negative value that rounds to zero keeps its minus: -0.001
    // with two decimals prints as -0.00.
    bool neg = std::signbit(v);
    double a = std::fabs(v);
    // Digits of a rounded to d + scale decimals, the point then moved right by scale.
    static char buf[2 * kMaxWidth + 400];  // scratch of one call
    int prec = d + scale;
    // A negative scale beyond d would ask for a negative number of decimals. Here the value itself
    // is scaled and then printed with d decimals and no further shift.
    if (prec < 0) {
        a *= std::pow(10.0, scale);
        prec = d;
        scale = 0;
    }
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, prec);
    if (r.ec != std::errc()) return stars(out, w);
    // buf holds III[.FFF]; collect digits.
    int intLen = 0;
    while (buf + intLen < r.ptr && buf[intLen] != '.') ++intLen;
    static char digs[2 * kMaxWidth + 400];  // scratch of one call
    int nd = 0;
    for (char* q = buf; q < r.ptr; ++q)
        if (*q != '.') digs[nd++] = *q;
    // The place of the point within digs after the shift. It can be zero or negative: 1.5 with d =
    // 3 and scale = -2 has the digits 15 and ip = -1, so one zero is put after the point and the
    // result is 0.015.
    int ip = intLen + scale;  // digits before the point
    static char s[2 * kMaxWidth + 420];  // scratch of one call
    int n = 0;
    if (neg)
        s[n++] = '-';
    else if (plus)
        s[n++] = '+';
    // A shift to the right can leave zeros in front, such as 012.35; they are passed over, but one
    // digit before the point stays.
    int start = 0;
    while (start < ip - 1 && start < nd && digs[start] == '0') ++start;  // leading zeros
    bool optZero = false;
    if (ip <= 0) {
        optZero = d > 0;
        s[n++] = '0';
        s[n++] = '.';
        for (int i = 0; i < -ip; ++i) s[n++] = '0';
        for (int i = 0; i < nd; ++i) s[n++] = digs[i];
    } else {
        // Without decimals the zero is the only digit, and must not be dropped.
        if (ip - start == 1 && digs[start] == '0' && d > 0) optZero = true;
        for (int i = start; i < ip; ++i) s[n++] = i < nd ? digs[i] : '0';
        s[n++] = '.';
        for (int i = ip; i < nd; ++i) s[n++] = digs[i];
    }
    // The zero before the point gives way only when it must: 0.5 with two decimals is 0.50 in four
    // columns and .50 in three. Width 0 drops it too. The move starts after the sign, so -0.50
    // becomes -.50.
    if (optZero && (w == 0 || n > w)) {
        int z = (neg || plus) ? 1 : 0;
        std::memmove(s + z, s + z + 1, std::size_t(n - z - 1));
        --n;
    }
    return place(out, w, s, n);
}

int putE(char* out, int w, int d, int e, int scale, double v, bool plus, char letter) {
    if (!std::isfinite(v)) return putNonFinite(out, w, v, plus);
    // A scale above 0 puts that many digits before the point and keeps d + 1 in all; otherwise
    // -scale zeros follow the point and d + scale digits remain. With d = 4, 1234.56 prints as
    // 0.1235E+04 at scale 0 and as 1.2346E+03 at scale 1.
    int nd = scale <= 0 ? d + scale : d + 1;
    // No significant digit would be left, or more digits asked for before the point than there are
    // in all.
    if (nd <= 0 || scale > d + 1 || nd > 2 * kMaxWidth) return stars(out, w);
    bool neg = std::signbit(v);
    static char dig[2 * kMaxWidth + 8];  // scratch of one call
    int x = sigDigits(std::fabs(v), nd, dig);
    // What the shifted point adds to the number is taken off the exponent, so the value printed
    // stays the same. Zero always gets exponent 0.
    int ex = v == 0 ? 0 : x - scale;
    static char s[2 * kMaxWidth + 40];  // scratch of one call
    int n = 0;
    if (neg)
        s[n++] = '-';
    else if (plus)
        s[n++] = '+';
    bool optZero = false;
    if (scale <= 0) {
        optZero = true;
        s[n++] = '0';
        s[n++] = '.';
        for (int i = 0; i < -scale; ++i) s[n++] = '0';
        for (int i = 0; i < nd; ++i) s[n++] = dig[i];
    } else {
        for (int i = 0; i < scale; ++i) s[n++] = dig[i];
        s[n++] = '.';
        for (int i = scale; i < nd; ++i) s[n++] = dig[i];
    }
    int ax = std::abs(ex);
    int ed;
    // With no exponent width given, two digits follow the letter; for three digits the letter is
    // left out to keep the length, so 1E100 with d = 4 is 0.1000+101.
    if (e < 0) {
        if (ax <= 99) {
            s[n++] = letter;
            ed = 2;
        } else if (ax <= 999) {
            ed = 3;
        } else {
            return stars(out, w);
        }
    } else {
        long lim = 1;
        for (int i = 0; i < e; ++i) lim *= 10;
        // A given exponent width is not widened: with e = 1 an exponent of 11 gives stars.
        if (ax >= lim) return stars(out, w);
        s[n++] = letter;
        ed = e;
    }
    s[n++] = ex < 0 ? '-' : '+';
    for (int i = ed - 1; i >= 0; --i) {
        s[n + i] = char('0' + ax % 10);
        ax /= 10;
    }
    n += ed;
    // Same rule as in putF: 0.1235E+04 takes ten columns, and in nine it is written .1235E+04.
    if (optZero && (w == 0 || n > w)) {
        int z = (neg || plus) ? 1 : 0;
        std::memmove(s + z, s + z + 1, std::size_t(n - z - 1));
        --n;
    }
    return place(out, w, s, n);
}

namespace {
// Powers of ten and the F/E choice in the value's own precision, so that the
// boundaries fall where the reference compiler puts them.
template <class T>
T powTen(int d) {
    T r = 1;
    for (int i = 0; i < (d >= 0 ? d : -d); ++i) r *= 10;
    return d >= 0 ? r : T(1) / r;
}

// Decides how G prints a magnitude m with d significant digits, and returns how many of them stand
// before the point. With d = 4, 12.3456 is not below 0.99995 or 9.9995 but is below 99.995, so s =
// 2 and two decimals remain. The factor rsc moves each power of ten down by half a last digit, so
// a value that would round up to the next power is already counted there.
template <class T>
int chooseG(T m, int d, bool& eForm) {
    const T r = T(0.5);
    // volatile makes each intermediate be stored as T, so that extra precision in a register
    // cannot shift a boundary.
    volatile T expD = powTen<T>(d);
    volatile T rsc = T(1) - r / expD;
    volatile T low = T(0.1 * double(rsc));
    // The E form is taken for values that round to less than 0.1 or to 10^d and more: with d = 4,
    // from 9999.5 upwards. Zero stays in the F form unless d is 0.
    eForm = (m > 0 && (m < low || r >= expD - m)) || d == 0;
    if (eForm) return 0;
    int s = 0;
    while (s < d) {
        volatile T t = powTen<T>(s) * rsc;
        if (m < t) break;
        ++s;
    }
    return s;
}
}  // namespace

int putG(char* out, int w, int d, int e, int scale, double v, bool single, bool plus) {
    if (!std::isfinite(v)) return putNonFinite(out, w, v, plus);
    double m = std::fabs(v);
    bool eForm = false;
    int s = single ? chooseG<float>(float(m), d, eForm) : chooseG<double>(m, d, eForm);
    if (eForm) return putE(out, w, d, e, scale, v, plus, 'E');
    // In the F form the columns an exponent would fill are left blank at the right, so that the
    // points of neighbouring lines stay together: 12.3456 in G12.4 is 12.35 justified in eight
    // columns, then four blanks.
    int npad = e <= 0 ? 4 : e + 2;
    // At least one column is left for the number, even if it then holds only a star.
    if (npad >= w) npad = w - 1;
    // Zero has no leading digit to count, and is shown as one digit and d - 1 decimals. The scale
    // factor is not applied in this form: putF gets 0.
    int fd = m == 0 ? d - 1 : d - s;
    int k = putF(out, w - npad, fd, 0, v, plus);
    std::memset(out + k, ' ', std::size_t(npad));
    return k + npad;
}

// ---------------------------------------------------------------------------
// Input conversions.

int storeInt(const IoItem& it, int k, long long v) {
    // The range is tested before storing, so an input such as 40000 for a two-byte item is an
    // error and leaves the item as it was.
    if (it.kind == IoItem::kInt4) {
        if (v < std::numeric_limits<int4>::min() || v > std::numeric_limits<int4>::max())
            return Io::kConvert;
        static_cast<int4*>(it.p)[k] = int4(v);
    } else {
        if (v < std::numeric_limits<int2>::min() || v > std::numeric_limits<int2>::max())
            return Io::kConvert;
        static_cast<int2*>(it.p)[k] = int2(v);
    }
    return Io::kOk;
}

// A blank field is zero. Leading blanks are passed over; later ones are skipped or, with
// blankZero, read as zeros: the field "1 2 " gives 12 or 1020.
int getInt(std::string_view field, bool blankZero, long long& v) {
    std::size_t i = 0, n = field.size();
    while (i < n && (field[i] == ' ' || field[i] == '\t')) ++i;
    if (i == n) {
        v = 0;
        return Io::kOk;
    }
    bool neg = false;
    if (field[i] == '+' || field[i] == '-') {
        neg = field[i] == '-';
        ++i;
    }
    long long x = 0;
    int digits = 0;
    for (; i < n; ++i) {
        char c = field[i];
        if (c == ' ' || c == '\t') {
            if (!blankZero) continue;
            c = '0';
        }
        if (c < '0' || c > '9') return Io::kConvert;
        x = x * 10 + (c - '0');
        // Far above what either integer kind holds, yet low enough that the next multiplication by
        // ten cannot overflow; storeInt makes the exact range test.
        if (x > (1LL << 40)) return Io::kConvert;
        ++digits;
    }
    // A sign with nothing after it is an error, not a zero.
    if (digits == 0) return Io::kConvert;
    v = neg ? -x : x;
    return Io::kOk;
}

int getReal(std::string_view field, int d, int scale, bool blankZero, bool single, double& v) {
    // Normalise into sign, mantissa digits with the point, and a decimal exponent.
    char mant[kMaxWidth + 8];
    int nm = 0;
    std::size_t i = 0, n = field.size();
    while (i < n && (field[i] == ' ' || field[i] == '\t')) ++i;
    if (i == n) {
        v = 0;
        return Io::kOk;
    }
    // Hands out the field's characters one at a time under the blank rule, so the code below never
    // meets a blank. False means that the field is used up, and c then has no meaning.
    auto next = [&](char& c) {
        while (i < n) {
            c = field[i++];
            if (c == ' ' || c == '\t') {
                if (!blankZero) continue;
                c = '0';
            }
            return true;
        }
        return false;
    };
    char c = 0;
    bool have = next(c);
    bool neg = false;
    if (have && (c == '+' || c == '-')) {
        neg = c == '-';
        have = next(c);
    }
    int digits = 0, fracDigits = 0;
    bool point = false;
    while (have && ((c >= '0' && c <= '9') || (c == '.' && !point))) {
        if (c == '.') {
            point = true;
        } else {
            if (nm < kMaxWidth) mant[nm++] = c;
            ++digits;
            if (point) ++fracDigits;
        }
        have = next(c);
    }
    if (digits == 0) return Io::kConvert;
    long ex = 0;
    bool hasExp = false;
    if (have) {
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
            have = next(c);
            if (!have) return Io::kConvert;
        } else if (c != '+' && c != '-') {
            return Io::kConvert;
        }
        bool eneg = false;
        if (c == '+' || c == '-') {
            eneg = c == '-';
            have = next(c);
        }
        int ed = 0;
        while (have && c >= '0' && c <= '9') {
            // Stops growing once it is past 100000, which keeps it from overflowing; the magnitude
            // test further down settles such values.
            if (ex < 100000) ex = ex * 10 + (c - '0');
            ++ed;
            have = next(c);
        }
        if (ed == 0 || have) return Io::kConvert;
        if (eneg) ex = -ex;
        hasExp = true;
    }
    // Value = 0.mant-as-integer... build "digits e exp" for the exact rounding.
    long e10 = ex - (point ? fracDigits : std::max(d, 0));
    // A field without a point has its last d digits taken as decimals: 12345 with d = 2 is 123.45.
    // The scale factor then divides, the reverse of output, so scale 2 makes it 1.2345. A field
    // with its own exponent is not scaled.
    if (!hasExp) e10 -= scale;
    // Leading zeros do not matter; a value of zero is zero.
    int lead = 0;
    while (lead < nm && mant[lead] == '0') ++lead;
    if (lead == nm) {
        v = neg ? -0.0 : 0.0;
        return Io::kOk;
    }
    char buf[kMaxWidth + 40];
    int nb = 0;
    if (neg) buf[nb++] = '-';
    std::memcpy(buf + nb, mant + lead, std::size_t(nm - lead));
    nb += nm - lead;
    // Magnitude of the value: 10^(e10 + significant digits).
    long mag = e10 + (nm - lead);
    // Settled before the library is asked: 10^400 is beyond a double and an error, while a value
    // such as 5E-500, with mag = -499, becomes a zero of the same sign.
    if (mag > 400) return Io::kConvert;
    if (mag < -400) {
        v = neg ? -0.0 : 0.0;
        return Io::kOk;
    }
    buf[nb++] = 'e';
    auto r = std::to_chars(buf + nb, buf + sizeof buf, e10);
    nb = int(r.ptr - buf);
    // A float is read directly from the decimal text. Going through double would round twice and
    // could end on the neighbouring float.
    if (single) {
        float f = 0;
        auto res = std::from_chars(buf, buf + nb, f);
        // The library reports too large and too small with the same code; the magnitude tells them
        // apart, as an error or a zero.
        if (res.ec == std::errc::result_out_of_range) {
            if (mag > 0) return Io::kConvert;
            f = neg ? -0.0f : 0.0f;
        } else if (res.ec != std::errc() || !std::isfinite(f)) {
            return Io::kConvert;
        }
        v = double(f);
    } else {
        double x = 0;
        auto res = std::from_chars(buf, buf + nb, x);
        if (res.ec == std::errc::result_out_of_range) {
            if (mag > 0) return Io::kConvert;
            x = neg ? -0.0 : 0.0;
        } else if (res.ec != std::errc() || !std::isfinite(x)) {
            return Io::kConvert;
        }
        v = x;
    }
    return Io::kOk;
}

// ---------------------------------------------------------------------------
// The engine.

namespace {
// Walks the description: control items are handed to the context, data
// fields returned one at a time.
template <class Ctx>
class Walker {
public:
    Walker(const Fmt& f, Ctx& ctx) : f_(f), ops_(f.ops()), ctx_(ctx) {}

    enum { kField = 1, kDone = 2 };

    // Moves to the next data field (more == true) or, with no items left,
    // processes control items up to a field, a colon or the end.  Returns
    // kField (op set), kDone, or a failure status (as a negative offset).
    int next(bool more, const FmtOp*& op) {
        // Counted anew for each call. It ends descriptions that loop through large repeated groups
        // without reaching a data field.
        long steps = 0;
        for (;;) {
            if (++steps > kMaxSteps) return fail(Io::kBadFormat);
            // The end of the description with items left starts a new record and goes back:
            // (2F6.1) with five values makes records of two, two and one.
            if (pc_ >= f_.size()) {
                if (!more) return kDone;
                // A reversion that meets no data field would never end.
                if (!f_.hasData() || !dataSinceRevert_) return fail(Io::kBadFormat);
                // Cleared so that the next pass has to meet a data field of its own.
                dataSinceRevert_ = false;
                if (int st = ctx_.newRecord()) return fail(st);
                // Resume at the last top-level group, which starts again with
                // its full repeat count, or at the start.
                pc_ = f_.revert();
                depth_ = 0;
                left_ = 0;
                continue;
            }
            const FmtOp& o = ops_[pc_];
            switch (o.op) {
                case OpCode::kData:
                    // Output after the last item goes on up to here, so (I5,' KM',I5) with the
                    // single integer 7 still writes "    7 KM".
                    if (!more) return kDone;
                    // left_ is 0 when a field is met afresh; otherwise it counts the repeats still
                    // to come, and pc_ stays here until they are used up.
                    if (left_ == 0) left_ = o.rep;
                    op = &o;
                    dataSinceRevert_ = true;
                    if (--left_ == 0) ++pc_;
                    return kField;
                case OpCode::kGroupBeg:
                    if (depth_ >= kMaxDepth) return fail(Io::kBadFormat);
                    stack_[depth_].beg = pc_;
                    stack_[depth_].left = o.rep;
                    ++depth_;
                    ++pc_;
                    break;
                case OpCode::kGroupEnd:
                    if (depth_ > 0 && --stack_[depth_ - 1].left > 0) {
                        // Resumes behind the begin operation, not on it, which would push a second
                        // frame and start the count again.
                        pc_ = stack_[depth_ - 1].beg + 1;
                    } else {
                        if (depth_ > 0) --depth_;
                        ++pc_;
                    }
                    break;
                case OpCode::kColon:
                    if (!more) return kDone;
                    ++pc_;
                    break;
                case OpCode::kSlash:
                    // Each new record is a step: repeated slashes inside
                    // repeated groups would otherwise write without end.
                    steps += o.rep;
                    if (steps > kMaxSteps) return fail(Io::kBadFormat);
                    for (int i = 0; i < o.rep; ++i)
                        if (int st = ctx_.newRecord()) return fail(st);
                    ++pc_;
                    break;
                case OpCode::kSkip:
                    // Only the position moves. Blanks appear when something is written further on,
                    // so trailing skips do not lengthen an output record.
                    if (int st = ctx_.move(ctx_.pos + o.w)) return fail(st);
                    ++pc_;
                    break;
                case OpCode::kTab:
                    // Columns count from 1, positions from 0.
                    if (int st = ctx_.move(o.w - 1)) return fail(st);
                    ++pc_;
                    break;
                case OpCode::kTabLeft:
                    if (int st = ctx_.move(std::max(0, ctx_.pos - o.w))) return fail(st);
                    ++pc_;
                    break;
                case OpCode::kLit:
                    if (int st = ctx_.literal(f_.lits() + o.a, o.w)) return fail(st);
                    ++pc_;
                    break;
                case OpCode::kScale:
                    scale = o.a;
                    ++pc_;
                    break;
                case OpCode::kSign:
                    plus = o.letter == 'P';
                    ++pc_;
                    break;
                case OpCode::kBlank:
                    blankZero = o.letter == 'Z';
                    ++pc_;
                    break;
            }
        }
    }

    // Puts failures below -1000, apart from kField and kDone: status 5 travels as -1005, and
    // status() turns it back into 5.
    static int fail(int st) { return -1000 - st; }
    static int status(int r) { return -(r + 1000); }

    // These settings last until the description changes them; neither a repeated group nor a
    // return to an earlier group resets them.
    int scale = 0;
    bool plus = false;
    bool blankZero = false;

private:
    struct Frame {
        int beg;
        int left;
    };
    const Fmt& f_;
    const FmtOp* ops_;
    Ctx& ctx_;
    int pc_ = 0;
    int left_ = 0;
    bool dataSinceRevert_ = false;
    Frame stack_[kMaxDepth + 1];
    int depth_ = 0;
};

// Output context: the record being built.
struct OutCtx {
    RecSink& sink;
    std::string& buf;
    // pos is where the next field goes and len is the end of what has been written. Tabs can put
    // pos on either side of len, and only len decides how long the record is.
    int pos = 0;
    int len = 0;

    int newRecord() {
        int st = sink.put(std::string_view(buf.data(), std::size_t(len)));
        // The characters in buf are left as they are; with len at 0 they no longer count, and
        // room() blanks any gap before it is used.
        pos = len = 0;
        return st;
    }
    int move(int p) {
        if (p > kMaxRecord) return Io::kRecordOverflow;
        pos = p;
        return Io::kOk;
    }
    // Room for n characters at pos; returns where to write or nullptr.
    char* room(int n) {
        int end = pos + n;
        if (end > kMaxRecord) return nullptr;
        // Grows at least twofold, so that many small fields do not each cause a new allocation.
        // Growing may move the characters, so a returned pointer holds only until the next call.
        if (int(buf.size()) < end) buf.resize(std::size_t(std::max(end, 2 * int(buf.size()))));
        // Fills the gap left by a tab or skip: with len 3 and T10, positions 3 to 8 become blanks.
        // The caller must follow with advance(), which brings len up to date.
        if (pos > len) std::memset(&buf[std::size_t(len)], ' ', std::size_t(pos - len));
        char* p = &buf[std::size_t(pos)];
        return p;
    }
    void advance(int n) {
        pos += n;
        len = std::max(len, pos);
    }
    int literal(const char* s, int n) {
        char* p = room(n);
        if (!p) return Io::kRecordOverflow;
        std::memcpy(p, s, std::size_t(n));
        advance(n);
        return Io::kOk;
    }
};

// Input context: the record being read.
struct InCtx {
    RecSource& src;
    std::string_view rec;
    int pos = 0;

    int newRecord() {
        pos = 0;
        return src.next(rec);
    }
    int move(int p) {
        // Unlike on output, a move too far right is held at the limit and is no error, since
        // field() reads blanks there.
        pos = std::min(p, kMaxRecord);
        return Io::kOk;
    }
    // Literal text has no meaning when reading, so a description with one fails once it is
    // reached.
    int literal(const char*, int) { return Io::kBadFormat; }
    // The field of w characters at pos, padded with blanks past the record's end.
    std::string_view field(int w, char* tmp) {
        int n = int(rec.size());
        int p = pos;
        pos += w;
        // A field wholly inside the record is returned as a view without copying; tmp is used only
        // for a field that runs past the end. The record "12" read with I5 gives 12 and three
        // blanks.
        if (p + w <= n) return rec.substr(std::size_t(p), std::size_t(w));
        int have = std::max(0, n - p);
        if (have > 0) std::memcpy(tmp, rec.data() + p, std::size_t(have));
        std::memset(tmp + have, ' ', std::size_t(w - have));
        return std::string_view(tmp, std::size_t(w));
    }
};

double realAt(const IoItem& it, int k) {
    if (it.kind == IoItem::kReal4) return double(static_cast<const float*>(it.p)[k]);
    return static_cast<const double*>(it.p)[k];
}
long long intAt(const IoItem& it, int k) {
    if (it.kind == IoItem::kInt4) return static_cast<const int4*>(it.p)[k];
    return static_cast<const int2*>(it.p)[k];
}
bool isInt(const IoItem& it) { return it.kind == IoItem::kInt4 || it.kind == IoItem::kInt2; }

// One output field.
int putField(OutCtx& ctx, const FmtOp& op, const IoItem& it, int k, int scale, bool plus) {
    if (it.kind == IoItem::kText) {
        if (op.letter != 'A' && op.letter != 'G') return Io::kBadFormat;
        const char* s = static_cast<const char*>(it.p) + std::size_t(k) * std::size_t(it.len);
        int len = it.len;
        int w = op.w > 0 ? op.w : len;
        char* p = ctx.room(w);
        if (!p) return Io::kRecordOverflow;
        // A wide field puts the text at its right end, a narrow one keeps the leftmost characters:
        // ABC is "   ABC" in A6 and AB in A2.
        if (w > len) {
            std::memset(p, ' ', std::size_t(w - len));
            std::memcpy(p + (w - len), s, std::size_t(len));
        } else {
            std::memcpy(p, s, std::size_t(w));
        }
        ctx.advance(w);
        return Io::kOk;
    }
    if (op.letter == 'A') return Io::kBadFormat;
    if (isInt(it)) {
        if (op.letter != 'I' && op.letter != 'G') return Io::kBadFormat;
        int w = op.w;
        char tmp[kMaxWidth + 32];
        // The length is known only after the conversion, so the text is made aside and then added
        // like a literal.
        if (w == 0) {
            int n = putInt(tmp, 0, op.letter == 'I' ? op.d : -1, intAt(it, k), plus);
            return ctx.literal(tmp, n);
        }
        char* p = ctx.room(w);
        if (!p) return Io::kRecordOverflow;
        putInt(p, w, op.letter == 'I' ? op.d : -1, intAt(it, k), plus);
        ctx.advance(w);
        return Io::kOk;
    }
    // Real items.
    if (op.letter == 'I' || (op.letter == 'G' && op.d < 0)) return Io::kBadFormat;
    double v = realAt(it, k);
    if (op.w == 0) {  // F0.d: shortest form
        static char tmp[2 * kMaxWidth + 500];  // scratch of one call
        int n = putF(tmp, 0, op.d, scale, v, plus);
        return ctx.literal(tmp, n);
    }
    char* p = ctx.room(op.w);
    if (!p) return Io::kRecordOverflow;
    switch (op.letter) {
        case 'F':
            putF(p, op.w, op.d, scale, v, plus);
            break;
        case 'E':
            putE(p, op.w, op.d, op.e, scale, v, plus, 'E');
            break;
        case 'D':
            putE(p, op.w, op.d, op.e, scale, v, plus, 'D');
            break;
        default:
            putG(p, op.w, op.d, op.e, scale, v, it.kind == IoItem::kReal4, plus);
            break;
    }
    ctx.advance(op.w);
    return Io::kOk;
}

// One input field.
int getField(InCtx& ctx, const FmtOp& op, const IoItem& it, int k, int scale, bool blankZero) {
    static char tmp[kMaxCount + 8];  // scratch of one call
    if (it.kind == IoItem::kText) {
        if (op.letter != 'A' && op.letter != 'G') return Io::kBadFormat;
        int len = it.len;
        int w = op.w > 0 ? op.w : len;
        std::string_view f = ctx.field(w, tmp);
        char* s = static_cast<char*>(it.p) + std::size_t(k) * std::size_t(len);
        // A wide field gives its rightmost characters, so ABCDEF read with A6 into four characters
        // is CDEF. A narrow one is stored at the left and filled up with blanks.
        if (w >= len) {
            std::memmove(s, f.data() + (w - len), std::size_t(len));
        } else {
            std::memmove(s, f.data(), std::size_t(w));
            std::memset(s + w, ' ', std::size_t(len - w));
        }
        return Io::kOk;
    }
    // Width 0 works for output only: here it would not say how many characters to read.
    if (op.letter == 'A' || op.w <= 0) return Io::kBadFormat;
    std::string_view f = ctx.field(op.w, tmp);
    if (isInt(it)) {
        if (op.letter != 'I' && op.letter != 'G') return Io::kBadFormat;
        long long v = 0;
        if (int st = getInt(f, blankZero, v)) return st;
        return storeInt(it, k, v);
    }
    if (op.letter == 'I') return Io::kBadFormat;
    double v = 0;
    bool single = it.kind == IoItem::kReal4;
    if (int st = getReal(f, op.d < 0 ? 0 : op.d, scale, blankZero, single, v)) return st;
    if (single)
        static_cast<float*>(it.p)[k] = float(v);
    else
        static_cast<double*>(it.p)[k] = v;
    return Io::kOk;
}
}  // namespace

// Fetches a field for each array element and converts it straight into the record under
// construction. After an error the records already handed to the sink stay there, and the
// unfinished one is not sent.
int fmtWrite(RecSink& sink, std::string& buf, const Fmt& f, const IoItem* items, int n) {
    if (!f.ok()) return Io::kBadFormat;
    OutCtx ctx{sink, buf};
    Walker<OutCtx> w(f, ctx);
    const FmtOp* op = nullptr;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < items[i].count; ++k) {
            int r = w.next(true, op);
            if (r != Walker<OutCtx>::kField) return Walker<OutCtx>::status(r);
            if (int st = putField(ctx, *op, items[i], k, w.scale, w.plus)) return st;
        }
    }
    // Runs the control items behind the last field, such as closing text or slashes. The record in
    // progress is then sent, even when there were no items at all.
    int r = w.next(false, op);
    if (r != Walker<OutCtx>::kDone) return Walker<OutCtx>::status(r);
    return ctx.newRecord();
}

// The first record is fetched before the description is looked at, so a read without items still
// uses one up. Elements stored before an error keep their new values.
int fmtRead(RecSource& src, const Fmt& f, const IoItem* items, int n) {
    if (!f.ok()) return Io::kBadFormat;
    InCtx ctx{src, {}};
    if (int st = ctx.newRecord()) return st;
    Walker<InCtx> w(f, ctx);
    const FmtOp* op = nullptr;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < items[i].count; ++k) {
            int r = w.next(true, op);
            if (r != Walker<InCtx>::kField) return Walker<InCtx>::status(r);
            if (int st = getField(ctx, *op, items[i], k, w.scale, w.blankZero)) return st;
        }
    }
    // Trailing slashes still fetch records: (I5/) with one integer reads two, so the source's end
    // can be met here, after the items have been stored.
    int r = w.next(false, op);
    if (r != Walker<InCtx>::kDone) return Walker<InCtx>::status(r);
    return Io::kOk;
}

}  // namespace recio_detail
