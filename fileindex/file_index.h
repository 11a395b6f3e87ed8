#pragma once
// The process-wide file index manager.

class CFileIndex {
public:
    static CFileIndex& Instance();
};
