// Fuzz target: the formatted reader over several records.  The input is a
// description line, then the records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/recio_impl.h"

namespace {
// Splits the input at its first newline into a field description and the records, then reads six
// items of mixed type through a source that hands out one line per call. Input without a newline
// is skipped.
class Lines : public recio_detail::RecSource {
public:
    explicit Lines(std::string_view t) : t_(t) {}
    int next(std::string_view& rec) override {
        if (done_) return Io::kEof;
        std::size_t e = t_.find('\n');
        // The piece after the last newline still counts as a record, even when empty: "a\nb\n"
        // gives "a", "b" and "", then kEof.
        if (e == std::string_view::npos) {
            rec = t_;
            done_ = true;
        } else {
            rec = t_.substr(0, e);
            t_.remove_prefix(e + 1);
        }
        return Io::kOk;
    }

private:
    // Views the caller's bytes, as do the records handed out, so those bytes must outlive both.
    std::string_view t_;
    bool done_ = false;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::size_t e = in.find('\n');
    if (e == std::string_view::npos) return 0;
    Fmt f(in.substr(0, e));
    Lines src(in.substr(e + 1));
    Arr1<real, 6> r;
    Arr1<int4, 4> i;
    int2 h = 0;
    double d = 0;
    FText<7> t;
    Arr1<FText<3>, 2> names;
    const IoItem items[] = {recio_detail::inItem(r), recio_detail::inItem(t),
                            recio_detail::inItem(i), recio_detail::inItem(h),
                            recio_detail::inItem(d), recio_detail::inItem(names)};
    (void)recio_detail::fmtRead(src, f, items, 6);
    return 0;
}
