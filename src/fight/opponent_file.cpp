// Reads one opponent data file.
