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
