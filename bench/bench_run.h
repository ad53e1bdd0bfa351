// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The one way every bench program runs its benchmarks, whatever the output format.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::bench {

// The CSV reporter is marked deprecated in Google Benchmark 1.7; it is still the one that
// --benchmark_format=csv gives, so it is what this program extends.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

// CSV has one header line for the whole run, and Google Benchmark writes it from the first
// benchmark reported: a counter that only a later benchmark has aborts the program. This
// reporter holds every run to the end and writes them all under one header naming every
// counter; a run without one of them leaves its column empty.
class WholeCsvReporter : public benchmark::CSVReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override { m_runs.insert(m_runs.end(), runs.begin(), runs.end()); }
    void Finalize() override
    {
        if (!m_runs.empty())
            benchmark::CSVReporter::ReportRuns(m_runs);
        m_runs.clear();
        benchmark::CSVReporter::Finalize();
    }

private:
    std::vector<Run> m_runs;
};

#pragma GCC diagnostic pop

// The value of a --benchmark_NAME=VALUE flag as the library will read it: the last one given,
// else the BENCHMARK_NAME environment variable, else fallback.
inline std::string benchmarkFlag(int argc, char** argv, std::string_view name, std::string fallback)
{
    std::string env = "BENCHMARK_";
    for (char c : name)
        env += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (const char* value = std::getenv(env.c_str()))
        fallback = value;
    const std::string prefix = "--benchmark_" + std::string(name) + "=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, prefix.size()) == prefix)
            fallback = std::string(arg.substr(prefix.size()));
    }
    return fallback;
}

// Initialize, run every benchmark asked for, shut down: with the CSV reporter above wherever
// CSV is asked for, on the screen or in the --benchmark_out file. 1 for unknown arguments.
inline int runAll(int argc, char** argv)
{
    const bool csvDisplay = benchmarkFlag(argc, argv, "format", "console") == "csv";
    const bool csvFile = !benchmarkFlag(argc, argv, "out", "").empty()
        && benchmarkFlag(argc, argv, "out_format", "json") == "csv";
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    WholeCsvReporter display;
    WholeCsvReporter file;
    benchmark::RunSpecifiedBenchmarks(csvDisplay ? &display : nullptr, csvFile ? &file : nullptr);
    benchmark::Shutdown();
    return 0;
}

} // namespace orvel::bench
