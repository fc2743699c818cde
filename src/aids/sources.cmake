# Sources of src/aids.
target_sources(dral_core PRIVATE
    aids/HelpCard.cpp
)
target_sources(dral_ui PRIVATE
    aids/FormHelp.cpp
)

# The help card's logo, drawn at the card's size: ":/logo/dral-logo.svg".
qt_add_resources(dral_ui dral_logo
    PREFIX /logo
    BASE ${PROJECT_SOURCE_DIR}/resources
    FILES ${PROJECT_SOURCE_DIR}/resources/dral-logo.svg
)

# The user guide lives beside the program, where the help card's link finds it.
configure_file(${PROJECT_SOURCE_DIR}/doc/dral-guide.html ${CMAKE_BINARY_DIR}/dral-guide.html
               COPYONLY)
