// List-directed (free-format) records: reading values separated by blanks,
// commas and line ends, and writing records that begin with a blank.
#include <cstring>

#include "runtime/recio_impl.h"

namespace {
// Shared by the whole program and overwritten by each listRead, so a caller has to fetch it before
// the next list read.
ListReadNote gListNote;  // what the last list read did with its items
}  // namespace

ListReadNote ioLastListRead() { return gListNote; }

namespace recio_detail {
namespace {

constexpr int kLineWidth = 80;  // list output starts a new record before passing this column

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool ends(char c) { return isBlank(c) || c == ',' || c == '/'; }

// Cuts records into values for listRead: next() leaves a value's text in the reader, and assign
// converts it for the item at hand. Because text is kept and not a number, one repeated value can
// fill items of different kinds.
class ListReader {
public:
    explicit ListReader(RecSource& src) : src_(src) {}

    // Takes a record even when there are no items to fill; next() alone would fetch one only on
    // demand.
    int start() { return src_.next(rec_); }

    enum Kind { kValue, kNull, kSlash };

    // Next value: kind, and for kValue its text in tok (quoted: text set).
    int next(Kind& kind) {
        // Later rounds of a repeat count come from the stored text without touching the record:
        // 3*5 reads the 5 once and leaves repeat_ at 2 for the next two calls.
        if (repeat_ > 0) {
            --repeat_;
            kind = repNull_ ? kNull : kValue;
            return Io::kOk;
        }
        for (;;) {
            if (pos_ >= rec_.size()) {
                // A record end acts as a blank: pendingComma_ survives it, so a comma opening the
                // next record still belongs to the value before.
                if (int st = src_.next(rec_)) return st;
                pos_ = 0;
                continue;
            }
            char c = rec_[pos_];
            if (isBlank(c)) {
                ++pos_;
                continue;
            }
            if (c == ',') {
                ++pos_;
                // The first comma after a value only closes it, and a further one stands for a
                // null: 1,,3 gives 1, null, 3.
                if (pendingComma_) {
                    pendingComma_ = false;
                    continue;
                }
                kind = kNull;
                return Io::kOk;
            }
            if (c == '/') {
                kind = kSlash;
                return Io::kOk;
            }
            break;
        }
        pendingComma_ = true;
        // A repeat count r* in front of the value.
        std::size_t p = pos_;
        long r = 0;
        // The bound keeps r at 9999999 or less, so it fits an int. If digits are left over, there
        // is no star at p and the whole run is read as a plain value.
        while (p < rec_.size() && rec_[p] >= '0' && rec_[p] <= '9' && r < 1000000)
            r = r * 10 + (rec_[p++] - '0');
        if (p > pos_ && p < rec_.size() && rec_[p] == '*') {
            if (r < 1) return Io::kConvert;
            pos_ = p + 1;
            // A count with nothing behind it makes r nulls; pendingComma_ is already set, so the
            // comma that follows does not add another.
            if (pos_ >= rec_.size() || ends(rec_[pos_])) {
                repNull_ = true;
                repeat_ = int(r) - 1;
                kind = kNull;
                return Io::kOk;
            }
            repNull_ = false;
            repeat_ = int(r) - 1;
        }
        kind = kValue;
        return token();
    }

    // The last value taken ran to the end of a record that ended the file
    // without a line end (an unquoted value the file may have cut).
    bool valueAtUnendedEnd() const {
        return !quoted && repeat_ == 0 && pos_ >= rec_.size() && src_.unended();
    }

    // The current value.
    bool quoted = false;
    // A copy, since rec_ is valid only until the next record is fetched.
    std::string text;

private:
    int token() {
        text.clear();
        char q = rec_[pos_];
        if (q == '\'' || q == '"') {
            quoted = true;
            ++pos_;
            for (;;) {
                if (pos_ >= rec_.size()) {
                    // A value that continues on the next record; the end of
                    // the file closes it.
                    if (int st = src_.next(rec_)) return st == Io::kEof ? Io::kOk : st;
                    pos_ = 0;
                    continue;
                }
                char c = rec_[pos_++];
                if (c == q) {
                    // A doubled quote stands for one: 'it''s' gives it's.
                    if (pos_ < rec_.size() && rec_[pos_] == q) {
                        text.push_back(q);
                        ++pos_;
                        continue;
                    }
                    return Io::kOk;
                }
                if (text.size() < std::size_t(kMaxRecord)) text.push_back(c);
            }
        }
        quoted = false;
        std::size_t b = pos_;
        while (pos_ < rec_.size() && !ends(rec_[pos_])) ++pos_;
        text.assign(rec_.substr(b, pos_ - b));
        return Io::kOk;
    }

    RecSource& src_;
    std::string_view rec_;
    std::size_t pos_ = 0;
    bool pendingComma_ = false;
    int repeat_ = 0;
    bool repNull_ = false;
};

int assign(const ListReader& rd, const IoItem& it, int k) {
    if (it.kind == IoItem::kText) {
        char* s = static_cast<char*>(it.p) + std::size_t(k) * std::size_t(it.len);
        textAssign(s, it.len, rd.text);
        return Io::kOk;
    }
    if (rd.quoted || rd.text.empty()) return Io::kConvert;
    if (it.kind == IoItem::kInt4 || it.kind == IoItem::kInt2) {
        long long v = 0;
        if (int st = getInt(rd.text, false, v)) return st;
        return storeInt(it, k, v);
    }
    if (rd.text.size() > 1000) return Io::kConvert;
    bool single = it.kind == IoItem::kReal4;
    double v = 0;
    // A point-less number is a whole number here: no implied decimals.
    if (int st = getReal(rd.text, 0, 0, false, single, v)) return st;
    if (single)
        static_cast<float*>(it.p)[k] = float(v);
    else
        static_cast<double*>(it.p)[k] = v;
    return Io::kOk;
}
}  // namespace

int listRead(RecSource& src, const IoItem* items, int n) {
    ListReadNote& note = gListNote;
    note = ListReadNote{};
    long total = 0;
    for (int i = 0; i < n; ++i) total += items[i].count;
    ListReader rd(src);
    if (int st = rd.start()) return st;
    long done = 0;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < items[i].count; ++k) {
            ListReader::Kind kind;
            if (int st = rd.next(kind)) return st;
            if (kind == ListReader::kSlash) {
                note.slash = true;
                // Elements never reached count as unset too: with 5 elements, the record 1,,/
                // brings done to 2 and unset to 1, and the 3 left over make it 4.
                note.unset += total - done;
                return Io::kOk;
            }
            ++done;
            if (kind == ListReader::kNull) {
                // Nothing is stored for a null, so the element keeps its former value.
                ++note.unset;
                continue;
            }
            if (int st = assign(rd, items[i], k)) return st;
        }
    }
    note.endCut = rd.valueAtUnendedEnd();
    return Io::kOk;
}

int listWrite(RecSink& sink, std::string& buf, const IoItem* items, int n) {
    buf.assign(1, ' ');
    char tmp[64];
    for (int i = 0; i < n; ++i) {
        const IoItem& it = items[i];
        for (int k = 0; k < it.count; ++k) {
            const char* s = tmp;
            int len = 0;
            switch (it.kind) {
                case IoItem::kInt4:
                    // Numbers get a fixed width and nothing is put between items: the padding
                    // separates numbers, while neighbouring texts run together.
                    len = putInt(tmp, 12, -1, static_cast<const int4*>(it.p)[k], false);
                    break;
                case IoItem::kInt2:
                    len = putInt(tmp, 12, -1, static_cast<const int2*>(it.p)[k], false);
                    break;
                case IoItem::kReal4:
                    len = putG(tmp, 15, 7, -1, 0, double(static_cast<const float*>(it.p)[k]), true,
                               false);
                    break;
                case IoItem::kReal8:
                    len =
                        putG(tmp, 25, 16, -1, 0, static_cast<const double*>(it.p)[k], false, false);
                    break;
                case IoItem::kText:
                    s = static_cast<const char*>(it.p) + std::size_t(k) * std::size_t(it.len);
                    len = it.len;
                    break;
            }
            // Tested before appending, so an item is never split: the leading blank and six
            // integers of width 12 make 73, and a seventh would make 85 and opens a new record. An
            // item too long for the line still goes out whole, past the width.
            if (int(buf.size()) > 1 && int(buf.size()) + len > kLineWidth) {
                if (int st = sink.put(buf)) return st;
                buf.assign(1, ' ');
            }
            if (int(buf.size()) + len > kMaxRecord) return Io::kRecordOverflow;
            buf.append(s, std::size_t(len));
        }
    }
    // There is always a record to send here, because buf is flushed only ahead of an append;
    // without items it is a single blank.
    return sink.put(buf);
}

}  // namespace recio_detail
