/*
 * Scales voice embeddings to unit length and compares them by angle, so loudness of the vector
 * never counts, only its direction.
 */
#include "OrvoDomain/SpeakerMath.h"

#include <cmath>

namespace OrvoDomain::SpeakerMath {

std::optional<std::vector<float>> normalized(std::span<const float> v) {
    if (v.empty()) return std::nullopt;
    float sum = 0;
    for (float x : v) {
        if (!std::isfinite(x)) return std::nullopt;
        sum += x * x;
    }
    const float norm = std::sqrt(sum);
    // Dividing by a norm this small would blow up rounding noise into a voice. Example: {3, 4} has
    // norm 5 and becomes {0.6, 0.8}.
    if (!(norm > 1e-9f)) return std::nullopt;
    std::vector<float> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i] / norm;
    return out;
}

std::optional<std::vector<float>> normalized(const std::optional<std::vector<float>>& v) {
    if (!v) return std::nullopt;
    return normalized(std::span<const float>(*v));
}

double cosine(std::span<const float> a, std::span<const float> b) {
    if (a.empty() || a.size() != b.size()) return 0;
    double dot = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Widening before multiplying keeps the products from being rounded to float.
        const double x = a[i], y = b[i];
        dot += x * y;
        aa += x * x;
        bb += y * y;
    }
    const double denominator = std::sqrt(aa * bb);
    return denominator > 1e-12 ? dot / denominator : 0;
}

}  // namespace OrvoDomain::SpeakerMath
