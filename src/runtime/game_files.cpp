// Opening the files that the game's data name, as the original platform would find them.
