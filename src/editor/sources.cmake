# Sources of src/editor: the text surface and what it is made of.
target_sources(dral_editor PRIVATE
    editor/Autocorrect.cpp
    editor/VirtualKeys.cpp
    editor/EditorText.cpp
    editor/EditorLayout.cpp
    editor/SlicedReadText.cpp
    editor/SlicedSetText.cpp
    editor/SuperRichEdit.cpp
    editor/ColumnLayout.cpp
    editor/LongParagraph.cpp
    editor/WordMarks.cpp
    editor/FocusMode.cpp
)
