# Sources of src/statistics.
