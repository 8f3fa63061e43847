// The tables of an indexed file in its SQLite database, for records.cpp. Rows are stored in
// primary-key order (a clustered key: a read in key order walks one b-tree); the first layout
// stored them in row-id order behind an index of the key, and such files still open: they are
// read and written as they are, and converted in place when opened for update.
//
// The alternate keys are columns computed from `data` (stored in their indexes only), so a row
// holds its record once and its key beside it.
//
// Both layouts keep the order of writing of a duplicates-allowed alternate key in a column
// `rowid` (the row id itself in the first layout), so one text of every read statement serves both.
// In key order the next value to give is kept in `meta` ('order'): a record written, or moved
// onto another alternate value, comes after every record of the file.
#pragma once

#include <sqlite3.h>

#include <string>

#include "common/records/records.h"

namespace vlm::layout {

// The layout written in `meta`: lengths and keys, and for key order a mark the first layout lacks
// (so a program of that layout answers "39" to a file in key order instead of misreading it).
std::string firstText(const FileDef& def);
std::string keyOrderText(const FileDef& def);

// Whether the file keeps an order of writing (a duplicates-allowed alternate key).
bool hasWriteOrder(const FileDef& def);
std::string column(int key);

// Whether the file's rows are stored in key order: a row of a clustered table must stay well
// inside a page (4 KB), or each comparison of a lookup reads it whole from its overflow pages;
// a larger record (the 3,883-byte structure) fills a page of its own in the first layout anyway.
bool clustered(const FileDef& def);

// The statements that create the tables of a new file: the key-order layout when clustered,
// otherwise the first one.
std::string schemaSql(const FileDef& def);

// Converts a file of the first layout (clustered only) in one write transaction on `db` (no transaction open):
// a crash or a failure before its commit leaves the file as it was. SQLITE_OK when the file is
// in key order afterwards (also when another program converted it meanwhile).
int convert(sqlite3* db, const FileDef& def);

}  // namespace vlm::layout
