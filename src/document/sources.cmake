# Sources of src/document.
target_sources(dral_core PRIVATE
    document/DocumentFile.cpp
    document/DiskState.cpp
    document/DocumentWatcher.cpp
    document/RecoveryCopies.cpp
)
