// The game's own message window.
