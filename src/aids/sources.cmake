# Sources of src/aids.
# The spell check's logic (with Hunspell) in dral_core; its dialog in dral_ui.
target_sources(dral_core PRIVATE
    aids/HunSpell.cpp
    aids/SpellDictionaries.cpp
    aids/SpellCheck.cpp
)
target_link_libraries(dral_core PRIVATE PkgConfig::HUNSPELL)
target_sources(dral_ui PRIVATE
    aids/FormSpellSuggestions.cpp
)

# The page "More dictionaries..." opens: beside the program when it runs from
# the build folder, in share/dral when installed.
configure_file(${PROJECT_SOURCE_DIR}/resources/dictionaries.html
               ${CMAKE_BINARY_DIR}/dictionaries.html COPYONLY)
install(FILES ${PROJECT_SOURCE_DIR}/resources/dictionaries.html DESTINATION share/dral)
