// The weapon table.
