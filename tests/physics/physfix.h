#pragma once
// Shared helpers of the physics tests: message capture, the shell constants
// the routines read, and a runner for the Python reference scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/partab.h"
#include "physics/fftwrk.h"
#include "physics/origrd.h"
#include "physics/physmsg.h"
#include "blocks/shellblk.h"
#include "tests/shellquote.h"

namespace physfix {

inline std::vector<std::string>& messages() {
    static std::vector<std::string> m;
    return m;
}
inline void record(const char* t) { messages().push_back(t); }

// Constants and switches as the start-up sets them; messages recorded.
inline void setUp() {
    PHYCON.PI = 3.14159265f;
    PHYCON.WIDDEF = 0.19f;
    PHYCON.DEGRAD = PHYCON.PI / 180.0f;
    PHYCON.BOHRM = 0.0466872f;
    PHYCON.BOLTZ = 0.695028f;
    SWITCH.DIAG4 = 1;
    FITCTL.MODEL() = 1;
    messages().clear();
    physSetMessageHandler(record);
    physRearmMessages();
}

inline std::string sourceDir() {
    const char* s = std::getenv("ZORVA_SOURCE_DIR");
    return s ? s : ZORVA_SOURCE_DIR;
}

// Runs tests/physics/<script> with /usr/bin/python3, feeding `input`; returns
// the rows of numbers it prints.
inline std::vector<std::vector<double>> runPython(const std::string& script,
                                                  const std::string& input) {
    char dir[] = "/tmp/zorva_phys_XXXXXX";
    if (!mkdtemp(dir)) return {};
    const std::string in = std::string(dir) + "/in.txt", out = std::string(dir) + "/out.txt";
    {
        std::ofstream f(in);
        f << input;
    }
    const std::string cmd = "/usr/bin/python3 " + shq(sourceDir() + "/tests/physics/" + script) +
                            " < " + shq(in) + " > " + shq(out);
    const int rc = std::system(cmd.c_str());
    std::vector<std::vector<double>> rows;
    if (rc == 0) {
        std::ifstream f(out);
        std::string line;
        while (std::getline(f, line)) {
            std::istringstream ss(line);
            std::vector<double> r;
            double x;
            while (ss >> x) r.push_back(x);
            if (!r.empty()) rows.push_back(r);
        }
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(dir);
    return rows;
}

}  // namespace physfix
