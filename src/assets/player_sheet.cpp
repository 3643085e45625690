// player_sheet
