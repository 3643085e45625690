// The asynchronous WAV player.
