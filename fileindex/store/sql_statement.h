#pragma once
// A prepared statement owned for one scope. Every value reaches SQLite as a
// bound parameter, so no path or keyword is ever spliced into SQL text.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

class SqlStatement {
public:
    SqlStatement(sqlite3* db, const char* sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool valid() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    void Bind(int index, int64_t value);
    void Bind(int index, const std::string& utf8);
    // The text must stay as it is until the statement is reset.
    void BindStatic(int index, std::string_view utf8);
    // One step: SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    // Ready for the next set of bound values.
    void Reset();
    std::string ColumnText(int column) const;
    int64_t ColumnInt64(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs a statement without parameters; the result code of SQLite.
int ExecuteSql(sqlite3* db, const char* sql);

// True for an answer that says the database file itself is damaged.
bool IsDamageAnswer(int rc);
// Told every such answer that a statement gets (any thread).
void SetDamageListener(void (*listener)(sqlite3* db, int rc));
