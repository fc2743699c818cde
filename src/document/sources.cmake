# Sources of src/document: a document's life on disk (Qt Core only).
target_sources(dral_document PRIVATE
    document/DocumentFile.cpp
    document/FileDecoding.cpp
    document/DiskState.cpp
    document/DocumentWatcher.cpp
    document/RecoveryCopies.cpp
    document/DocumentSession.cpp
    document/RecentlyUsed.cpp
)
