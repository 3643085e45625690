// Single-instance windows: loaded on first reference, unloaded on request; the ends of the program.
