// The fight: set-up, start, walk, moves, shots, weapons and both animations.
