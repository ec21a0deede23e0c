#pragma once
// Fixed-capacity arrays (1 to 4 dimensions) indexed the way the formulas are written: numbering
// starts at the declared lower bound (1 unless stated, e.g. 0:14), storage is
// column-major (the first index runs fastest).  Builds with
// ZORVA_BOUNDS_CHECK defined check every index and abort with a message on an
// out-of-range access; optimised builds do no checking.
//
//   FArray<real, Ext<1,1024>, Ext<1,128>> y;   y(i, k)
//   Arr2<real, 1024, 128> y;                   same thing, 1-based shorthand
//
// For routines that take an array argument of adjustable size (a column of a
// block, a matrix with a leading dimension), FView1/FView2 wrap a pointer into
// existing storage with 1-based indexing.  data() hands the storage to C and
// Fortran libraries.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace zorva_detail {
[[noreturn]] inline void boundsFail(const char* what, long idx, long lo, long hi) {
    std::fprintf(stderr, "array index out of range: %s index %ld not in %ld..%ld\n", what, idx,
                 lo, hi);
    std::abort();
}
}  // namespace zorva_detail

#ifdef ZORVA_BOUNDS_CHECK
#define ZORVA_CHECK_INDEX(what, i, lo, hi)                                    \
    do {                                                                      \
        if ((i) < (lo) || (i) > (hi)) zorva_detail::boundsFail(what, i, lo, hi); \
    } while (0)
#else
#define ZORVA_CHECK_INDEX(what, i, lo, hi) \
    do {                                   \
    } while (0)
#endif

template <int Lo, int Hi>
struct Ext {
    static_assert(Hi >= Lo, "empty extent");
    static constexpr int lo = Lo;
    static constexpr int hi = Hi;
    static constexpr int n = Hi - Lo + 1;
};

template <class>
using FIndex = int;  // one int index per extent

template <class T, class E1, class... Er>
class FArray {
    static_assert(sizeof...(Er) <= 3, "up to four dimensions");

public:
    static constexpr int rank = 1 + int(sizeof...(Er));
    static constexpr std::size_t count = std::size_t(E1::n) * (std::size_t(1) * ... * std::size_t(Er::n));
    static constexpr int ld = E1::n;  // leading dimension

    T& operator()(FIndex<E1> i, FIndex<Er>... r) { return v_[off(i, r...)]; }
    const T& operator()(FIndex<E1> i, FIndex<Er>... r) const { return v_[off(i, r...)]; }
    // Start of the column at the given trailing indices (rank 2 and up), for
    // passing a column on as a vector argument.
    T* col(FIndex<Er>... r) { return &v_[off(E1::lo, r...)]; }
    const T* col(FIndex<Er>... r) const { return &v_[off(E1::lo, r...)]; }
    T* data() { return v_; }
    const T* data() const { return v_; }
    static constexpr std::size_t size() { return count; }
    static constexpr int lbound() { return E1::lo; }
    static constexpr int ubound() { return E1::hi; }
    void fill(const T& x) {
        for (auto& e : v_) e = x;
    }
    T* begin() { return v_; }
    T* end() { return v_ + count; }
    const T* begin() const { return v_; }
    const T* end() const { return v_ + count; }

    T v_[count]{};

private:
    static std::size_t off(int i, FIndex<Er>... r) {
        ZORVA_CHECK_INDEX("dimension 1", i, E1::lo, E1::hi);
        std::size_t o = std::size_t(i - E1::lo);
        std::size_t stride = std::size_t(E1::n);
        [[maybe_unused]] int dim = 1;
        ((++dim, checkDim(dim, r, Er::lo, Er::hi), o += stride * std::size_t(r - Er::lo),
          stride *= std::size_t(Er::n)),
         ...);
        return o;
    }
    static void checkDim([[maybe_unused]] int dim, [[maybe_unused]] int i, [[maybe_unused]] int lo,
                         [[maybe_unused]] int hi) {
#ifdef ZORVA_BOUNDS_CHECK
        static const char* const names[] = {"dimension 1", "dimension 2", "dimension 3", "dimension 4"};
        if (i < lo || i > hi) zorva_detail::boundsFail(names[dim - 1], i, lo, hi);
#endif
    }
};

// 1-based shorthands.
template <class T, int N1>
using Arr1 = FArray<T, Ext<1, N1>>;
template <class T, int N1, int N2>
using Arr2 = FArray<T, Ext<1, N1>, Ext<1, N2>>;
template <class T, int N1, int N2, int N3>
using Arr3 = FArray<T, Ext<1, N1>, Ext<1, N2>, Ext<1, N3>>;

// 1-based view of n elements starting at p (a vector argument).
template <class T>
class FView1 {
public:
    FView1() = default;
    FView1(T* p, int n) : p_(p), n_(n) {}
    template <class U, class E1, class = std::enable_if_t<std::is_same_v<std::remove_const_t<T>, U>>>
    FView1(FArray<U, E1>& a) : p_(a.data()), n_(E1::n) {}  // NOLINT: implicit on purpose
    template <class U, class E1, class = std::enable_if_t<std::is_same_v<std::remove_const_t<T>, U>>>
    FView1(const FArray<U, E1>& a) : p_(a.data()), n_(E1::n) {}  // NOLINT
    T& operator()(int i) const {
        ZORVA_CHECK_INDEX("view", i, 1, n_);
        return p_[i - 1];
    }
    T* data() const { return p_; }
    int size() const { return n_; }

private:
    T* p_ = nullptr;
    int n_ = 0;
};

// 1-based view of a column-major matrix with leading dimension ld and n columns.
template <class T>
class FView2 {
public:
    FView2() = default;
    FView2(T* p, int ld, int ncol) : p_(p), ld_(ld), nc_(ncol) {}
    T& operator()(int i, int j) const {
        ZORVA_CHECK_INDEX("view 1st", i, 1, ld_);
        ZORVA_CHECK_INDEX("view 2nd", j, 1, nc_);
        return p_[std::size_t(i - 1) + std::size_t(ld_) * std::size_t(j - 1)];
    }
    T* data() const { return p_; }
    int ld() const { return ld_; }
    int cols() const { return nc_; }

private:
    T* p_ = nullptr;
    int ld_ = 0;
    int nc_ = 0;
};
