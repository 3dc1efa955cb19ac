#pragma once

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

// Times two pieces of work side by side: round after round, each runs a batch of
// iterations, in the order A B in even rounds and B A in odd ones, so that whatever else
// the machine does falls on both alike. Reports the medians of the per-iteration times
// and the median of the rounds' ratios A/B, with its quartiles.
namespace SideBySide {

using Clock = std::chrono::steady_clock;

inline double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double position = q * double(values.size() - 1);
    const auto below = std::size_t(position);
    const auto above = std::min(below + 1, values.size() - 1);
    return values[below] + (position - double(below)) * (values[above] - values[below]);
}

inline double median(const std::vector<double>& values)
{
    return quantile(values, 0.5);
}

struct Result
{
    std::vector<double> a; // microseconds per iteration, one per round
    std::vector<double> b;
    std::vector<double> ratio; // a / b, one per round
};

// Seconds per iteration of `work`, run `iterations` times.
inline double timeBatch(const std::function<void()>& work, int iterations)
{
    const auto start = Clock::now();
    for (int i = 0; i < iterations; ++i)
        work();
    return std::chrono::duration<double>(Clock::now() - start).count() / iterations;
}

// A batch size that makes one batch of the slower of the two last about `target` seconds.
inline int batchFor(const std::function<void()>& a, const std::function<void()>& b, double target)
{
    const double once = std::max(timeBatch(a, 3), timeBatch(b, 3));
    return std::clamp(int(target / std::max(once, 1e-9)), 1, 100000);
}

inline Result run(const std::function<void()>& a, const std::function<void()>& b, int rounds, int iterations)
{
    Result result;
    for (int round = 0; round < rounds; ++round) {
        double ta = 0;
        double tb = 0;
        if (round % 2 == 0) {
            ta = timeBatch(a, iterations);
            tb = timeBatch(b, iterations);
        } else {
            tb = timeBatch(b, iterations);
            ta = timeBatch(a, iterations);
        }
        result.a.push_back(ta * 1e6);
        result.b.push_back(tb * 1e6);
        result.ratio.push_back(ta / tb);
    }
    return result;
}

inline void printHeader(const char* what, const char* a, const char* b)
{
    std::printf("%s\n%10s %14s %14s %8s %17s %7s %s\n", what, "rows", a, b, "A/B", "A/B quartiles", "rounds",
                "x iterations");
}

inline void printRow(const QString& label, const Result& r, int iterations)
{
    std::printf("%10s %11.1f us %11.1f us %8.3f    [%.3f, %.3f] %7zu x %d\n", qPrintable(label), median(r.a),
                median(r.b), median(r.ratio), quantile(r.ratio, 0.25), quantile(r.ratio, 0.75), r.ratio.size(),
                iterations);
    std::fflush(stdout);
}

} // namespace SideBySide
