// game_icon
