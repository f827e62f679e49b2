/*
 * Ranks full-text matches with bm25 inside SQL and gives C++ callers the same arithmetic for
 * queries of one phrase. For a query's first match, documentRank has queryFigures collect the
 * whole-index numbers, which FTS5 then keeps for later rows; each row adds only its phrase counts
 * and its token count. OnePhraseRank reaches the same number in two steps: weight while matches
 * are read, rank once their total is known. Both routes share termWeight and inverseFrequency, so
 * a change to either function moves both together. Nothing is callable from SQL until
 * registerDocumentRank has run on that connection.
 */
#include "OrvoStore/SQLite/DocumentRank.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace OrvoStore::SQLite {
namespace {

// What bm25 works out once per query: the inverse document frequency of
// each phrase and the mean row size.
struct QueryFigures {
    std::vector<double> idf;
    std::vector<double> frequency;  // per phrase, for the current row
    double meanSize = 0;
};

constexpr double k1 = 1.2;
constexpr double b = 0.75;

// bm25's weight of one phrase in a row, as FTS5 writes it.
double termWeight(double f, double D, double meanSize) {
    // A row of mean size with one instance weighs 2.2 / 2.2 = 1, with two 4.4 / 3.2 = 1.375, and
    // with none 0. Regrouping the terms could change the last bit of the result.
    return (f * (k1 + 1.0)) / (f + k1 * (1 - b + b * D / meanSize));
}

// bm25's inverse document frequency of a phrase that `hits` of `rows` match.
double inverseFrequency(sqlite3_int64 rows, sqlite3_int64 hits) {
    double idf = std::log((rows - hits + 0.5) / (hits + 0.5));
    // The logarithm is zero or negative once half the rows or more match: 60 hits in 100 rows give
    // log(40.5 / 60.5). The small positive floor keeps such a match ranking ahead of none.
    if (idf <= 0.0) idf = 1e-6;
    return idf;
}

// xQueryPhrase calls this once per row matching the phrase; `count` is the caller's `hits`, and
// SQLITE_OK lets the walk go on.
int countMatch(const Fts5ExtensionApi*, Fts5Context*, void* count) {
    ++*static_cast<sqlite3_int64*>(count);
    return SQLITE_OK;
}

// The figures as bm25 computes them, in the same order of operations.
int queryFigures(const Fts5ExtensionApi* api, Fts5Context* fts, QueryFigures*& out) {
    // The 0 leaves the figures attached to the query, so later rows find them again and FTS5 still
    // deletes them.
    if (auto* cached = static_cast<QueryFigures*>(api->xGetAuxdata(fts, 0))) {
        out = cached;
        return SQLITE_OK;
    }
    auto figures = std::make_unique<QueryFigures>();
    const int phrases = api->xPhraseCount(fts);
    sqlite3_int64 rows = 0, tokens = 0;
    int rc = api->xRowCount(fts, &rows);
    // Column -1 asks for the total over all columns.
    if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &tokens);
    if (rc == SQLITE_OK)
        figures->meanSize = static_cast<double>(tokens) / static_cast<double>(rows);
    for (int i = 0; rc == SQLITE_OK && i < phrases; ++i) {
        sqlite3_int64 hits = 0;
        rc = api->xQueryPhrase(fts, i, &hits, countMatch);
        if (rc == SQLITE_OK) figures->idf.push_back(inverseFrequency(rows, hits));
    }
    if (rc != SQLITE_OK) return rc;
    figures->frequency.assign(static_cast<std::size_t>(phrases), 0.0);
    out = figures.get();
    // FTS5 owns the figures from here, and deletes them at once if it cannot store them. `out` is
    // then dangling, so callers may use it only on SQLITE_OK.
    return api->xSetAuxdata(fts, figures.release(),
                            [](void* p) { delete static_cast<QueryFigures*>(p); });
}

// The SQLite varint at `at` of `bytes`, or nothing when it runs past them.
std::optional<std::uint64_t> varintAt(std::string_view bytes, std::size_t& at) {
    std::uint64_t value = 0;
    // Eight bytes carry seven bits each, high bit meaning more follow; a ninth gives all its eight
    // bits, 64 in total. The bytes 0x81 0x00 read as 128.
    for (int k = 0; k < 8; ++k) {
        if (at >= bytes.size()) return std::nullopt;
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        value = (value << 7) | (byte & 0x7f);
        if ((byte & 0x80) == 0) return value;
    }
    if (at >= bytes.size()) return std::nullopt;
    return (value << 8) | static_cast<unsigned char>(bytes[at++]);
}

// The sum of the varints from `at` on (one per column).
std::optional<std::int64_t> sumFrom(std::string_view bytes, std::size_t at) {
    std::int64_t total = 0;
    while (at < bytes.size()) {
        const auto value = varintAt(bytes, at);
        if (!value) return std::nullopt;
        total += static_cast<std::int64_t>(*value);
    }
    return total;
}

void documentRank(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context,
                  int argumentCount, sqlite3_value** arguments) {
    QueryFigures* figures = nullptr;
    int rc = queryFigures(api, fts, figures);
    // Each phrase's instances are walked on their own: the list of all
    // instances in order costs FTS5 every phrase for each instance, which
    // grows with the square of the phrases a query repeats.
    for (std::size_t i = 0; rc == SQLITE_OK && i < figures->frequency.size(); ++i) {
        Fts5PhraseIter iter;
        int column = 0, offset = 0;
        double count = 0.0;
        rc = api->xPhraseFirst(fts, static_cast<int>(i), &iter, &column, &offset);
        // The column turns negative after the last instance. A phrase absent from this row, as one
        // side of an OR can be, counts 0 and adds nothing to the score.
        for (; rc == SQLITE_OK && column >= 0; api->xPhraseNext(fts, &iter, &column, &offset))
            count += 1.0;
        figures->frequency[i] = count;
    }
    double D = 0.0;
    if (rc == SQLITE_OK) {
        std::optional<std::int64_t> size;
        if (argumentCount > 0 && sqlite3_value_type(arguments[0]) == SQLITE_BLOB) {
            const void* blob = sqlite3_value_blob(arguments[0]);
            size = documentSize(
                std::string_view(static_cast<const char*>(blob),
                                 static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]))));
        }
        // Reached without a blob argument and also when the blob ends inside a number.
        if (!size) {
            int tokens = 0;
            rc = api->xColumnSize(fts, -1, &tokens);
            size = tokens;
        }
        D = static_cast<double>(*size);
    }
    double score = 0.0;
    for (std::size_t i = 0; rc == SQLITE_OK && i < figures->idf.size(); ++i) {
        score += figures->idf[i] * termWeight(figures->frequency[i], D, figures->meanSize);
    }
    if (rc == SQLITE_OK) {
        // Negated so that better matches are smaller and an ascending sort puts them first.
        sqlite3_result_double(context, -1.0 * score);
    } else {
        sqlite3_result_error_code(context, rc);
    }
}

void instanceCount(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int,
                   sqlite3_value**) {
    if (api->xPhraseCount(fts) != 1) {
        sqlite3_result_null(context);
        return;
    }
    int instances = 0;
    if (const int rc = api->xInstCount(fts, &instances); rc != SQLITE_OK) {
        sqlite3_result_error_code(context, rc);
        return;
    }
    sqlite3_result_int(context, instances);
}

}  // namespace

std::optional<std::int64_t> documentSize(std::string_view docsize) {
    // An empty blob sums to 0 tokens, which is a size and not a failure.
    return sumFrom(docsize, 0);
}

std::optional<OnePhraseRank> OnePhraseRank::fromAverages(std::string_view record) {
    std::size_t at = 0;
    const auto rows = varintAt(record, at);
    // `at` now stands past the row count, so the bytes 4, 10, 6 mean 4 rows and 16 tokens, a mean
    // of 4.
    const auto tokens = sumFrom(record, at);
    if (!rows || !tokens || *rows == 0) return std::nullopt;
    const auto n = static_cast<std::int64_t>(*rows);
    return OnePhraseRank(n, static_cast<double>(*tokens) / static_cast<double>(n));
}

double OnePhraseRank::weight(double instances, std::int64_t size) const {
    return termWeight(instances, static_cast<double>(size), meanSize_);
}

double OnePhraseRank::rank(double weight, std::int64_t hits) const {
    double score = 0.0;
    // Repeats documentRank's steps for a single phrase, down to starting from 0.0, to give
    // identical bits.
    score += inverseFrequency(rows_, hits) * weight;
    return -1.0 * score;
}

bool registerDocumentRank(sqlite3* handle) {
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    // FTS5 writes its API's address through this pointer during the step, and only if the type
    // string matches exactly. `api` staying null is therefore the failure test, not the step's
    // result.
    sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (!api) return false;
    return api->xCreateFunction(api, "orvo_bm25", nullptr, documentRank, nullptr) == SQLITE_OK &&
           api->xCreateFunction(api, "orvo_instances", nullptr, instanceCount, nullptr) ==
               SQLITE_OK;
}

}  // namespace OrvoStore::SQLite
