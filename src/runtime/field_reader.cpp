// The comma-delimited sequential field reader shared by the catalogue and the opponent files.
