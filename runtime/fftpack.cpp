#include "runtime/fftpack.h"

#include <fftw3.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One prepared length n: the forward plan (real -> complex, real[n] to the
// n/2 + 1 complex numbers in halfc), the backward plan (complex -> real, halfc
// to real) and the two aligned buffers both plans were made on.  halfc is
// kept as 2 (n/2 + 1) floats, the layout FFTW gives a complex array.
struct FftPlan {
    int n = 0;
    fftwf_plan fwd = nullptr;
    fftwf_plan bwd = nullptr;
    float* real = nullptr;
    float* halfc = nullptr;
};

struct FftPlanCache {
    FftPlan slot[kFftPlanCache]{};
    int next = 0;  // slot to reuse when all are taken (oldest first)
};

// Cache: the plans of the lengths prepared so far (a plan made with
// FFTW_ESTIMATE computes the same transform every time, so it never changes
// a result); fftPlanCacheClear empties it.
FftPlanCache g_cache{};

void dropPlan(FftPlan& p) {
    if (p.fwd) fftwf_destroy_plan(p.fwd);
    if (p.bwd) fftwf_destroy_plan(p.bwd);
    if (p.real) fftwf_free(p.real);
    if (p.halfc) fftwf_free(p.halfc);
    p = FftPlan{};
}

[[noreturn]] void outOfMemory(int n) {
    std::fprintf(stderr, "real FFT: no memory for a transform of length %d\n", n);
    std::abort();
}

// The cached plan of length n (n >= 2), made now when it is not there yet.
// Like FFTW itself, gives up on the process when memory runs out.
FftPlan* planFor(int n) {
    for (FftPlan& p : g_cache.slot)
        if (p.n == n) return &p;
    FftPlan* p = nullptr;
    for (FftPlan& s : g_cache.slot)
        if (s.n == 0) {
            p = &s;
            break;
        }
    if (!p) {
        p = &g_cache.slot[g_cache.next];
        g_cache.next = (g_cache.next + 1) % kFftPlanCache;
        dropPlan(*p);
    }
    p->real = fftwf_alloc_real(static_cast<std::size_t>(n));
    p->halfc = fftwf_alloc_real(2 * static_cast<std::size_t>(n / 2 + 1));
    if (!p->real || !p->halfc) outOfMemory(n);
    fftwf_complex* halfc = reinterpret_cast<fftwf_complex*>(p->halfc);
    p->fwd = fftwf_plan_dft_r2c_1d(n, p->real, halfc, FFTW_ESTIMATE);
    p->bwd = fftwf_plan_dft_c2r_1d(n, halfc, p->real, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    if (!p->fwd || !p->bwd) outOfMemory(n);
    p->n = n;
    return p;
}

}  // namespace

void fftPlanCacheClear() {
    for (FftPlan& p : g_cache.slot) dropPlan(p);
    g_cache.next = 0;
}

void RFFTI(int N, real* /*WSAVE*/) {
    if (N >= 2) planFor(N);
}

// The complex half-spectrum X(0), X(1), .., X(n/2) of FFTW, read as floats,
// is Re X0, Im X0 (= 0), Re X1, Im X1, ...: the packed layout is the same
// sequence without Im X0 (and, for even n, without Im X(n/2) = 0 at the end).
// FFTW's signs (forward exp(-i..), backward exp(+i..), no scaling) are
// those of the packed layout.
void RFFTF(int N, real* R, real* /*WSAVE*/) {
    if (N < 2) return;
    FftPlan* p = planFor(N);
    const std::size_t n = static_cast<std::size_t>(N);
    std::memcpy(p->real, R, n * sizeof(float));
    fftwf_execute(p->fwd);
    const float* s = p->halfc;
    R[0] = s[0];
    std::memcpy(R + 1, s + 2, (n - 1) * sizeof(float));
}

void RFFTB(int N, real* R, real* /*WSAVE*/) {
    if (N < 2) return;
    FftPlan* p = planFor(N);
    const std::size_t n = static_cast<std::size_t>(N);
    float* s = p->halfc;
    s[0] = R[0];
    s[1] = 0.0f;
    std::memcpy(s + 2, R + 1, (n - 1) * sizeof(float));
    if (N % 2 == 0) s[N + 1] = 0.0f;
    fftwf_execute(p->bwd);
    std::memcpy(R, p->real, n * sizeof(float));
}
