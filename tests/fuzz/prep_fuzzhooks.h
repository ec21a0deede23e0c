#pragma once
// Scripted answers for the preparation dialogues in fuzz targets: every
// question is answered from the input's answer bytes, and after a bounded
// number of keys every key is Esc, so that no dialogue can run forever.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shellkit/message.h"
#include "spectra/prephook.h"

namespace prepfuzz {

struct Answers {
    const std::uint8_t* p = nullptr;
    std::size_t n = 0;
    std::size_t at = 0;
    int keys = 0;
    int next() {
        if (n == 0) return 0;
        return p[at++ % n];
    }
};

inline Answers& answers() {
    static Answers a;
    return a;
}

inline void install(const std::uint8_t* p, std::size_t n) {
    answers() = Answers{p, n, 0, 0};
    PREPHOOK = PrepHooks{};
    MSGTAP = MessageTap{};
    PREPHOOK.keyRead = [](int4& k) {
        static constexpr int kKeys[] = {'y', 'n', 'N', 'Y', 27,  16,  'l', 'p',
                                        13,  128, 129, 130, 131, 'a', 'c', ' '};
        k = ++answers().keys > 200 ? 27 : kKeys[answers().next() % 16];
    };
    PREPHOOK.keyYesNo = [](int4) { return answers().next() % 2 == 0; };
    MSGTAP.getyn = [](std::string_view) { return answers().next() % 2 == 0; };
    PREPHOOK.foldop = []() { return answers().keys++ > 200 ? 0 : answers().next() % 7; };
    PREPHOOK.geti = [](int4, int4, int4& v, int4& key, bool) {
        v = answers().next() % 40;
        key = ++answers().keys > 200 ? 27 : (answers().next() % 5 == 0 ? 27 : 13);
    };
    PREPHOOK.getr = [](int4, int4, real& v, int4& key, bool) {
        v = real(answers().next() * 4) + 0.3f;
        key = 13;
        if (++answers().keys > 200) v = 1.0f;  // a point inside every spectrum
    };
    // The iron calibration and the calibration log are dialogues of their
    // own (with their own fit); here they are left with Esc.
    PREPHOOK.fixspc = [](int4, int4, FView1<real>, real&, real&, real&, int4& status) {
        status = -999;
    };
    PREPHOOK.selcal = [](real&, real&, real&, FView1<real>, int4& status) { status = -999; };
    MSGTAP.errmsg = [](std::string_view) {};
    MSGTAP.message = [](std::string_view) {};
}

}  // namespace prepfuzz
