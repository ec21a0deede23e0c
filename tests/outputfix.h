#pragma once
// Recorded outputs: named vectors of numbers that a test compares with a
// fixture file written earlier by the same test.  Used where a change must
// leave results as they were (speed work on the models and fits): the file
// holds what the code computed when it was written, and the test fails on
// any value that moved by more than a few units in the last place of the
// vector's largest value.
//
// ZORVA_WRITE_OUTPUTS=1 in the environment makes the test write the file
// (into the source tree) instead of comparing; do that only on purpose, with
// the code whose results are meant to be kept.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace outputfix {

inline std::string sourceDir() {
    const char* s = std::getenv("ZORVA_SOURCE_DIR");
    return s ? s : ZORVA_SOURCE_DIR;
}

inline bool writing() {
    const char* w = std::getenv("ZORVA_WRITE_OUTPUTS");
    return w && std::string(w) == "1";
}

class Recorded {
public:
    // `file` relative to the source tree.
    explicit Recorded(std::string file) : path_(sourceDir() + "/" + std::move(file)) {
        if (writing()) return;
        std::ifstream f(path_);
        std::string name;
        size_t n = 0;
        while (f >> name >> n) {
            std::vector<double> v(n);
            for (double& x : v) f >> x;
            ref_[name] = v;
        }
    }

    // Compares `v` with the recorded vector `name` (or records it): every
    // value within `ulps` float units of the largest recorded magnitude.
    void check(const std::string& name, const std::vector<double>& v, double ulps = 4.0) {
        if (writing()) {
            out_.emplace_back(name, v);
            return;
        }
        const auto it = ref_.find(name);
        ASSERT_NE(it, ref_.end()) << name << " is not in " << path_;
        const auto& r = it->second;
        ASSERT_EQ(r.size(), v.size()) << name;
        double scale = 0.0;
        for (double x : r) scale = std::fmax(scale, std::fabs(x));
        const double tol = ulps * double(FLT_EPSILON) * (scale > 0.0 ? scale : double(FLT_MIN));
        size_t worst = 0;
        double dev = -1.0;
        for (size_t i = 0; i < r.size(); ++i) {
            const double d = std::isnan(r[i]) && std::isnan(v[i]) ? 0.0 : std::fabs(v[i] - r[i]);
            if (!(d <= dev)) {
                dev = std::isnan(d) ? INFINITY : d;
                worst = i;
            }
        }
        EXPECT_LE(dev, tol) << name << "[" << worst << "]: " << v[worst] << " recorded "
                            << r[worst] << " (scale " << scale << ")";
        ++checked_;
    }

    // Writes the file when recording; otherwise says how many were compared.
    void finish() {
        if (!writing()) {
            EXPECT_GT(checked_, 0) << "nothing compared";
            return;
        }
        std::ofstream f(path_);
        char buf[40];
        for (const auto& [name, v] : out_) {
            f << name << ' ' << v.size() << '\n';
            for (size_t i = 0; i < v.size(); ++i) {
                std::snprintf(buf, sizeof buf, "%.9g", v[i]);
                f << buf << ((i % 8 == 7 || i + 1 == v.size()) ? '\n' : ' ');
            }
        }
        ASSERT_TRUE(f.good()) << "cannot write " << path_;
    }

private:
    std::string path_;
    std::map<std::string, std::vector<double>> ref_;
    std::vector<std::pair<std::string, std::vector<double>>> out_;
    int checked_ = 0;
};

}  // namespace outputfix
