#include "fileindex/index_preparation.h"

#include <string>
#include <vector>

#include "fileindex/change_monitor.h"
#include "fileindex/directory_walker.h"
#include "fileindex/file_index.h"
#include "fileindex/volume_reader.h"

namespace {

// The walker keeps its own copies of the picture-and-other and recycle-bin
// patterns; the same patterns keep a listed volume out of those folders.
void PrepareWalkerExclusions(CDirectoryWalker& walker) {
    CFileIndex lists;
    lists.BuildPictureOtherList();
    lists.BuildGlobalList();
    walker.SetExclusions(lists.pictureOtherList(), lists.globalList());
    VolumeReader().SetFolderFilter([&walker](const std::wstring& folder) { return walker.IsExcluded(folder); });
}

}  // namespace

void PrepareFileIndex() {
    WatchVolumes();
    std::vector<std::wstring> otherRoots;
    OpenVolumes(otherRoots);
    PrepareWalkerExclusions(DirectoryWalker());
    PrepareWalk(otherRoots);
    CFileIndex& index = CFileIndex::Instance();
    index.BuildPictureOtherList();
    index.BuildDocumentList();
    index.BuildGlobalList();
}
