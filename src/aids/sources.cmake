# Sources of src/aids.
target_sources(dral_core PRIVATE
    aids/Marks.cpp
    aids/TimeStamp.cpp
    aids/TextSearch.cpp
)
target_sources(dral_ui PRIVATE
    aids/DocumentMarks.cpp
    aids/FormNotes.cpp
    aids/FormFindReplace.cpp
    aids/FindReplace.cpp
)
