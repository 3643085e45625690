// screen_panel
