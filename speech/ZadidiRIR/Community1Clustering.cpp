/*
 * Groups per-window speaker embeddings into global clusters. cluster picks the embeddings backed
 * by enough single-speaker frames, labels them with centroidLinkageLabels and passes those labels
 * to vbx as a starting point; the speakers whose priors survive become centroids through
 * weightedCentroids. When the caller's bounds call for another count, kMeansCentroids replaces
 * those centroids. assign then scores the speakers of each window, including those left out of the
 * training set, against the centroids. No state outlives a call, and ties are settled by index or
 * by which comes first, so the same input gives the same labels.
 */
#include "ZadidiRIR/Community1Clustering.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>

namespace ZadidiRIR {

namespace {

// Falls back to the node indices when distances are equal, so the merge order does not depend on
// the order of pushes: (0.5, 1, 4) comes before (0.5, 2, 3). Distances must not be NaN, which
// compares as less than nothing.
bool lessThan(const Community1DistanceCandidate& a, const Community1DistanceCandidate& b) {
    if (a.squaredDistance != b.squaredDistance) return a.squaredDistance < b.squaredDistance;
    if (a.left != b.left) return a.left < b.left;
    return a.right < b.right;
}

// Works in double and scales to length one, so that distances depend on direction alone: between
// unit vectors the squared distance is 2 - 2 cos, from 0 to 4. A zero vector is returned
// unchanged, since dividing by its norm would give NaN.
std::vector<double> unitDouble(const std::vector<float>& v) {
    std::vector<double> out(v.begin(), v.end());
    double sum = 0;
    for (double x : out) sum += x * x;
    const double norm = std::sqrt(sum);
    if (norm > 0) {
        for (double& x : out) x /= norm;
    }
    return out;
}

// No root is taken, so any limit it is compared with must be squared as well. If the lengths
// differ, only the shared leading values count.
double squaredDistance(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    double d = 0;
    for (std::size_t i = 0; i < n; ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

}  // namespace

void Community1DistanceHeap::push(const Community1DistanceCandidate& candidate) {
    items_.push_back(candidate);
    std::size_t i = items_.size() - 1;
    // Sifts the new item up until its parent is not larger. The parent of item i sits at (i - 1) /
    // 2, so item 4 is checked against item 1 and then item 0.
    while (i > 0) {
        const std::size_t parent = (i - 1) / 2;
        if (!lessThan(items_[i], items_[parent])) break;
        std::swap(items_[i], items_[parent]);
        i = parent;
    }
}

std::optional<Community1DistanceCandidate> Community1DistanceHeap::pop() {
    if (items_.empty()) return std::nullopt;
    const Community1DistanceCandidate root = items_.front();
    // The last item fills the gap at the root, which keeps the array dense, and then sinks until
    // neither child is smaller. With a single item this copies it onto itself and leaves the heap
    // empty.
    items_.front() = items_.back();
    items_.pop_back();
    std::size_t i = 0;
    for (;;) {
        const std::size_t left = 2 * i + 1, right = 2 * i + 2;
        if (left >= items_.size()) break;
        std::size_t child = left;
        // The smaller child has to move up; the larger one would become the parent of a smaller
        // sibling and break the heap order.
        if (right < items_.size() && lessThan(items_[right], items_[left])) child = right;
        if (!lessThan(items_[child], items_[i])) break;
        std::swap(items_[child], items_[i]);
        i = child;
    }
    return root;
}

namespace Community1Clustering {

std::vector<double> softmax(const std::vector<double>& values) {
    if (values.empty()) return {};
    // Subtracting the maximum makes the largest exponent 0, so exp cannot overflow and the sum is
    // at least 1: {1000, 1000} gives {0.5, 0.5} instead of inf / inf.
    const double m = *std::max_element(values.begin(), values.end());
    std::vector<double> out(values.size());
    double sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) sum += out[i] = std::exp(values[i] - m);
    for (double& v : out) v /= sum;
    return out;
}

// Runs the merges up to a single tree, but joins leaves in a union-find only for merges at or
// below the threshold. The labels are read from the union-find roots, so the tree itself need not
// be walked afterwards.
std::vector<std::int64_t> centroidLinkageLabels(const std::vector<std::vector<float>>& embeddings,
                                                float threshold) {
    const std::size_t n = embeddings.size();
    if (n < 2) return {0};
    std::vector<std::vector<double>> x;
    for (const auto& e : embeddings) x.push_back(unitDouble(e));
    // Leaves are nodes 0 to n - 1 and merge s creates node n + s. Four leaves therefore use nodes
    // 0 to 3 and their three merges nodes 4 to 6.
    const std::size_t m = 2 * n - 1;
    std::vector<double> size(m, 0), height(m, 0);
    std::vector<std::size_t> representative(m, 0), parent(n);
    std::vector<bool> active(m, false);
    for (std::size_t i = 0; i < n; ++i) {
        size[i] = 1;
        representative[i] = i;
        active[i] = true;
        parent[i] = i;
    }
    std::vector<double> d(m * m, std::numeric_limits<double>::infinity());
    Community1DistanceHeap heap(n * (n - 1) / 2);
    for (std::size_t l = 0; l < n; ++l) {
        for (std::size_t r = l + 1; r < n; ++r) {
            const double value = squaredDistance(x[l], x[r]);
            d[l * m + r] = d[r * m + l] = value;
            heap.push({value, static_cast<std::int64_t>(l), static_cast<std::int64_t>(r)});
        }
    }
    // Finds the root, then points the nodes on the path straight at it to keep later lookups
    // short. parent covers leaves only, so a merged node is looked up through its representative
    // leaf.
    const std::function<std::size_t(std::size_t)> find = [&](std::size_t leaf) {
        std::size_t root = leaf;
        while (parent[root] != root) root = parent[root];
        while (parent[leaf] != root) {
            const std::size_t next = parent[leaf];
            parent[leaf] = root;
            leaf = next;
        }
        return root;
    };
    // The heap holds squared distances, so the threshold is squared too: 0.5 becomes a cut of
    // 0.25.
    const double cut = static_cast<double>(threshold) * static_cast<double>(threshold);
    for (std::size_t s = 0; s + 1 < n; ++s) {
        std::optional<Community1DistanceCandidate> next;
        // Pairs of retired nodes stay in the heap after a merge; they are discarded here, as soon
        // as one side is found inactive.
        while ((next = heap.pop())) {
            if (active[static_cast<std::size_t>(next->left)] &&
                active[static_cast<std::size_t>(next->right)]) {
                break;
            }
        }
        if (!next) break;
        const double distance = next->squaredDistance;
        const auto c = static_cast<std::size_t>(next->left);
        const auto b = static_cast<std::size_t>(next->right);
        const std::size_t a = n + s;
        size[a] = size[c] + size[b];
        representative[a] = representative[c];
        // A merged centroid can lie closer to a third node than its two parts were to each other,
        // so distances may fall from one merge to the next. Taking the maximum with both
        // children's heights keeps a merge from passing the cut when one beneath it did not.
        height[a] = std::max({height[c], height[b], distance});
        if (height[a] <= cut) {
            const std::size_t rc = find(representative[c]);
            const std::size_t rb = find(representative[b]);
            if (rc != rb) parent[rb] = rc;
        }
        const double total = size[c] + size[b];
        for (std::size_t i = 0; i < a; ++i) {
            if (!active[i] || i == c || i == b) continue;
            // Lance-Williams update: yields the squared distance from the merged centroid to node
            // i without computing the centroid. For single points at 0 and 2 and i at 4 it is 0.5
            // * 16 + 0.5 * 4 - 0.25 * 4 = 9, the squared distance from 1 to 4.
            double value = (size[c] / total) * d[c * m + i] + (size[b] / total) * d[b * m + i] -
                           (size[c] * size[b] / (total * total)) * distance;
            // Rounding can push a distance near zero below it. The negated test also catches NaN,
            // which the heap could not order.
            if (!(value >= 0)) value = 0;
            d[a * m + i] = d[i * m + a] = value;
            // The new node has the highest index so far, so i goes on the left to keep left below
            // right.
            heap.push({value, static_cast<std::int64_t>(i), static_cast<std::int64_t>(a)});
        }
        active[c] = active[b] = false;
        active[a] = true;
    }
    // Roots are arbitrary leaf numbers. Renumbering them without gaps matters because vbx sizes
    // its speaker count from the largest label: roots 5, 5, 2 become 0, 0, 1.
    std::map<std::size_t, std::int64_t> labelOfRoot;
    std::vector<std::int64_t> labels;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t root = find(i);
        auto found = labelOfRoot.find(root);
        if (found == labelOfRoot.end()) {
            found = labelOfRoot.emplace(root, static_cast<std::int64_t>(labelOfRoot.size())).first;
        }
        labels.push_back(found->second);
    }
    return labels;
}

// Alternates between estimating each speaker from the responsibilities and recomputing the
// responsibilities from those estimates. The speaker count is fixed by the initial labels; a
// surplus speaker is not removed here but can lose its prior, by which cluster then drops it.
Community1VBxResult vbx(const std::vector<std::int64_t>& initialLabels,
                        const std::vector<std::vector<double>>& x, const std::vector<double>& phi,
                        const Community1Config& config) {
    const double fa = config.fa, fb = config.fb, r = fa / fb;
    const double smoothing = config.initialSmoothing, epsilon = config.convergenceEpsilon;
    std::int64_t largest = -1;
    for (std::int64_t label : initialLabels) largest = std::max(largest, label);
    const std::size_t k = initialLabels.empty() ? 1 : static_cast<std::size_t>(largest + 1);
    const std::size_t n = x.size();
    const std::size_t p = phi.size();
    std::vector<std::vector<double>> gamma(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> row(k, 0.0);
        // Softens the hard label so that later passes can move a row to another speaker. With two
        // speakers and a smoothing of 2, label 0 gives about {0.88, 0.12}; a missing or negative
        // label leaves the row uniform.
        if (i < initialLabels.size() && initialLabels[i] >= 0) {
            row[static_cast<std::size_t>(initialLabels[i])] = smoothing;
        }
        gamma[i] = softmax(row);
    }
    std::vector<double> pi(k, 1.0 / static_cast<double>(k));
    std::vector<std::vector<double>> rho(n, std::vector<double>(p, 0.0));
    std::vector<double> g(n);
    for (std::size_t i = 0; i < n; ++i) {
        double squares = 0;
        for (double v : x[i]) squares += v * v;
        for (std::size_t dd = 0; dd < std::min(p, x[i].size()); ++dd) {
            rho[i][dd] = x[i][dd] * std::sqrt(phi[dd]);
        }
        // This term is the same for every speaker, so it cancels out of the responsibilities and
        // matters only for the bound that ends the loop.
        g[i] = -0.5 * (static_cast<double>(p) * 1.8378770664093453 + squares);
    }
    std::vector<std::vector<double>> invL(k, std::vector<double>(p)),
        alpha(k, std::vector<double>(p));
    double previous = 0;
    for (std::int64_t t = 0; t < config.maxIterations; ++t) {
        for (std::size_t s = 0; s < k; ++s) {
            double ns = 0;
            for (std::size_t i = 0; i < n; ++i) ns += gamma[i][s];
            for (std::size_t dd = 0; dd < p; ++dd) {
                // Variance and, below, mean of the speaker's position in this dimension. With ns =
                // 0 they fall back to 1 and 0; with r = 1, phi = 1 and ns = 3 the variance shrinks
                // to 1 / 4.
                invL[s][dd] = 1.0 / (r * ns * phi[dd] + 1.0);
                double sum = 0;
                for (std::size_t i = 0; i < n; ++i) sum += gamma[i][s] * rho[i][dd];
                alpha[s][dd] = r * invL[s][dd] * sum;
            }
        }
        std::vector<double> lse(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::vector<double> logp(k);
            for (std::size_t s = 0; s < k; ++s) {
                double dot = 0, penalty = 0;
                for (std::size_t dd = 0; dd < p; ++dd) {
                    dot += rho[i][dd] * alpha[s][dd];
                    // Variance plus squared mean is the expected square of the position, so an
                    // uncertain speaker is penalised as well as one far from the origin.
                    penalty += (invL[s][dd] + alpha[s][dd] * alpha[s][dd]) * phi[dd];
                }
                // The small constant keeps the logarithm finite when a speaker's prior has fallen
                // to zero.
                logp[s] = fa * (dot - 0.5 * penalty + g[i]) + std::log(pi[s] + 1e-8);
            }
            // Log-sum-exp around the largest term. Taking exp of strongly negative scores directly
            // could underflow to 0 for every speaker and leave nothing to divide by; subtracting
            // lse in the log domain makes the row sum to 1.
            const double m = *std::max_element(logp.begin(), logp.end());
            double sum = 0;
            for (double v : logp) sum += std::exp(v - m);
            lse[i] = m + std::log(sum);
            for (std::size_t s = 0; s < k; ++s) gamma[i][s] = std::exp(logp[s] - lse[i]);
        }
        double total = 0;
        for (std::size_t s = 0; s < k; ++s) {
            pi[s] = 0;
            for (std::size_t i = 0; i < n; ++i) pi[s] += gamma[i][s];
            total += pi[s];
        }
        // Each row contributes a total of 1, so this turns the sums into each speaker's share of
        // the rows.
        for (double& v : pi) v /= total;
        double elbo = 0;
        for (double v : lse) elbo += v;
        double regulariser = 0;
        for (std::size_t s = 0; s < k; ++s) {
            for (std::size_t dd = 0; dd < p; ++dd) {
                regulariser +=
                    std::log(invL[s][dd]) - invL[s][dd] - alpha[s][dd] * alpha[s][dd] + 1;
            }
        }
        elbo += fb * 0.5 * regulariser;
        // The first pass has no earlier bound to compare with, as previous is only a placeholder
        // then. A falling bound also ends the loop. By now gamma and pi both hold this pass's
        // values, so they match each other.
        if (t > 0 && elbo - previous < epsilon) break;
        previous = elbo;
    }
    return {gamma, pi};
}

// Averages the embeddings as given, not their unit or PLDA forms, because assign compares
// centroids with raw embeddings. Needs a responsibility row per embedding. The output follows the
// order of retained: with retained {0, 3}, VBx speaker 3 becomes centroid 1.
std::vector<std::vector<float>> weightedCentroids(
    const std::vector<std::vector<float>>& embeddings,
    const std::vector<std::vector<double>>& responsibilities,
    const std::vector<std::size_t>& retained) {
    std::vector<std::vector<float>> out;
    const std::size_t dim = embeddings.empty() ? 0 : embeddings[0].size();
    for (std::size_t k : retained) {
        std::vector<double> sum(dim, 0.0);
        double weight = 0;
        for (std::size_t i = 0; i < embeddings.size(); ++i) {
            const double r = responsibilities[i][k];
            for (std::size_t j = 0; j < dim && j < embeddings[i].size(); ++j) {
                sum[j] += r * embeddings[i][j];
            }
            weight += r;
        }
        // Keeps the division defined for a speaker that holds practically no weight.
        if (weight <= 1e-12) weight = 1e-12;
        std::vector<float> centroid(dim);
        for (std::size_t j = 0; j < dim; ++j) centroid[j] = static_cast<float>(sum[j] / weight);
        out.push_back(std::move(centroid));
    }
    return out;
}

// Clusters by direction on unit vectors but returns means of the raw embeddings. Seeding uses no
// random numbers: it starts at the first embedding and keeps adding the one farthest from its
// nearest center.
std::vector<std::vector<float>> kMeansCentroids(const std::vector<std::vector<float>>& embeddings,
                                                std::size_t count) {
    const std::size_t n = embeddings.size();
    if (n == 0 || count == 0) return {};
    std::vector<std::vector<double>> x;
    for (const auto& e : embeddings) x.push_back(unitDouble(e));
    std::vector<std::vector<double>> centers{x[0]};
    while (centers.size() < count) {
        double farthest = -1;
        std::size_t pick = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double nearest = std::numeric_limits<double>::infinity();
            for (const auto& c : centers) nearest = std::min(nearest, squaredDistance(x[i], c));
            // Starting from -1 lets a distance of 0 win, so a pick is made even when every point
            // already coincides with a center. The strict comparison keeps the lowest index on
            // ties.
            if (nearest > farthest) {
                farthest = nearest;
                pick = i;
            }
        }
        centers.push_back(x[pick]);
    }
    std::vector<std::size_t> assignment(n, 0);
    for (int iteration = 0; iteration < 100; ++iteration) {
        bool changed = false;
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t best = 0;
            double bestDistance = squaredDistance(x[i], centers[0]);
            for (std::size_t c = 1; c < centers.size(); ++c) {
                const double value = squaredDistance(x[i], centers[c]);
                if (value < bestDistance) {
                    bestDistance = value;
                    best = c;
                }
            }
            if (best != assignment[i]) changed = true;
            assignment[i] = best;
        }
        // All points start in cluster 0, so if the first pass leaves them there the loop ends
        // without moving a center.
        if (!changed) break;
        for (std::size_t c = 0; c < centers.size(); ++c) {
            std::vector<double> mean(x[0].size(), 0.0);
            std::size_t members = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (assignment[i] != c) continue;
                ++members;
                for (std::size_t j = 0; j < mean.size() && j < x[i].size(); ++j) mean[j] += x[i][j];
            }
            // A center without members stays where it is, as there is no mean to move it to.
            if (members == 0) continue;
            for (double& v : mean) v /= static_cast<double>(members);
            centers[c] = std::move(mean);
        }
    }
    std::vector<std::vector<float>> out;
    for (std::size_t c = 0; c < count; ++c) {
        std::vector<float> sum(embeddings[0].size(), 0.0f);
        std::size_t members = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (assignment[i] != c) continue;
            ++members;
            for (std::size_t j = 0; j < sum.size() && j < embeddings[i].size(); ++j) {
                sum[j] += embeddings[i][j];
            }
        }
        // Duplicate embeddings can produce identical seeds, and ties go to the lower center, which
        // leaves the later one empty. An input embedding stands in, so that exactly count
        // centroids come back.
        if (members == 0) {
            out.push_back(embeddings[c % n]);
            continue;
        }
        for (float& v : sum) v /= static_cast<float>(members);
        out.push_back(std::move(sum));
    }
    return out;
}

// Tries every valid assignment by depth-first search, so its cost climbs steeply with the number
// of rows and columns; assign passes only one row per local speaker. Scores should be finite,
// since a NaN total never beats bestSum.
std::vector<std::int64_t> constrainedArgmax(const std::vector<std::vector<double>>& scores) {
    const std::size_t rows = scores.size();
    if (rows == 0) return {};
    const std::size_t columns = scores[0].size();
    std::vector<std::int64_t> best(rows, -2);
    if (columns == 0) return best;
    const std::size_t target = std::min(rows, columns);
    double bestSum = -std::numeric_limits<double>::infinity();
    std::vector<std::int64_t> current(rows, -2);
    std::vector<bool> used(columns, false);
    const std::function<void(std::size_t, std::size_t, double)> search =
        [&](std::size_t row, std::size_t assigned, double sum) {
            if (row == rows) {
                if (assigned == target && sum > bestSum) {
                    bestSum = sum;
                    best = current;
                }
                return;
            }
            // A row may be skipped only if the rows after it can still reach the target. With 3
            // rows and 2 columns, row 0 may be skipped (2 >= 2), but then row 1 may not (1 >= 2
            // fails). Skipping is tried first, which decides ties.
            if (rows - row - 1 >= target - assigned) {
                current[row] = -2;
                search(row + 1, assigned, sum);
            }
            if (assigned == target) return;
            for (std::size_t c = 0; c < columns; ++c) {
                if (used[c]) continue;
                used[c] = true;
                current[row] = static_cast<std::int64_t>(c);
                search(row + 1, assigned + 1, sum + scores[row][c]);
                used[c] = false;
            }
            current[row] = -2;
        };
    search(0, 0, 0.0);
    return best;
}

// Scores each local speaker against each centroid, replaces unusable scores, then picks labels per
// window. With constrained set, two speakers of one window cannot share a cluster; otherwise each
// takes its best one independently.
std::vector<std::vector<std::int64_t>> assign(
    const std::vector<std::vector<std::vector<float>>>& embeddings,
    const std::vector<std::vector<std::vector<float>>>& segmentations,
    const std::vector<std::vector<float>>& centroids, bool constrained) {
    const auto speakers = static_cast<std::size_t>(Community1Config::localSpeakers);
    std::vector<std::vector<std::int64_t>> out;
    for (std::size_t w = 0; w < embeddings.size(); ++w) {
        if (centroids.empty()) {
            out.emplace_back(speakers, -2);
            continue;
        }
        std::vector<std::vector<double>> scores(speakers, std::vector<double>(centroids.size()));
        double low = std::numeric_limits<double>::infinity();
        for (std::size_t s = 0; s < speakers; ++s) {
            const std::vector<float>* e = s < embeddings[w].size() ? &embeddings[w][s] : nullptr;
            for (std::size_t c = 0; c < centroids.size(); ++c) {
                double dot = 0, ee = 0, cc = 0;
                const std::size_t shared = e ? std::min(e->size(), centroids[c].size()) : 0;
                for (std::size_t j = 0; j < shared; ++j) {
                    dot += static_cast<double>((*e)[j]) * centroids[c][j];
                    ee += static_cast<double>((*e)[j]) * (*e)[j];
                    cc += static_cast<double>(centroids[c][j]) * centroids[c][j];
                }
                // The score is the cosine plus 1, from 0 to 2, so a cosine of 0.5 gives 1.5. A
                // missing or zero vector has no direction and is marked NaN, which keeps it out of
                // low.
                const double root = std::sqrt(ee * cc);
                const double score =
                    root > 0 ? (dot / root - 1.0) + 2.0 : std::numeric_limits<double>::quiet_NaN();
                scores[s][c] = score;
                if (std::isfinite(score)) low = std::min(low, score);
            }
        }
        if (!std::isfinite(low)) low = -1;
        for (std::size_t s = 0; s < speakers; ++s) {
            bool silent = true;
            if (w < segmentations.size()) {
                for (const std::vector<float>& frame : segmentations[w]) {
                    if (s < frame.size() && frame[s] != 0) {
                        silent = false;
                        break;
                    }
                }
            }
            // Silent speakers drop a full point below the window's lowest real score, so the
            // constrained search leaves them out first when there are fewer clusters than
            // speakers. The order matters: the silent score is already finite when the second test
            // fills the remaining gaps with low.
            for (double& score : scores[s]) {
                if (silent) score = low - 1;
                if (!std::isfinite(score)) score = low;
            }
        }
        if (constrained) {
            out.push_back(constrainedArgmax(scores));
            continue;
        }
        std::vector<std::int64_t> labels;
        for (const std::vector<double>& row : scores) {
            // Ties go to the lowest index. A silent speaker has equal scores throughout and so
            // gets label 0 here; the label alone does not show that someone spoke.
            std::size_t best = 0;
            for (std::size_t c = 1; c < row.size(); ++c) {
                if (row[c] > row[best]) best = c;
            }
            labels.push_back(static_cast<std::int64_t>(best));
        }
        out.push_back(std::move(labels));
    }
    return out;
}

Community1ClusterResult cluster(const std::vector<std::vector<std::vector<float>>>& embeddings,
                                const std::vector<std::vector<std::vector<float>>>& segmentations,
                                const Community1PLDA& plda, const Community1Config& config,
                                const Community1SpeakerBounds& bounds) {
    if (embeddings.size() != segmentations.size()) {
        throw Community1Error::inference("clustering",
                                         "embedding and segmentation chunk counts differ");
    }
    bounds.validate();
    const auto frames = static_cast<std::size_t>(Community1Config::framesPerChunk);
    // The requirement is a share of the full chunk length, even for a window with fewer frames: a
    // ratio of 0.2 over 100 frames asks for 20.
    const float needed = config.minimumActiveRatio * static_cast<float>(frames);
    std::vector<std::vector<float>> training;
    for (std::size_t w = 0; w < embeddings.size(); ++w) {
        for (std::size_t s = 0; s < static_cast<std::size_t>(Community1Config::localSpeakers);
             ++s) {
            if (s >= embeddings[w].size()) continue;
            std::size_t clean = 0;
            const auto& window = segmentations[w];
            for (std::size_t f = 0; f < std::min(frames, window.size()); ++f) {
                const std::vector<float>& v = window[f];
                if (v.size() < 3) continue;
                const float sum = (v[0] + v[1]) + v[2];
                // Counts frames where this speaker is active alone. The exact comparison suits
                // activities of 0 and 1: {0, 1, 0} counts for speaker 1, while {1, 1, 0} sums to 2
                // and counts for nobody.
                if (sum == 1.0f && v[s] > 0) ++clean;
            }
            const std::vector<float>& e = embeddings[w][s];
            const bool finite =
                std::all_of(e.begin(), e.end(), [](float v) { return std::isfinite(v); });
            if (finite && needed <= static_cast<float>(clean)) training.push_back(e);
        }
    }
    // Has to come before the linkage, which allocates its quadratic matrix at once.
    if (training.size() > maxTrainingEmbeddings) {
        throw Community1Error::inference("clustering",
                                         std::to_string(training.size()) +
                                             " training embeddings exceed the limit of " +
                                             std::to_string(maxTrainingEmbeddings));
    }
    if (training.empty()) {
        return {std::vector<std::vector<std::int64_t>>(
                    embeddings.size(),
                    std::vector<std::int64_t>(
                        static_cast<std::size_t>(Community1Config::localSpeakers), -2)),
                {}};
    }
    std::vector<std::vector<float>> centroids;
    if (training.size() == 1) {
        centroids = {training[0]};
    } else {
        const std::vector<std::int64_t> labels =
            centroidLinkageLabels(training, config.clusteringThreshold);
        const std::vector<std::vector<double>> features = plda.transform(training);
        const std::vector<double> phi(plda.phi.begin(), plda.phi.end());
        const Community1VBxResult result = vbx(labels, features, phi, config);
        std::vector<std::size_t> kept;
        const double cutoff = config.speakerPriorCutoff;
        for (std::size_t k = 0; k < result.priors.size(); ++k) {
            if (result.priors[k] > cutoff) kept.push_back(k);
        }
        // If no prior passes the cutoff, the strongest speaker is kept, so there is at least one
        // centroid to assign to.
        if (kept.empty()) {
            kept.push_back(static_cast<std::size_t>(
                std::max_element(result.priors.begin(), result.priors.end()) -
                result.priors.begin()));
        }
        centroids = weightedCentroids(training, result.responsibilities, kept);
    }
    const auto v = static_cast<std::int64_t>(centroids.size());
    const auto trained = static_cast<std::int64_t>(training.size());
    std::int64_t k;
    // The number of training embeddings caps every request. Without an exact count, the count v
    // found by VBx is clamped: with bounds 3 to 5 and 10 embeddings, v = 2 gives 3 and v = 7 gives
    // 5. With only 2 embeddings the cap overrides the minimum and gives 2.
    if (bounds.exact) {
        k = std::min(*bounds.exact, trained);
    } else {
        const std::int64_t cap =
            bounds.maximum && *bounds.maximum < trained ? *bounds.maximum : trained;
        k = std::min(std::max(bounds.minimum, v), cap);
    }
    k = std::max<std::int64_t>(k, 1);
    const bool constrained = k == v;
    // When the settled count equals the one found, the VBx centroids stay and the one-to-one
    // assignment applies, even if the caller asked for that count. Otherwise the centroids are
    // rebuilt from the training embeddings and window speakers may share a cluster.
    if (!constrained) centroids = kMeansCentroids(training, static_cast<std::size_t>(k));
    return {assign(embeddings, segmentations, centroids, constrained), centroids};
}

}  // namespace Community1Clustering

}  // namespace ZadidiRIR
