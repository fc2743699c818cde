# Sources of src/app.
target_sources(dral_ui PRIVATE
    app/SingleInstance.cpp
    app/DralApplication.cpp
    app/StallWatch.cpp
)
