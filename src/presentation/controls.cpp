// The window controls of the game.
