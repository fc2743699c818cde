// Back where the writer left off: each recent document remembers the caret
// and the line at the top of the view, and gets them back when it is read
// again unchanged. Documents opened or saved go into the recent files and
// the desktop's list of recently used files.
#include "shell/FormMain.h"

#include "document/DiskState.h"
#include "document/DocumentSession.h"
#include "document/RecentlyUsed.h"
#include "editor/SuperRichEdit.h"

#include <QFileInfo>
#include <QScrollBar>

namespace {
// Recent files and places go by full paths; the command line's may be relative.
QString FullPath(const QString& fileName) {
    return fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
}
} // namespace

void TfrmMain::TakePlace() {
    const TDiskState& disk = FSession->DiskKnown();
    // With the file as the program last read or wrote it: if another program
    // changes it later, the place no longer fits.
    if (FSession->IsUntitled() || !disk.Known() || !disk.Exists || disk.Size < 0)
        return;
    TDocumentPlace place;
    place.Caret = rchMain->SelStart();
    place.TopLine = rchMain->TopLinePosition();
    place.FileSize = disk.Size;
    place.FileTimeNs = disk.ModifiedNs;
    AppSettings.StorePlace(FullPath(AppSettings.EditingFilename), place);
}

void TfrmMain::RestorePlace() {
    const TDiskState& disk = FSession->DiskKnown();
    const TDocumentPlace* place = AppSettings.FindPlace(FullPath(AppSettings.EditingFilename));
    const int last = rchMain->EndPosition();
    if (!place || !disk.Exists || !place->Fits(disk.Size, disk.ModifiedNs, last))
        return; // at the start, as read
    // Only the paragraphs of the top line and of the caret are laid out here;
    // the rest of the view follows when it is painted.
    rchMain->SetSelStart(place->Caret);
    if (!rchMain->isVisible()) {
        PendingTopLine = place->TopLine;
        return;
    }
    ShowTopLine(place->TopLine);
}

int TfrmMain::PlaceToShow() const {
    const TDocumentPlace* place = AppSettings.FindPlace(FullPath(AppSettings.EditingFilename));
    return place ? std::max(place->Caret, place->TopLine) : 0;
}

void TfrmMain::ShowTopLine(int position) {
    PendingTopLine = -1;
    rchMain->ScrollToTopLine(position);
    // A smaller window than when the place was taken may leave the caret
    // below the view.
    if (!rchMain->viewport()->rect().contains(rchMain->CaretRect()))
        rchMain->ensureCursorVisible();
}

void TfrmMain::NoteDocumentUsed() {
    const QString path = FullPath(AppSettings.EditingFilename);
    if (path.isEmpty())
        return;
    AppSettings.PutRecentFile(path);
    if (!RecentlyUsed)
        RecentlyUsed = std::make_unique<TRecentlyUsed>();
    RecentlyUsed->Record(path);
}
