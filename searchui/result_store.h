#pragma once
// What lies behind each list row: its display name and its full path (or,
// for a special shell folder, the explorer arguments that open it). Row
// numbers stay equal to list rows: removing a row moves later ones up.

#include <cstdint>
#include <map>
#include <string>

struct ResultEntry {
    std::wstring name;
    std::wstring path;
};

class ResultStore {
public:
    static ResultStore& Instance();

    void Add(int32_t row, const std::wstring& name, const std::wstring& path);
    std::wstring Name(int32_t row) const;
    std::wstring Path(int32_t row) const;
    bool Has(int32_t row) const { return entries_.count(row) != 0; }
    void Remove(int32_t row);
    void Clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

private:
    std::map<int32_t, ResultEntry> entries_;
};
