#pragma once
// orvo_bm25(table, size): FTS5's bm25 rank of the current match, the same
// number to the last bit, with the row's token count taken from its
// argument (the `sz` blob of the table's docsize row) when there is one.
// bm25 itself reads that blob through a statement of its own for every
// match, which is most of its cost when a prefix matches many rows; a join
// with the docsize table gives it for far less. Without a size (NULL), the
// row's size is read as bm25 reads it.
//
// bm25 also counts the matches of each phrase before it ranks the first
// row, one more pass over the index. For a query of one phrase that count
// is the query's own, so a caller that reads every match anyway can rank
// them itself: orvo_instances(table) gives a match's instance count (NULL
// for a query of more phrases) and `OnePhraseRank` turns it and the row's
// size into bm25's number once the matches are counted.

#include <cstdint>
#include <optional>
#include <string_view>

struct sqlite3;

namespace OrvoStore::SQLite {

// Registers orvo_bm25 and orvo_instances on the connection; false if it has
// no FTS5.
bool registerDocumentRank(sqlite3* handle);

// A row's token count from its docsize blob, or nothing for a blob that
// ends inside a number.
std::optional<std::int64_t> documentSize(std::string_view docsize);

class OnePhraseRank {
  public:
    // From the index's averages record (rowid 1 of its data table): the
    // number of rows, then the tokens of each column. Nothing for an empty
    // index or a record that does not read.
    static std::optional<OnePhraseRank> fromAverages(std::string_view record);

    // bm25's weight of a row holding `instances` of the phrase in `size`
    // tokens; the rank grows worse as it falls.
    double weight(double instances, std::int64_t size) const;
    // bm25's number for a row of that weight when `hits` rows match.
    double rank(double weight, std::int64_t hits) const;

  private:
    OnePhraseRank(std::int64_t rows, double meanSize) : rows_(rows), meanSize_(meanSize) {}
    std::int64_t rows_;
    double meanSize_;
};

}  // namespace OrvoStore::SQLite
