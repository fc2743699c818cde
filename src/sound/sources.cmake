# Sources of src/sound.
