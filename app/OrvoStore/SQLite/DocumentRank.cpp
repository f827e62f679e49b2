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

int countMatch(const Fts5ExtensionApi*, Fts5Context*, void* count) {
    ++*static_cast<sqlite3_int64*>(count);
    return SQLITE_OK;
}

// The figures as bm25 computes them, in the same order of operations.
int queryFigures(const Fts5ExtensionApi* api, Fts5Context* fts, QueryFigures*& out) {
    if (auto* cached = static_cast<QueryFigures*>(api->xGetAuxdata(fts, 0))) {
        out = cached;
        return SQLITE_OK;
    }
    auto figures = std::make_unique<QueryFigures>();
    const int phrases = api->xPhraseCount(fts);
    sqlite3_int64 rows = 0, tokens = 0;
    int rc = api->xRowCount(fts, &rows);
    if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &tokens);
    if (rc == SQLITE_OK)
        figures->meanSize = static_cast<double>(tokens) / static_cast<double>(rows);
    for (int i = 0; rc == SQLITE_OK && i < phrases; ++i) {
        sqlite3_int64 hits = 0;
        rc = api->xQueryPhrase(fts, i, &hits, countMatch);
        if (rc == SQLITE_OK) {
            double idf = std::log((rows - hits + 0.5) / (hits + 0.5));
            if (idf <= 0.0) idf = 1e-6;
            figures->idf.push_back(idf);
        }
    }
    if (rc != SQLITE_OK) return rc;
    figures->frequency.assign(static_cast<std::size_t>(phrases), 0.0);
    out = figures.get();
    return api->xSetAuxdata(fts, figures.release(),
                            [](void* p) { delete static_cast<QueryFigures*>(p); });
}

// The sum of the varints of a docsize blob (one per column), or nothing
// when the blob ends inside one.
std::optional<sqlite3_int64> sizeOf(const unsigned char* blob, int bytes) {
    sqlite3_int64 total = 0;
    int at = 0;
    while (at < bytes) {
        std::uint64_t value = 0;
        bool ended = false;
        for (int k = 0; k < 8 && at < bytes && !ended; ++k) {
            const unsigned char b = blob[at++];
            value = (value << 7) | (b & 0x7f);
            ended = (b & 0x80) == 0;
        }
        if (!ended) {
            if (at >= bytes) return std::nullopt;
            value = (value << 8) | blob[at++];
        }
        total += static_cast<sqlite3_int64>(value);
    }
    return total;
}

void documentRank(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context,
                  int argumentCount, sqlite3_value** arguments) {
    constexpr double k1 = 1.2;
    constexpr double b = 0.75;
    QueryFigures* figures = nullptr;
    int rc = queryFigures(api, fts, figures);
    int instances = 0;
    if (rc == SQLITE_OK) {
        std::fill(figures->frequency.begin(), figures->frequency.end(), 0.0);
        rc = api->xInstCount(fts, &instances);
    }
    for (int i = 0; rc == SQLITE_OK && i < instances; ++i) {
        int phrase = 0, column = 0, offset = 0;
        rc = api->xInst(fts, i, &phrase, &column, &offset);
        if (rc == SQLITE_OK) figures->frequency[static_cast<std::size_t>(phrase)] += 1.0;
    }
    double D = 0.0;
    if (rc == SQLITE_OK) {
        std::optional<sqlite3_int64> size;
        if (argumentCount > 0 && sqlite3_value_type(arguments[0]) == SQLITE_BLOB) {
            size = sizeOf(static_cast<const unsigned char*>(sqlite3_value_blob(arguments[0])),
                          sqlite3_value_bytes(arguments[0]));
        }
        if (!size) {
            int tokens = 0;
            rc = api->xColumnSize(fts, -1, &tokens);
            size = tokens;
        }
        D = static_cast<double>(*size);
    }
    double score = 0.0;
    for (std::size_t i = 0; rc == SQLITE_OK && i < figures->idf.size(); ++i) {
        const double f = figures->frequency[i];
        score +=
            figures->idf[i] * ((f * (k1 + 1.0)) / (f + k1 * (1 - b + b * D / figures->meanSize)));
    }
    if (rc == SQLITE_OK) {
        sqlite3_result_double(context, -1.0 * score);
    } else {
        sqlite3_result_error_code(context, rc);
    }
}

}  // namespace

bool registerDocumentRank(sqlite3* handle) {
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (!api) return false;
    return api->xCreateFunction(api, "orvo_bm25", nullptr, documentRank, nullptr) == SQLITE_OK;
}

}  // namespace OrvoStore::SQLite
