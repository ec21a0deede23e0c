// Every HP-GL file the graphics fuzz target writes is read by hp2xx: the
// target's seeds and a fixed set of generated programs (raw float operands,
// HP-GL with and without native fills) are run through the target itself
// and each file it wrote is rendered.
#define LLVMFuzzerTestOneInput fuzzGraphicsPrimitives
#include "fuzz/graphics_primitives.cpp"
#undef LLVMFuzzerTestOneInput

#include <random>

#include "hcfixture.h"

namespace {

// A program for the target: driver byte, then commands with operands drawn
// from values that once broke readers (tiny sizes, far co-ordinates, zero,
// non-finite) mixed with plain ones.
std::vector<std::uint8_t> program(std::mt19937& rng) {
    static const float kValues[] = {0.0f,    0.5f,   1.0f,    -1.0f,  1e-30f, 1e-6f,   0.001f,
                                    2.0f,    1e8f,   -1e9f,   3e9f,   1e30f,  -1e30f,  65535.0f,
                                    0.25f,   0.75f,  1e-3f,   -0.5f,  1e20f,  1.5e9f};
    std::vector<std::uint8_t> p;
    p.push_back(std::uint8_t(2 + rng() % 2));  // HP-GL, plain or with native fills
    const int steps = 4 + int(rng() % 40);
    for (int s = 0; s < steps; ++s) {
        p.push_back(std::uint8_t(rng() % 24));
        for (int k = 0; k < 12; ++k) {
            float v;
            const unsigned r = rng() % 10;
            if (r < 6) {
                v = kValues[rng() % std::size(kValues)];
            } else if (r < 9) {
                v = float(rng() % 2000) / 1000.0f - 0.5f;
            } else {
                const std::uint32_t bits = std::uint32_t(rng());
                std::memcpy(&v, &bits, 4);
            }
            std::uint8_t b[4];
            std::memcpy(b, &v, 4);
            p.insert(p.end(), b, b + 4);
            p.push_back(std::uint8_t(rng()));
        }
    }
    return p;
}

}  // namespace

TEST(FuzzHpgl, Hp2xxReadsEveryFileTheGraphicsFuzzTargetWrites) {
    TempDirEnv env;
    const fs::path keep = env.dir() / "kept";
    fs::create_directory(keep);
    ::setenv("ZORVA_FUZZ_KEEP_HPGL", keep.c_str(), 1);
    // the target's own plot directory goes inside this test's directory
    const char* old_tmpdir = std::getenv("TMPDIR");
    const std::string kept_tmpdir = old_tmpdir ? old_tmpdir : "";
    ::setenv("TMPDIR", env.dir().c_str(), 1);
    // the target's seeds, with the HP-GL drivers chosen
    const fs::path seeds = fs::path(sourceDir()) / "tests/fuzz/corpus/graphics_primitives";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(seeds, ec)) {
        std::string bytes = readFile(e.path());
        if (bytes.empty()) continue;
        for (std::uint8_t d : {2, 3}) {
            bytes[0] = char(d);
            fuzzGraphicsPrimitives(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size());
        }
    }
    std::mt19937 rng(27);
    for (int i = 0; i < 60; ++i) {
        const std::vector<std::uint8_t> p = program(rng);
        fuzzGraphicsPrimitives(p.data(), p.size());
    }
    ::unsetenv("ZORVA_FUZZ_KEEP_HPGL");
    if (old_tmpdir)
        ::setenv("TMPDIR", kept_tmpdir.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    resetGraphics();
    int files = 0, with_size = 0;
    for (const auto& e : fs::directory_iterator(keep)) {
        ++files;
        const std::string text = readFile(e.path());
        if (text.find("SR") != std::string::npos) ++with_size;
        EXPECT_EQ(text.find("SR0.00"), std::string::npos) << e.path();
        std::string log;
        // The range the files declare (SC0 32760 0 32760) is given to
        // hp2xx: its own autoscaling fails on a picture that is one point.
        const int rc = runCommand("cd " + shq(env.dir().string()) +
                                      " && hp2xx -q -m pbm -x 0 -X 32760 -y 0 -Y 32760 -f out.pbm " +
                                      shq(e.path().string()),
                                  &log);
        EXPECT_EQ(rc, 0) << e.path() << ": " << log;
        EXPECT_EQ(log.find("rror"), std::string::npos) << e.path() << ": " << log;
    }
    EXPECT_GE(files, 60);
    EXPECT_GT(with_size, 0);
}
