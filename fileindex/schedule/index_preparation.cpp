/*
 * Gets the file index ready once per run: watches, volumes, the walker's and the volume reader's
 * exclusions, then the instance's own lists.
 */
#include "fileindex/schedule/index_preparation.h"

#include <string>
#include <vector>

#include "fileindex/disk/change_monitor.h"
#include "fileindex/disk/directory_walker.h"
#include "fileindex/file_index.h"
#include "fileindex/disk/excluded_folders.h"
#include "fileindex/disk/folder_pattern.h"
#include "fileindex/disk/volume_reader.h"

namespace {

// The walker keeps its own copies of the picture-and-other and recycle-bin
// patterns, for its own walks only.
void PrepareWalkerExclusions(CDirectoryWalker& walker) {
    // This temporary index only builds lists whose copies go to the walker and the reader. The
    // instance builds its own lists at the end of PrepareFileIndex.
    CFileIndex lists;
    lists.BuildPictureOtherList();
    lists.BuildGlobalList();
    walker.SetExclusions(lists.pictureOtherList(), lists.globalList());
    UseListingExclusions(VolumeReader(), lists.globalList());
}

}  // namespace

void UseListingExclusions(CVolumeReader& reader, std::vector<std::wstring> recycleBins) {
    reader.SetFolderFilter([bins = std::move(recycleBins)](const std::wstring& folder) {
        // A folder is skipped when it lies within a recycle bin or is a left-out folder met
        // before.
        return IsFolderWithinAny(folder, bins) || LeftOutFolderMet(folder);
    });
}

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
