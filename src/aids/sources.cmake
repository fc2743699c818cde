# Sources of src/aids.
