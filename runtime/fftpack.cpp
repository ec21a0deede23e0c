#include "runtime/fftpack.h"

#include <fftw3.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

// One prepared length: forward plan (in -> out, real to half-complex),
// backward plan (in -> out, half-complex to real), and the two aligned
// buffers both plans were made on.
struct FftPlan {
    int n = 0;
    fftwf_plan fwd = nullptr;
    fftwf_plan bwd = nullptr;
    float* in = nullptr;
    float* out = nullptr;
};

struct FftPlanCache {
    FftPlan slot[kFftPlanCache]{};
    int next = 0;  // slot to reuse when all are taken (oldest first)
};

FftPlanCache g_cache{};

void dropPlan(FftPlan& p) {
    if (p.fwd) fftwf_destroy_plan(p.fwd);
    if (p.bwd) fftwf_destroy_plan(p.bwd);
    if (p.in) fftwf_free(p.in);
    if (p.out) fftwf_free(p.out);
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
    p->in = fftwf_alloc_real(static_cast<std::size_t>(n));
    p->out = fftwf_alloc_real(static_cast<std::size_t>(n));
    if (!p->in || !p->out) outOfMemory(n);
    p->fwd = fftwf_plan_r2r_1d(n, p->in, p->out, FFTW_R2HC, FFTW_ESTIMATE);
    p->bwd = fftwf_plan_r2r_1d(n, p->in, p->out, FFTW_HC2R, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    if (!p->fwd || !p->bwd) outOfMemory(n);
    p->n = n;
    return p;
}

}  // namespace

void RFFTI(int N, real* /*WSAVE*/) {
    if (N >= 2) planFor(N);
}

// FFTW's half-complex order is r0, r1, .., r(n/2), i((n-1)/2), .., i1 with
// the same signs as the packed layout; only the order differs.
void RFFTF(int N, real* R, real* /*WSAVE*/) {
    if (N < 2) return;
    FftPlan* p = planFor(N);
    for (int j = 0; j < N; ++j) p->in[j] = R[j];
    fftwf_execute(p->fwd);
    const float* hc = p->out;
    R[0] = hc[0];
    for (int k = 1; 2 * k < N; ++k) {
        R[2 * k - 1] = hc[k];
        R[2 * k] = hc[N - k];
    }
    if (N % 2 == 0) R[N - 1] = hc[N / 2];
}

void RFFTB(int N, real* R, real* /*WSAVE*/) {
    if (N < 2) return;
    FftPlan* p = planFor(N);
    float* hc = p->in;
    hc[0] = R[0];
    for (int k = 1; 2 * k < N; ++k) {
        hc[k] = R[2 * k - 1];
        hc[N - k] = R[2 * k];
    }
    if (N % 2 == 0) hc[N / 2] = R[N - 1];
    fftwf_execute(p->bwd);
    for (int j = 0; j < N; ++j) R[j] = p->out[j];
}
