// The magnitude spectrum of a power-of-two count of samples (a plain
// radix-2 FFT), and the lowest strong line of it: how the sound tests find
// the fundamental of what they hear.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

// Magnitudes of bins 0 .. n/2 - 1.
inline std::vector<double> SpectrumMagnitudes(std::vector<std::complex<double>> a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; k++, wk *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> magnitude(n / 2);
    for (size_t i = 0; i < n / 2; i++)
        magnitude[i] = std::abs(a[i]);
    return magnitude;
}

// The lowest line (Hz) between lowHz and highHz that is a local peak at
// least `share` as high as the strongest line there, its centre found from
// its neighbours (parabolic fit); 0 when none.
inline double LowestStrongLine(const std::vector<double>& m, double rate, size_t samples, double lowHz,
                               double highHz, double share)
{
    const double binHz = rate / static_cast<double>(samples);
    const size_t first = std::max<size_t>(1, static_cast<size_t>(lowHz / binHz));
    const size_t last = std::min(m.size() - 1, static_cast<size_t>(highHz / binHz));
    const double strongest = *std::max_element(m.begin() + static_cast<long>(first), m.begin() + static_cast<long>(last));
    for (size_t i = first; i < last; i++)
        if (m[i] >= share * strongest && m[i] >= m[i - 1] && m[i] >= m[i + 1]) {
            const double a = m[i - 1], b = m[i], c = m[i + 1];
            const double offset = 0.5 * (a - c) / (a - 2 * b + c);
            return (static_cast<double>(i) + offset) * binHz;
        }
    return 0;
}
