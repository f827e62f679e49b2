#pragma once
// orvo_bm25(table, size): FTS5's bm25 rank of the current match, the same
// number to the last bit, with the row's token count taken from its
// argument (the `sz` blob of the table's docsize row) when there is one.
// bm25 itself reads that blob through a statement of its own for every
// match, which is most of its cost when a prefix matches many rows; a join
// with the docsize table gives it for far less. Without a size (NULL), the
// row's size is read as bm25 reads it.

struct sqlite3;

namespace OrvoStore::SQLite {

// Registers orvo_bm25 on the connection; false if it has no FTS5.
bool registerDocumentRank(sqlite3* handle);

}  // namespace OrvoStore::SQLite
