// The game's one random generator: uniform single-precision values in [0, 1).
