# Sources of src/aids.
target_sources(dral_aids PRIVATE
    aids/HunSpell.cpp
    aids/SpellDictionaries.cpp
    aids/SpellCheck.cpp
    aids/LiveSpelling.cpp
)
target_link_libraries(dral_aids PRIVATE PkgConfig::HUNSPELL)
# Only the help card draws SVG; kept private so that nothing else is built with it.
target_link_libraries(dral_aids PRIVATE Qt6::Svg)
target_sources(dral_aids PRIVATE
    aids/FormSpellSuggestions.cpp
    aids/DialogPlacement.cpp
)

# The page "More dictionaries..." opens: beside the program when it runs from
# the build folder, in share/dral when installed.
configure_file(${PROJECT_SOURCE_DIR}/resources/dictionaries.html
               ${CMAKE_BINARY_DIR}/dictionaries.html COPYONLY)
install(FILES ${PROJECT_SOURCE_DIR}/resources/dictionaries.html
        DESTINATION ${CMAKE_INSTALL_DATADIR}/dral)

# The help card.
target_sources(dral_aids PRIVATE
    aids/HelpCard.cpp
)
target_sources(dral_aids PRIVATE
    aids/FormHelp.cpp
)

# The help card's logo, drawn at the card's size: ":/logo/dral-logo.svg".
qt_add_resources(dral_aids dral_logo
    PREFIX /logo
    BASE ${PROJECT_SOURCE_DIR}/resources
    FILES ${PROJECT_SOURCE_DIR}/resources/dral-logo.svg
)

# The user guide lives beside the program, where the help card's link finds it.
configure_file(${PROJECT_SOURCE_DIR}/doc/dral-guide.html ${CMAKE_BINARY_DIR}/dral-guide.html
               COPYONLY)

# Notes, timestamps, find and replace.
target_sources(dral_aids PRIVATE
    aids/Marks.cpp
    aids/TimeStamp.cpp
    aids/TextSearch.cpp
)
target_sources(dral_aids PRIVATE
    aids/DocumentMarks.cpp
    aids/FormNotes.cpp
    aids/FormFindReplace.cpp
    aids/FindReplace.cpp
)
