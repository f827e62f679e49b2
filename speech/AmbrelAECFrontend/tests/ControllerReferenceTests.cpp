// The transforms against a naive DFT, and one block's controller (features,
// the three recurrent cells, gains and step sizes) against a plain
// double-precision evaluation of the same formulas.
#include "AmbrelAECFrontend/AmbrelAECFrontendCore.h"
#include "EchoScene.h"
#include "TestHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

using namespace AmbrelAECFrontend;
using namespace AmbrelAECFrontend::testing;
using Complex = std::complex<double>;

// Evaluates one bin straight from the definition: sign -1 gives the forward transform and +1 the
// inverse without its 1/n.
Complex naiveBin(const std::vector<float>& re, const std::vector<float>& im, std::size_t k,
                 double sign) {
    const std::size_t n = re.size();
    Complex sum = 0;
    for (std::size_t t = 0; t < n; ++t) {
        // Taking k * t modulo n leaves sine and cosine as they are but keeps the angle within one
        // turn, where it is most precise: for n = 256 and k = t = 100, 10000 becomes 16.
        const double angle = sign * 2 * std::numbers::pi * static_cast<double>((k * t) % n) / n;
        sum += Complex(re[t], im[t]) * Complex(std::cos(angle), std::sin(angle));
    }
    return sum;
}

TEST(AmbrelAECFrontendTransforms, MatchANaiveDFT) {
    for (const std::size_t n : {256u, 32768u}) {
        // Scaled so that bins are of order one and the bound is absolute.
        const float scale = 1.0f / std::sqrt(static_cast<float>(n));
        std::vector<float> re = seededNoise(n, 11, scale), im = seededNoise(n, 12, scale);
        std::vector<float> fr = re, fi = im;
        fftInPlace(fr.data(), fi.data(), n, false);
        std::vector<float> ir = re, ii = im;
        fftInPlace(ir.data(), ii.data(), n, true);
        // Every bin at 256 points; at 32768 a spread of them (each is O(n)).
        const std::size_t stride = n == 256 ? 1 : 97;
        double worstForward = 0, worstInverse = 0;
        for (std::size_t k = 0; k < n; k += stride) {
            worstForward =
                std::max(worstForward, std::abs(naiveBin(re, im, k, -1) - Complex(fr[k], fi[k])));
            // The inverse under test carries 1/n, so the difference is multiplied by n again and
            // held to the forward transform's bound.
            worstInverse = std::max(
                worstInverse,
                std::abs(naiveBin(re, im, k, 1) / double(n) - Complex(ir[k], ii[k])) * double(n));
        }
        EXPECT_LT(worstForward, 1e-5) << n;
        EXPECT_LT(worstInverse, 1e-5) << n;

        // The real transforms: half spectrum forward, back to the samples.
        std::vector<float> halfRe(n / 2 + 1), halfIm(n / 2 + 1), back(n);
        realFFT(re.data(), n, halfRe.data(), halfIm.data());
        for (std::size_t k = 0; k <= n / 2; k += stride) {
            const Complex expected = naiveBin(re, std::vector<float>(n, 0.0f), k, -1);
            EXPECT_LT(std::abs(expected - Complex(halfRe[k], halfIm[k])), 1e-5) << n << " " << k;
        }
        inverseRealFFT(halfRe.data(), halfIm.data(), n, back.data());
        // A sample draws on all bins, so the round trip also covers those the stride skipped.
        for (std::size_t t = 0; t < n; ++t) ASSERT_NEAR(back[t], re[t], 1e-6f) << n << " " << t;
    }
}

double sigmoid(double v) {
    return 1 / (1 + std::exp(-v));
}

// Evaluates the controller's formulas in double precision straight from the flat weight array, as
// the yardstick for the filter's own results. It holds the weights by reference, so the vector
// must outlive it.
struct Reference {
    const std::vector<float>& w;
    const float* tensor(Tensor t) const { return w.data() + tensorOffset(t); }

    void layerNorm(const double* in, double* out, Tensor weight, Tensor bias) const {
        double mean = 0, variance = 0;
        // Just the first six features, the log powers, are normalised, over their own mean and
        // population variance; the four coherences at 6 to 9 pass through unchanged. With six
        // equal inputs the variance is 0, the 1e-5 keeps the division finite and the output is the
        // bias.
        for (int i = 0; i < 6; ++i) mean += in[i] / 6;
        for (int i = 0; i < 6; ++i) variance += (in[i] - mean) * (in[i] - mean) / 6;
        for (int i = 0; i < 6; ++i)
            out[i] =
                (in[i] - mean) / std::sqrt(variance + 1e-5) * tensor(weight)[i] + tensor(bias)[i];
        for (int i = 6; i < 10; ++i) out[i] = in[i];
    }

    // h' of a GRU with the given tensors, gate order reset, update, candidate.
    std::vector<double> gru(const std::vector<double>& x, std::vector<double> h, Tensor wi,
                            Tensor wh, Tensor bi, Tensor bh) const {
        const std::size_t H = h.size();
        // Each matrix stacks its gates by rows: 0 to H - 1 reset, H to 2H - 1 update, 2H to 3H - 1
        // candidate. The bin cell, with H = 16 and 18 inputs, so has 48 * 18 = 864 input weights,
        // 48 * 16 = 768 hidden weights and 48 of each bias, as in tensorSizes.
        auto affine = [&](Tensor m, Tensor b, const std::vector<double>& v, std::size_t row) {
            double sum = tensor(b)[row];
            for (std::size_t j = 0; j < v.size(); ++j) sum += tensor(m)[row * v.size() + j] * v[j];
            return sum;
        };
        std::vector<double> out(H);
        for (std::size_t j = 0; j < H; ++j) {
            const double r = sigmoid(affine(wi, bi, x, j) + affine(wh, bh, h, j));
            const double z = sigmoid(affine(wi, bi, x, H + j) + affine(wh, bh, h, H + j));
            // The reset gate scales the hidden term after its matrix and bias; applied to h before
            // the matrix it would give a different cell.
            const double n =
                std::tanh(affine(wi, bi, x, 2 * H + j) + r * affine(wh, bh, h, 2 * H + j));
            out[j] = (1 - z) * n + z * h[j];
        }
        return out;
    }

    // The gain head over a cell's new state; a cell's four tensors follow
    // its input weights, and the head's bias follows its weights.
    double gain(const std::vector<double>& x, const float* hidden, std::size_t size,
                Tensor inputWeights, Tensor headWeight) const {
        const auto next = [](Tensor t, int by) { return static_cast<Tensor>(t + by); };
        const std::vector<double> h =
            gru(x, std::vector<double>(hidden, hidden + size), inputWeights, next(inputWeights, 1),
                next(inputWeights, 2), next(inputWeights, 3));
        double sum = tensor(next(headWeight, 1))[0];
        for (std::size_t j = 0; j < size; ++j) sum += tensor(headWeight)[j] * h[j];
        // The gain lies between 0 and 2, and a sum of 0 gives 2 * 0.5 = 1, which leaves the step
        // size unscaled.
        return 2 * sigmoid(sum);
    }
};

double coherence(Complex a, Complex b) {
    // The cosine of the phase difference, from -1 to 1; the small term makes it 0 when either bin
    // is 0.
    return (a * std::conj(b)).real() / (std::abs(a) * std::abs(b) + 1e-9);
}

TEST(AmbrelAECFrontendController, GainsAndStepsMatchADoublePrecisionEvaluation) {
    // Random weights let each tensor contribute, so a wrong offset or row order shows; zero
    // weights would give gains of 1 whatever the features.
    std::vector<float> weights = seededNoise(controllerWeightCount, 5, 0.4f);
    const Handle h = makeHandle(weights);
    ASSERT_NE(h, nullptr);
    const EchoScene scene = echoScene(1, 300, 6);
    // Forty blocks in, so that filter, covariance and recurrent states all
    // carry something.
    run(h.get(), scene.microphone, scene.reference, 128, 0, 40 * 128);
    // Processing overwrites the filter, covariance and recurrent states, yet the block's gains are
    // worked out from the old ones, hence the full copy.
    const ambrel_aec_daf before = *h;
    std::vector<float> residual(128), echo(128);
    ASSERT_TRUE(ambrel_aec_daf_process(h.get(), scene.microphone.data() + 40 * 128,
                                       scene.reference.data() + 40 * 128, 128, residual.data(),
                                       echo.data()));
    const Scratch& s = threadScratch();
    const Reference ref{weights};
    constexpr std::size_t K = binCount, P = partitionCount;

    // Step 6 from the spectra the block saw (partition 0 is its new frame).
    std::vector<double> phi(K, 0), meanCov(K, 0);
    for (std::size_t p = 0; p < P; ++p)
        for (std::size_t k = 0; k < K; ++k) {
            phi[k] += std::norm(
                Complex(h->referenceSpectraReal[p * K + k], h->referenceSpectraImag[p * K + k]));
            meanCov[k] += before.stateCovariance[p * K + k] / double(P);
        }

    // Steps 7-8.
    std::vector<std::array<double, 10>> f(K);
    std::array<double, 10> global{};
    for (std::size_t k = 0; k < K; ++k) {
        const Complex x0(s.referenceReal[k], s.referenceImag[k]),
            m(s.microphoneReal[k], s.microphoneImag[k]), e(s.errorReal[k], s.errorImag[k]),
            y(s.echoReal[k], s.echoImag[k]);
        // The order matters, as layerNorm treats the first six apart. The 1e-10 turns a power of
        // zero into -10 rather than minus infinity.
        f[k] = {std::log10(std::norm(x0) + 1e-10),
                std::log10(phi[k] + 1e-10),
                std::log10(std::norm(m) + 1e-10),
                std::log10(std::norm(e) + 1e-10),
                std::log10(std::norm(y) + 1e-10),
                std::log10(meanCov[k] + 1e-10),
                coherence(e, m),
                coherence(m, y),
                coherence(e, y),
                coherence(x0, m)};
        for (int i = 0; i < 10; ++i) global[i] += f[k][i] / double(K);
    }

    // Step 9.
    std::vector<double> in(10);
    ref.layerNorm(global.data(), in.data(), globalNormWeight, globalNormBias);
    // The new global state, not the old, feeds the other two cells within the same block.
    const std::vector<double> g =
        ref.gru(in, std::vector<double>(before.globalHidden.begin(), before.globalHidden.end()),
                globalInputWeights, globalHiddenWeights, globalInputBias, globalHiddenBias);
    for (std::size_t j = 0; j < globalHiddenSize; ++j) EXPECT_NEAR(h->globalHidden[j], g[j], 1e-5);

    // Step 10.
    std::vector<double> binGain(K);
    for (std::size_t k = 0; k < K; ++k) {
        std::vector<double> x(18);
        ref.layerNorm(f[k].data(), x.data(), binNormWeight, binNormBias);
        std::copy(g.begin(), g.end(), x.begin() + 10);
        // The bins share one set of weights but keep 16 hidden values each, hence the offset by k.
        binGain[k] = ref.gain(x, before.binHidden.data() + k * binHiddenSize, binHiddenSize,
                              binInputWeights, binHeadWeight);
        EXPECT_NEAR(s.binGain[k], binGain[k], 1e-4) << k;
    }

    // Step 11.
    std::vector<double> partitionGain(P);
    for (std::size_t p = 0; p < P; ++p) {
        double wPower = 0, cov = 0;
        for (std::size_t k = 0; k < K; ++k) {
            wPower +=
                std::norm(Complex(before.filterReal[p * K + k], before.filterImag[p * K + k]));
            cov += before.stateCovariance[p * K + k];
        }
        const double a = std::log10(wPower / K + 1e-10), b = std::log10(cov / K + 1e-10);
        const double mean = (a + b) / 2;
        // Normalising just two values gives about +1 and -1 whenever they differ clearly: a = -2
        // and b = -4 have mean -3 and deviation 1.
        const double sd = std::sqrt(((a - mean) * (a - mean) + (b - mean) * (b - mean)) / 2 + 1e-5);
        std::vector<double> x(10);
        x[0] =
            (a - mean) / sd * ref.tensor(partitionNormWeight)[0] + ref.tensor(partitionNormBias)[0];
        x[1] =
            (b - mean) / sd * ref.tensor(partitionNormWeight)[1] + ref.tensor(partitionNormBias)[1];
        std::copy(g.begin(), g.end(), x.begin() + 2);
        partitionGain[p] =
            ref.gain(x, before.partitionHidden.data() + p * partitionHiddenSize,
                     partitionHiddenSize, partitionInputWeights, partitionHeadWeight);
        EXPECT_NEAR(s.partitionGain[p], partitionGain[p], 1e-4) << p;
    }

    // Step 12.
    double worstStep = 0, worstCovariance = 0;
    for (std::size_t p = 0; p < P; ++p)
        for (std::size_t k = 0; k < K; ++k) {
            const double S = before.stateCovariance[p * K + k];
            const double e2 = std::norm(Complex(s.errorReal[k], s.errorImag[k]));
            // Without the gains mu * phi stays below 2, as 0.5 * S * phi alone in the denominator
            // would make it exactly 2; gains above 1 can push it past, and the next line cuts it
            // back. With S = 1, phi = 4 and no error the step is 0.5; gains with a product of 1.5
            // make it 0.75, and the cap returns 0.5.
            double mu = S / (e2 / 128 + 0.5 * S * phi[k] + 1e-10) * binGain[k] * partitionGain[p];
            if (mu * phi[k] > 2) mu = 2 / phi[k];
            const double w2 =
                std::norm(Complex(before.filterReal[p * K + k], before.filterImag[p * K + k]));
            // At the cap the inner max gives 0 and just the filter's own power rebuilds the
            // covariance; where that is zero too, the floor of 1e-7 stands.
            const double covariance =
                std::max(0.998001 * std::max(0.0, 1 - 0.5 * mu * phi[k]) * S + 0.001998961 * w2,
                         double(minimumCovariance));
            // The error is relative because an absolute bound would let a wrong but tiny value
            // pass. The division is defined, as the covariance floor and the sigmoid gains keep mu
            // above 0.
            worstStep = std::max(worstStep, std::abs(s.stepSize[p * K + k] - mu) / mu);
            worstCovariance = std::max(
                worstCovariance, std::abs(h->stateCovariance[p * K + k] - covariance) / covariance);
        }
    EXPECT_LT(worstStep, 1e-3);
    EXPECT_LT(worstCovariance, 1e-3);
}

}  // namespace
