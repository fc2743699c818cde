# Sources of src/app (the entry, app/main.cpp, is the executable's own).
target_sources(dral_app PRIVATE
    app/CommandLine.cpp
    app/SingleInstance.cpp
    app/DralApplication.cpp
    app/StallWatch.cpp
)
