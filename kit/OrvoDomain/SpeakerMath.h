#pragma once
// Unit-length normalisation and cosine similarity of voice embeddings. Every
// voice comparison in the pipeline goes through these two, so their floors
// and precision are shared behaviour: unusable input gives an absent result
// or a similarity of 0, never an error.

#include <optional>
#include <span>
#include <vector>

namespace OrvoDomain::SpeakerMath {

// Absent for an empty vector, a non-finite element, or a norm (summed in
// single precision) at or below 1e-9.
std::optional<std::vector<float>> normalized(std::span<const float> v);
std::optional<std::vector<float>> normalized(const std::optional<std::vector<float>>& v);

// Accumulated in double; 0 for empty or mismatched lengths, or when the
// denominator is at or below 1e-12.
double cosine(std::span<const float> a, std::span<const float> b);

}  // namespace OrvoDomain::SpeakerMath
