/*
 * Wraps SQLite's prepare, bind, step and reset calls for one statement, and passes every failing
 * answer from prepare, step and ExecuteSql through Watched. A damaged-file answer thus reaches the
 * listener set by SetDamageListener on whichever thread got it. A statement that failed to prepare
 * stays null: Step then answers SQLITE_MISUSE and Reset does nothing.
 */
#include "fileindex/store/sql_statement.h"

#include <atomic>

namespace {

// Atomic, so a listener set on one thread is read by statements stepping on others; null means no
// one listens.
std::atomic<void (*)(sqlite3*, int)> g_damageListener{nullptr};

// An answer that says a category's file is damaged is told to the listener
// (the index, which makes the database anew at its next pass).
int Watched(sqlite3* db, int rc) {
    if (IsDamageAnswer(rc)) {
        if (auto listener = g_damageListener.load()) listener(db, rc);
    }
    return rc;
}

}  // namespace

void SetDamageListener(void (*listener)(sqlite3* db, int rc)) { g_damageListener = listener; }

bool IsDamageAnswer(int rc) {
    // Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB, 267, masks to
    // 11, SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

SqlStatement::SqlStatement(sqlite3* db, const char* sql) {
    // With a null connection nothing is prepared, and stmt_ stays null.
    if (db && Watched(db, sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr)) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqlStatement::~SqlStatement() { sqlite3_finalize(stmt_); }

void SqlStatement::Bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void SqlStatement::Bind(int index, const std::string& utf8) {
    sqlite3_bind_text(stmt_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void SqlStatement::BindStatic(int index, std::string_view utf8) {
    // A null pointer would bind NULL, not an empty text.
    sqlite3_bind_text(stmt_, index, utf8.data() ? utf8.data() : "", static_cast<int>(utf8.size()), SQLITE_STATIC);
}

int SqlStatement::Step() {
    if (!stmt_) return SQLITE_MISUSE;
    int rc = sqlite3_step(stmt_);
    // Only errors are watched; a row or the statement's end is passed back as it is.
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? rc : Watched(sqlite3_db_handle(stmt_), rc);
}

void SqlStatement::Reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    // Bindings are cleared too, so a parameter that is not bound again reads as NULL rather than
    // its last value.
    sqlite3_clear_bindings(stmt_);
}

std::string SqlStatement::ColumnText(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

int64_t SqlStatement::ColumnInt64(int column) const { return sqlite3_column_int64(stmt_, column); }

int ExecuteSql(sqlite3* db, const char* sql) {
    if (!db) return SQLITE_MISUSE;
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    sqlite3_free(error);
    return Watched(db, rc);
}
