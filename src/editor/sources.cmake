# Sources of src/editor.
target_sources(dral_core PRIVATE
    editor/Autocorrect.cpp
    editor/VirtualKeys.cpp
    editor/EditorText.cpp
    editor/EditorLayout.cpp
)
target_sources(dral_ui PRIVATE
    editor/SlicedReadText.cpp
    editor/SuperRichEdit.cpp
    editor/ColumnLayout.cpp
)
