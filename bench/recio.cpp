// Record-file benchmark: reads a 1024-value text spectrum with 10 header
// records (six comment lines, two integer and two real header lines, values
// one per line) and writes it back, through the record layer.  Prints the
// median and the best time of each over repeated runs.
#include "runtime/recio.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
constexpr int kUnit = 3;
constexpr int kN = 1024;

Arr1<FText<72>, 6> comm;
Arr1<int4, 10> ihdr;
Arr1<real, 10> rhdr;
Arr1<real, kN> y;

// BOUND > 0: opened within that many bytes, as the data readers open.
int readSpectrum(const std::string& name, long long bound = 0) {
    int st = bound > 0 ? ioOpenBounded(kUnit, name, bound) : ioOpen(kUnit, name, FileStatus::kOld);
    if (st) return st;
    for (int i = 1; i <= 6 && !st; ++i) st = readFmt(kUnit, "(A)", comm(i));
    if (!st) st = readList(kUnit, ihdr);
    if (!st) st = readList(kUnit, rhdr);
    if (!st) st = readList(kUnit, FView1<real>(y.data(), ihdr(1)));
    int cst = ioClose(kUnit);
    return st ? st : cst;
}

int writeSpectrum(const std::string& name) {
    int st = ioOpen(kUnit, name, FileStatus::kReplace);
    if (st) return st;
    for (int i = 1; i <= 6 && !st; ++i) st = writeFmt(kUnit, "(A)", comm(i));
    if (!st) st = writeList(kUnit, ihdr);
    if (!st) st = writeList(kUnit, rhdr);
    if (!st) st = writeFmt(kUnit, "(E15.6)", FView1<real>(y.data(), ihdr(1)));
    int cst = ioClose(kUnit, st ? CloseMode::kDelete : CloseMode::kKeep);
    return st ? st : cst;
}

template <class F>
void timeIt(const char* what, int reps, F f) {
    std::vector<double> us;
    for (int r = 0; r < reps; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        int st = f();
        auto t1 = std::chrono::steady_clock::now();
        if (st) {
            std::printf("%s failed: status %d\n", what, st);
            std::exit(1);
        }
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    std::printf("%-44s median %8.1f us   best %8.1f us   (target: well under 1000 us)\n", what,
                us[us.size() / 2], us.front());
}
}  // namespace

int main() {
    std::string dir = (std::filesystem::temp_directory_path() / "zorva_bench_XXXXXX").string();
    if (!::mkdtemp(dir.data())) return 1;
    const std::string file = dir + "/spectrum.dat";
    for (int i = 1; i <= 6; ++i)
        comm(i) = "comment line " + std::to_string(i) + " of a benchmark spectrum";
    for (int i = 1; i <= 10; ++i) ihdr(i) = i == 1 ? kN : i * 3;
    for (int i = 1; i <= 10; ++i) rhdr(i) = 1.2345678f * real(i);
    for (int i = 1; i <= kN; ++i)
        y(i) = 1.0f - 0.05f / (1.0f + 0.01f * real((i - 300) * (i - 300))) + 1e-4f * real(i % 7);
    if (writeSpectrum(file)) return 1;

    constexpr int kReps = 300;
    timeIt("read 1024-value text spectrum (10 headers)", kReps, [&] { return readSpectrum(file); });
    timeIt("the same, opened within a bound of 273 KB", kReps,
           [&] { return readSpectrum(file, 273 << 10); });
    timeIt("write it back (temporary file + rename)", kReps, [&] { return writeSpectrum(file); });
    // A sparse file of 4 GB: refused at the bounded open; opened without a
    // bound, its first record is given up at 1 MiB.
    const std::string huge = dir + "/huge.dat";
    { std::FILE* f = std::fopen(huge.c_str(), "wb"); if (f) std::fclose(f); }
    std::filesystem::resize_file(huge, 4ULL << 30);
    timeIt("4 GB sparse file refused at a bounded open", 50, [&] {
        return readSpectrum(huge, 273 << 10) == Io::kTooLarge ? 0 : 1;
    });
    timeIt("4 GB sparse file, unbounded open, first record", 20, [&] {
        return readSpectrum(huge) == Io::kRecordOverflow ? 0 : 1;
    });
    std::filesystem::remove_all(dir);
    return 0;
}
