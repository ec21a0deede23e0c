/*
 * Lets a test compare its results with numbers worked out by a Python script: the input goes
 * through a temporary file, and the script's output comes back as rows of doubles.
 */
#pragma once
// Test helpers of the plot tests: Python references, spectrum fixtures.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/shellquote.h"

namespace plotfix {
inline std::string sourceDir() {
    const char* s = std::getenv("ZORVA_SOURCE_DIR");
    return s ? s : ZORVA_SOURCE_DIR;
}

// Runs tests/shell/<script> with /usr/bin/python3 on `input`; the rows of
// numbers it prints.
inline std::vector<std::vector<double>> runPython(const std::string& script,
                                                  const std::string& input) {
    char dir[] = "/tmp/zorva_plot_XXXXXX";
    // mkdtemp writes the name it chose over the X's, which is why dir is a writable array.
    if (!mkdtemp(dir)) return {};
    const std::string in = std::string(dir) + "/in.txt", out = std::string(dir) + "/out.txt";
    {
        std::ofstream f(in);
        f << input;
    }
    const std::string cmd = "/usr/bin/python3 " + shq(sourceDir() + "/tests/shell/" + script) +
                            " < " + shq(in) + " > " + shq(out);
    const int rc = std::system(cmd.c_str());
    std::vector<std::vector<double>> rows;
    // A script that fails gives no rows, just like one that prints nothing, so a caller must check
    // that rows came back.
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
    rmdir(dir);
    return rows;
}
}  // namespace plotfix
