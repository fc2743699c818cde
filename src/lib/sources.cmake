# Sources of src/lib.
