/*
 * Reads six named float tensors from a safetensors image and applies them to speaker embeddings.
 * `load` fetches the file's bytes and passes them to `parse`, which decodes the length-prefixed
 * JSON header and lets `readTensor` check and copy one tensor at a time. `transform` then relies
 * on the sizes checked there and indexes the flat vectors without further tests. It uses five of
 * the tensors; `phi` is read alongside them and left to the caller.
 */
#include "ZadidiRIR/Community1PLDA.h"

#include "AudioCommon/AudioModelError.h"
#include "Files/Files.h"
#include "MLXCommon/WeightLoadingError.h"
#include "ZadidiRIR/Community1Config.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace ZadidiRIR {

namespace {

using nlohmann::json;

// A byte offset with its sign kept apart, so the full unsigned 64-bit range can be held and a
// negative number is still recognised.
struct Offset {
    bool negative = false;
    std::uint64_t value = 0;
};

// Expects a JSON integer, which `readTensor` has checked. Values above INT64_MAX take the unsigned
// branch; converted to a signed type they would turn negative.
Offset offsetOf(const json& value) {
    if (value.is_number_unsigned()) return {false, value.get<std::uint64_t>()};
    const std::int64_t v = value.get<std::int64_t>();
    return v < 0 ? Offset{true, 0} : Offset{false, static_cast<std::uint64_t>(v)};
}

// Returns the tensor as host floats after checking its entry in the header: element type, exact
// shape, then byte range. `data` begins right after the header, and the offsets count from there.
std::vector<float> readTensor(const json& header, std::span<const unsigned char> data,
                              const std::string& name, const std::vector<std::int64_t>& expected) {
    auto entry = header.find(name);
    if (entry == header.end() || !entry->is_object()) {
        throw Community1Error::invalidBundle("PLDA weights are missing '" + name + "'");
    }
    const std::string metadata = "PLDA tensor '" + name + "' metadata is invalid";
    auto dtype = entry->find("dtype");
    auto shape = entry->find("shape");
    auto offsets = entry->find("data_offsets");
    // Floating-point numbers such as 1.0 are refused too, so the later integer conversions do not
    // cut anything off.
    auto integers = [](const json& array) {
        if (!array.is_array()) return false;
        for (const json& v : array) {
            if (!v.is_number_integer()) return false;
        }
        return true;
    };
    if (dtype == entry->end() || !dtype->is_string() || dtype->get<std::string>() != "F32" ||
        shape == entry->end() || !integers(*shape) || offsets == entry->end() ||
        !integers(*offsets) || offsets->size() != 2) {
        throw Community1Error::invalidBundle(metadata);
    }
    std::vector<std::int64_t> found;
    for (const json& v : *shape) {
        // A dimension above INT64_MAX would wrap to a negative number in the conversion below, and
        // the shape error would then report a size the header does not contain.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX) {
            throw Community1Error::invalidBundle(metadata);
        }
        found.push_back(v.get<std::int64_t>());
    }
    if (found != expected) {
        throw Community1Error::invalidBundle("PLDA tensor '" + name + "' has shape " +
                                             MLXCommon::shapeDescription(found) + ", expected " +
                                             MLXCommon::shapeDescription(expected));
    }
    // The count comes from the expected shape, which equals the header's at this point. A [256,
    // 128] tensor has 32768 values and must span exactly 131072 bytes.
    std::uint64_t count = 1;
    for (std::int64_t d : expected) count *= static_cast<std::uint64_t>(d);
    const Offset begin = offsetOf((*offsets)[0]);
    const Offset end = offsetOf((*offsets)[1]);
    // Differences and bounds only, so no sum can wrap around.
    if (begin.negative || end.negative || end.value < begin.value ||
        end.value - begin.value != 4 * count || end.value > data.size()) {
        throw Community1Error::invalidBundle("PLDA tensor '" + name + "' data range is invalid");
    }
    std::vector<float> values(static_cast<std::size_t>(count));
    const unsigned char* bytes = data.data() + begin.value;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Safetensors stores values in little-endian order. Assembling the bits by shifts gives
        // the same result on any host and needs no alignment: bytes 00 00 80 3F become 0x3F800000,
        // which is 1.0.
        const std::uint32_t bits = static_cast<std::uint32_t>(bytes[4 * i]) |
                                   static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 |
                                   static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                                   static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
        // Copying the bits avoids reading an integer through a float pointer, which the language
        // does not allow.
        std::memcpy(&values[i], &bits, sizeof bits);
    }
    return values;
}

// Divides by the Euclidean norm when it is positive.
void normalise(std::vector<double>& v) {
    // Works in place: {3, 4} becomes {0.6, 0.8}. A zero vector stays as it is instead of being
    // divided by 0.
    double sum = 0;
    for (double x : v) sum += x * x;
    const double norm = std::sqrt(sum);
    if (norm > 0) {
        for (double& x : v) x /= norm;
    }
}

}  // namespace

// A failed read is reported as an invalid bundle and names just the file, not its whole path.
Community1PLDA Community1PLDA::load(const std::filesystem::path& file) {
    std::string contents;
    try {
        contents = platform::files::readFile(file);
    } catch (const std::exception& error) {
        throw Community1Error::invalidBundle("could not load " + file.filename().string() + ": " +
                                             AudioCommon::describeError(error));
    }
    return parse(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(contents.data()), contents.size()));
}

Community1PLDA Community1PLDA::parse(std::span<const unsigned char> bytes) {
    // Has to come first: the subtraction of 8 below is unsigned and would wrap for shorter input.
    if (bytes.size() < 8)
        throw Community1Error::invalidBundle("PLDA safetensors header is truncated");
    std::uint64_t n = 0;
    // The first eight bytes hold the header length, lowest byte first, so the loop starts at the
    // last one. Bytes 02 01 followed by six zeros give 1 * 256 + 2 = 258.
    for (int i = 7; i >= 0; --i) n = n << 8 | bytes[static_cast<std::size_t>(i)];
    // Compared by difference, since 8 + n could overflow for a huge n.
    if (n > bytes.size() - 8) {
        throw Community1Error::invalidBundle("PLDA safetensors header length is invalid");
    }
    const auto headerText = bytes.subspan(8, static_cast<std::size_t>(n));
    json header;
    try {
        header = json::parse(headerText.begin(), headerText.end());
    } catch (const json::exception& error) {
        throw Community1Error::invalidBundle(
            std::string("could not decode PLDA safetensors header: ") + error.what());
    }
    if (!header.is_object()) {
        throw Community1Error::invalidBundle("PLDA safetensors header is not an object");
    }
    const auto data = bytes.subspan(8 + static_cast<std::size_t>(n));
    const std::int64_t e = Community1Config::embeddingDimension;
    const std::int64_t p = Community1Config::pldaDimension;
    Community1PLDA plda;
    // A missing or malformed tensor throws from `readTensor`, so the caller gets either all six
    // tensors or an exception.
    plda.xvectorMean1 = readTensor(header, data, "xvector.mean1", {e});
    plda.xvectorMean2 = readTensor(header, data, "xvector.mean2", {p});
    plda.xvectorLDA = readTensor(header, data, "xvector.lda", {e, p});
    plda.pldaMean = readTensor(header, data, "plda.mean", {p});
    plda.pldaTransform = readTensor(header, data, "plda.transform", {p, p});
    plda.phi = readTensor(header, data, "plda.phi", {p});
    return plda;
}

std::vector<std::vector<double>> Community1PLDA::transform(
    const std::vector<std::vector<float>>& embeddings) const {
    const std::size_t e = Community1Config::embeddingDimension;
    const std::size_t p = Community1Config::pldaDimension;
    std::vector<std::vector<double>> features;
    features.reserve(embeddings.size());
    for (const std::vector<float>& x : embeddings) {
        std::vector<double> d(e);
        for (std::size_t k = 0; k < e; ++k) {
            // A short embedding is filled up with zeros before the mean is taken off, so a missing
            // value enters as minus its mean.
            const float value = k < x.size() ? x[k] : 0.0f;
            d[k] = static_cast<double>(value - xvectorMean1[k]);  // subtracted in float
        }
        normalise(d);
        std::vector<double> y(p);
        for (std::size_t i = 0; i < p; ++i) {
            double sum = 0;
            // Multiplies a row vector by the matrix: output i runs down column i, one step of p
            // per input k. The factor 16 scales the unit vector from `normalise` before the second
            // mean is subtracted, so it cannot be moved behind that step.
            for (std::size_t k = 0; k < e; ++k) sum += (16.0 * d[k]) * xvectorLDA[k * p + i];
            y[i] = sum - xvectorMean2[i];
        }
        normalise(y);
        // The vector has this length afterwards, unless it was zero and stayed zero.
        for (double& v : y) v *= 11.313708498984761;
        std::vector<double> f(p);
        for (std::size_t i = 0; i < p; ++i) {
            double sum = 0;
            // Here the output index picks the matrix row, the other way round from the LDA step
            // above; swapping the two would apply the transposed matrix.
            for (std::size_t u = 0; u < p; ++u)
                sum += (y[u] - pldaMean[u]) * pldaTransform[i * p + u];
            f[i] = sum;
        }
        features.push_back(std::move(f));
    }
    return features;
}

}  // namespace ZadidiRIR
