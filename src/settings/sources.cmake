# Sources of src/settings.
