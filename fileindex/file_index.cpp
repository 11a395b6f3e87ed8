#include "fileindex/file_index.h"

CFileIndex& CFileIndex::Instance() {
    static CFileIndex index;
    return index;
}
