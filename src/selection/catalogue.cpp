// Reads the opponent catalogue.
